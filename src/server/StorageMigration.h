#pragma once

#include <QString>

namespace kestrova {

// Copies every table of a server's SQLite data ("sqlite:FILE", read in one snapshot, so the server
// may go on running) into an empty PostgreSQL database ("postgresql://..."), all or nothing. Returns
// the number of rows copied; throws KestrovaError, the target left as it was.
qint64 copyServerData(const QString& from, const QString& to);

} // namespace kestrova
