/*
 * Formats an error as the common report text, shows it through Prompter, and ends the program
 * after a fatal error.
 */
#include "store/Felrapport.h"

#include "store/KestrovaError.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

namespace kestrova {

QString FelrapportText(const KestrovaError& error, const QString& procedure) {
    // Fields are joined by two carriage returns, for example
    // "5\r\rdescription\r\rsource\r\rprocedure".
    const QString cr2 = QStringLiteral("\r\r");
    return QString::number(error.number()) + cr2 + error.description() + cr2 + error.source() + cr2 +
           procedure;
}

void Felrapport(const KestrovaError& error, const QString& procedure) {
    const QString text = FelrapportText(error, procedure);
    QString title;
    // The title lookup must not recurse into another report.
    if (!TextTable::lookup(TextTable::English + 250, title))
        title = QStringLiteral("Error");
    // If showing the box with the looked-up title throws, it is shown once more with a plain
    // title; an error from that second try propagates.
    try {
        Prompter::current().ask(text, title, Prompter::Buttons::Ok, Prompter::Icon::Information);
    } catch (...) {
        Prompter::current().ask(text, QStringLiteral("Error"), Prompter::Buttons::Ok,
                                Prompter::Icon::Information);
    }
}

void Felrapport(const std::exception& error, const QString& procedure) {
    // Wraps the standard exception as number 440, reading what() in the local 8-bit encoding.
    Felrapport(KestrovaError(440, QString::fromLocal8Bit(error.what()), QStringLiteral("Kestrova")),
               procedure);
}

// With an event loop running, exit(1) lets the loop unwind; otherwise the process exits at once.
void endProgramAfterFatal() {
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(1);
    else
        std::exit(1);
}

} // namespace kestrova
