#pragma once

#include <QStringList>

namespace kestrova {

class Database;

// The exchange commands of kestrova-cli, for scripting and large files:
//   import-csv FILE.ksv DATA.csv [--separator S] --map FIELD=COLUMN ... [--skip-first] [--allow-uneven]
//              [--encoding auto|utf-8|windows-1252]
//   export-csv FILE.ksv OUT.csv [--encoding windows-1252|utf-8]
//   export-xml FILE.ksv OUT.xml
namespace ExchangeCli {

bool handles(const QString& command);
// The usage lines of the commands.
QString usage();
// args: the command and its arguments. Returns the exit code; messages go to standard output and
// standard error.
int run(const QStringList& args);
// Opens a collection of the current format for a command, checked as the exports check it; false,
// with the reason on standard error, when it cannot be used.
bool openCollection(Database& db, const QString& path, bool readOnly);

} // namespace ExchangeCli

} // namespace kestrova
