#pragma once

#include "store/Prompter.h"

class QWidget;

namespace kestrova {

// The prompter of the window program: message boxes, file dialogs, the desktop's browser. A Yes/No
// question with the warning icon (before a step that cannot be undone) has No as its default button.
class WidgetPrompter : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    QString openFile(const QString& title, const QString& folder, const QStringList& filters) override;
    QString saveFile(const QString& title, const QString& folder, const QString& name,
                     const QStringList& filters) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

private:
    QWidget* m_parent;
};

} // namespace kestrova
