#pragma once

#include <QString>
#include <QStringList>

namespace kestrova {

// Every message box, question, file dialog, folder chooser, opened address and started program goes
// through the current prompter. The window program installs one that shows dialogs; tests install a
// scripted one; without either, messages go to standard error and questions get their safe answer.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;

    virtual Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) = 0;
    // A file to open; empty when cancelled. filters such as "Only ksv-files (*.ksv)".
    virtual QString openFile(const QString& title, const QString& folder, const QStringList& filters) = 0;
    // A file to save to, as the user typed it (the caller applies its own extension rule); empty
    // when cancelled. The caller asks about replacing an existing file.
    virtual QString saveFile(const QString& title, const QString& folder, const QString& name,
                             const QStringList& filters) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
    virtual bool openUrl(const QString& url) = 0;
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    // A message with an OK button.
    void message(const QString& text, Icon icon = Icon::Information, const QString& title = defaultTitle());

    static QString defaultTitle() { return QStringLiteral("Kestrova"); }

    static Prompter& current();
    // Not owned; nullptr brings back the default.
    static void install(Prompter* prompter);
};

// Messages on standard error; questions answered Cancel, or No without Cancel; dialogs cancelled.
class ConsolePrompter : public Prompter {
public:
    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    QString openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QStringList&) override {
        return {};
    }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool openUrl(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
};

} // namespace kestrova
