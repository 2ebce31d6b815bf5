/*
 * Sends prompts to an installed Prompter, or else to a console one that writes each message to
 * standard error and answers without waiting for input.
 */
#include "store/Prompter.h"

#include <cstdio>

namespace kestrova {

namespace {
Prompter* g_installed = nullptr;
}

void Prompter::message(const QString& text, Icon icon, const QString& title) {
    ask(text, title, Buttons::Ok, icon);
}

Prompter& Prompter::current() {
    static ConsolePrompter console;
    return g_installed ? *g_installed : console;
}

void Prompter::install(Prompter* prompter) {
    g_installed = prompter;
}

// Any line-break style becomes "\n"; Ok answers Ok, YesNo answers No, and both choices with a
// cancel answer Cancel.
Prompter::Answer ConsolePrompter::ask(const QString& text, const QString& title, Buttons buttons, Icon) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(shown));
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        break;
    }
    return Answer::Cancel;
}

} // namespace kestrova
