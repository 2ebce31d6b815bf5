#pragma once

#include <QString>

namespace kestrova {

class Database;

// The format version in the collection's System row (SysID 1). False when there is no such row;
// a file without a System table raises KestrovaError.
bool HämtaVersionsNr(Database& db, QString& version);
// Marks the working copy as the current format.
void SparaVersionsNr(Database& db);

} // namespace kestrova
