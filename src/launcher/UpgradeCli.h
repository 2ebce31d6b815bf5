#pragma once

#include <QStringList>

namespace kestrova {

// The upgrade commands of kestrova-cli, for whoever publishes upgrades:
//   make-upgrade-key SECRET.key        a new signing key pair; prints the public key for the build
//   make-upgrade-package FOLDER VERSION OUT.zlib --key SECRET.key
//                                      the package of a program tree and its signature OUT.zlib.sig
namespace UpgradeCli {

bool handles(const QString& command);
QString usage();
// args: the command and its arguments. Returns the exit code (0 done, 1 an error, 2 a usage error).
int run(const QStringList& args);

} // namespace UpgradeCli

} // namespace kestrova
