#pragma once

#include <QStringList>

namespace kestrova {

// The print command of kestrova-cli: a movie list report written as a PDF file, without a window.
//   print-pdf FILE.ksv OUT.pdf [--what all|lent|recommended] [--design FILE.rpd] [--caption TEXT]
namespace PrintCli {

bool handles(const QString& command);
QString usage();
// args: the command and its arguments. Returns the exit code.
int run(const QStringList& args);

} // namespace PrintCli

} // namespace kestrova
