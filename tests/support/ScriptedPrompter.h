#pragma once

#include "store/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace kestrova {

// A prompter for tests: answers from a script and records every call. Installs itself while alive.
// A question or dialog without a scripted answer is recorded as unexpected and answered Cancel.
class ScriptedPrompter : public Prompter {
public:
    struct Call {
        QString kind; // "ask", "openFile", "saveFile", "chooseFolder", "openUrl", "startProgram"
        QString text; // message text, or dialog title
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString folder;
        QString name;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers for questions that have more than an OK button, in order.
    void answer(Answer a) { m_answers.enqueue(a); }
    // Answers for file and folder dialogs, in order; an empty text is a cancelled dialog.
    void choose(const QString& path) { m_paths.enqueue(path); }

    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    QString openFile(const QString& title, const QString& folder, const QStringList& filters) override;
    QString saveFile(const QString& title, const QString& folder, const QString& name,
                     const QStringList& filters) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    QList<Call> calls;
    QStringList unexpected;
    // Texts of every "ask" call, in order.
    QStringList texts() const;
    // Some message or question so far contained this text.
    bool shown(const QString& part) const;
    bool allAnswersUsed() const { return m_answers.isEmpty() && m_paths.isEmpty(); }
    void clear() {
        calls.clear();
        unexpected.clear();
    }

private:
    QString nextPath(const QString& what);
    QQueue<Answer> m_answers;
    QQueue<QString> m_paths;
    Prompter* m_previous = nullptr;
};

} // namespace kestrova
