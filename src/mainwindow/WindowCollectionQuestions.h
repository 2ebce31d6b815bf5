#pragma once

#include "store/CollectionFile.h"

namespace kestrova {

class CollectionHost;

// The window's answers to the collection's questions: message boxes and file dialogs through the
// prompter, errors through the error report, the busy cursor through the window.
class WindowCollectionQuestions : public CollectionQuestions {
public:
    explicit WindowCollectionQuestions(CollectionHost* host = nullptr) : m_host(host) {}

    SaveFirst saveChanges(const QString& text, const QString& title) override;
    bool replaceChangedFile(const QString& path, const QString& text) override;
    bool replaceExistingFile(const QString& path, const QString& text) override;
    QString fileToOpen(const QString& title, const QString& folder, const QStringList& filters) override;
    QString fileToSaveAs(const QString& title, const QString& folder, const QString& name,
                         const QStringList& filters) override;
    bool convertOldFile(const QString& version, const QString& text) override;
    bool viewList(const QString& text) override;
    void showFile(const QString& path) override;
    void tell(const CollectionNotice& notice) override;
    void report(const CollectionFailure& failure) override;
    void busy(bool on) override;

    // What an operation left to tell: its notice, then its error report.
    void show(const OutcomeMessages& messages);

private:
    CollectionHost* m_host;
};

} // namespace kestrova
