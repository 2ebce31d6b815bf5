/*
 * Implements the test prompter. The constructor makes this object the current Prompter. Each
 * override first appends a Call record, then answers. A question with only an OK button returns Ok
 * at once. Other questions take the next scripted Answer from one queue, and file and folder
 * dialogs take the next path from a second queue. When a queue is empty, the text or dialog title
 * goes into unexpected, and the prompter answers Cancel or an empty path. texts() and shown() read
 * back only the recorded "ask" calls.
 */
#include "support/ScriptedPrompter.h"

namespace kestrova {

// The current prompter is remembered in m_previous before this object takes its place.
ScriptedPrompter::ScriptedPrompter() {
    m_previous = &Prompter::current();
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    Prompter::install(nullptr);
}

Prompter::Answer ScriptedPrompter::ask(const QString& text, const QString& title, Buttons buttons,
                                       Icon icon) {
    calls.append({QStringLiteral("ask"), text, title, buttons, icon, {}, {}});
    // A message with only an OK button never takes a scripted answer, so tests script only real
    // questions.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // An unscripted question is recorded, not failed here, so the test can check unexpected
    // afterwards.
    if (m_answers.isEmpty()) {
        unexpected << text;
        return Answer::Cancel;
    }
    return m_answers.dequeue();
}

QString ScriptedPrompter::nextPath(const QString& what) {
    if (m_paths.isEmpty()) {
        unexpected << what;
        return {};
    }
    return m_paths.dequeue();
}

QString ScriptedPrompter::openFile(const QString& title, const QString& folder, const QStringList&) {
    // The three dialog kinds store their title as both text and title, so kind tells them apart.
    calls.append({QStringLiteral("openFile"), title, title, Buttons::OkCancel, Icon::None, folder, {}});
    return nextPath(QStringLiteral("openFile: ") + title);
}

QString ScriptedPrompter::saveFile(const QString& title, const QString& folder, const QString& name,
                                   const QStringList&) {
    calls.append({QStringLiteral("saveFile"), title, title, Buttons::OkCancel, Icon::None, folder, name});
    return nextPath(QStringLiteral("saveFile: ") + title);
}

QString ScriptedPrompter::chooseFolder(const QString& title, const QString& folder) {
    calls.append({QStringLiteral("chooseFolder"), title, title, Buttons::OkCancel, Icon::None, folder, {}});
    return nextPath(QStringLiteral("chooseFolder: ") + title);
}

bool ScriptedPrompter::openUrl(const QString& url) {
    calls.append({QStringLiteral("openUrl"), url, {}, Buttons::Ok, Icon::None, {}, {}});
    return true;
}

bool ScriptedPrompter::startProgram(const QString& program, const QStringList& arguments) {
    // The arguments are joined with spaces into title, so {"-a", "b"} is recorded as "-a b".
    calls.append(
        {QStringLiteral("startProgram"), program, arguments.join(u' '), Buttons::Ok, Icon::None, {}, {}});
    return true;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Call& c : calls) {
        if (c.kind == u"ask")
            out << c.text;
    }
    return out;
}

// Matches substrings of whole message texts, so a test can check for a sentence that sits inside a
// longer message.
bool ScriptedPrompter::shown(const QString& part) const {
    for (const QString& t : texts()) {
        if (t.contains(part))
            return true;
    }
    return false;
}

} // namespace kestrova
