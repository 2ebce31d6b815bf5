/*
 * Answers the store's collection questions with dialogs from the current prompter and maps each
 * answer back to the store's types. Notices go to message boxes, failures to the error report, and
 * the busy state to the host window when there is one.
 */
#include "mainwindow/WindowCollectionQuestions.h"

#include "mainwindow/CollectionHost.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"

#include <QUrl>

namespace kestrova {

namespace {

using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;
using Icon = Prompter::Icon;

QString titleOr(const QString& title) {
    return title.isEmpty() ? Prompter::defaultTitle() : title;
}

Icon iconOf(CollectionNotice::Kind kind) {
    switch (kind) {
    case CollectionNotice::Kind::Warning:
        return Icon::Warning;
    case CollectionNotice::Kind::Error:
        return Icon::Error;
    case CollectionNotice::Kind::Information:
        break;
    }
    // Information, and any kind the switch does not list, gets the information icon.
    return Icon::Information;
}

} // namespace

CollectionQuestions::SaveFirst WindowCollectionQuestions::saveChanges(const QString& text,
                                                                      const QString& title) {
    // Yes saves and No discards. Anything else, including closing the box, cancels.
    switch (Prompter::current().ask(text, titleOr(title), Buttons::YesNoCancel, Icon::Question)) {
    case Answer::Yes:
        return SaveFirst::Save;
    case Answer::No:
        return SaveFirst::Discard;
    default:
        return SaveFirst::Cancel;
    }
}

bool WindowCollectionQuestions::replaceChangedFile(const QString&, const QString& text) {
    // Replacing a changed file is a Yes/No warning, so No is the default button and Enter keeps
    // the file. Replacing an existing file only gets the question icon.
    return Prompter::current().ask(text, Prompter::defaultTitle(), Buttons::YesNo, Icon::Warning) ==
           Answer::Yes;
}

bool WindowCollectionQuestions::replaceExistingFile(const QString&, const QString& text) {
    return Prompter::current().ask(text, Prompter::defaultTitle(), Buttons::YesNo, Icon::Question) ==
           Answer::Yes;
}

QString WindowCollectionQuestions::fileToOpen(const QString& title, const QString& folder,
                                              const QStringList& filters) {
    return Prompter::current().openFile(title, folder, filters);
}

QString WindowCollectionQuestions::fileToSaveAs(const QString& title, const QString& folder,
                                                const QString& name, const QStringList& filters) {
    return Prompter::current().saveFile(title, folder, name, filters);
}

bool WindowCollectionQuestions::convertOldFile(const QString&, const QString& text) {
    return Prompter::current().ask(text, Prompter::defaultTitle(), Buttons::OkCancel, Icon::Information) ==
           Answer::Ok;
}

bool WindowCollectionQuestions::viewList(const QString& text) {
    return Prompter::current().ask(text, Prompter::defaultTitle(), Buttons::YesNo, Icon::Question) ==
           Answer::Yes;
}

void WindowCollectionQuestions::showFile(const QString& path) {
    // The path is passed as a file URL so the desktop opens it with its own program. Whether it
    // opened is ignored.
    Prompter::current().openUrl(QUrl::fromLocalFile(path).toString());
}

void WindowCollectionQuestions::tell(const CollectionNotice& notice) {
    Prompter::current().message(notice.text, iconOf(notice.kind), titleOr(notice.title));
}

void WindowCollectionQuestions::report(const CollectionFailure& failure) {
    Felrapport(failure.error, failure.procedure);
}

void WindowCollectionQuestions::busy(bool on) {
    // When the object was built without a host, the busy state is not shown.
    if (m_host)
        m_host->setBusy(on);
}

void WindowCollectionQuestions::show(const OutcomeMessages& messages) {
    // The notice is shown before the error report, and either one may be absent.
    if (messages.notice)
        tell(*messages.notice);
    if (messages.failure)
        report(*messages.failure);
}

} // namespace kestrova
