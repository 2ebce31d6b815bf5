#pragma once

#include <QStringList>

namespace kestrova {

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

} // namespace ExchangeCli

} // namespace kestrova
