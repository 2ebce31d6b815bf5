/*
 * Implements the prompter with Qt widgets. ask builds a modal message box from the icon and button
 * choices, and the file functions wrap the standard file dialogs. URLs go to the desktop services
 * and programs to detached processes. Every dialog is parented to the stored widget, which may be
 * null.
 */
#include "mainwindow/WidgetPrompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace kestrova {

namespace {

// Stored texts break lines with a bare carriage return.
QString shown(const QString& text) {
    QString t = text;
    // CR LF is replaced first, so one stored line break becomes one newline rather than two. Any
    // lone CR left after that also becomes a newline.
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

} // namespace

Prompter::Answer WidgetPrompter::ask(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    QMessageBox box(m_parent);
    box.setWindowTitle(title);
    // Titles and names in messages are data: "<b>" shows as typed.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown(text));
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::None:
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // A warning asks before something that cannot be undone (Clear all): Enter must not do it.
        if (icon == Icon::Warning)
            box.setDefaultButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any other result, such as closing the box with Escape or the title bar, counts as No for
        // a Yes/No question. For every other button set it counts as Cancel.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

QString WidgetPrompter::openFile(const QString& title, const QString& folder, const QStringList& filters) {
    // Filters are joined with ";;", the separator the Qt file dialogs expect. An empty result
    // means the user cancelled.
    return QFileDialog::getOpenFileName(m_parent, title, folder, filters.join(QStringLiteral(";;")));
}

QString WidgetPrompter::saveFile(const QString& title, const QString& folder, const QString& name,
                                 const QStringList& filters) {
    // The caller asks about replacing, after its own extension rule.
    return QFileDialog::getSaveFileName(m_parent, title, QDir(folder).filePath(name),
                                        filters.join(QStringLiteral(";;")), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetPrompter::chooseFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(m_parent, title, folder);
}

bool WidgetPrompter::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

bool WidgetPrompter::startProgram(const QString& program, const QStringList& arguments) {
    // The program runs detached, so it keeps running after this call returns. The result only
    // tells whether it started.
    return QProcess::startDetached(program, arguments);
}

} // namespace kestrova
