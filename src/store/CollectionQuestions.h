#pragma once

#include "store/KestrovaError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova {

// Something to tell the user; the front end decides how (a message box, a line on standard error).
struct CollectionNotice {
    enum class Kind { Information, Warning, Error };
    QString text;
    Kind kind = Kind::Information;
    QString title; // empty: the program's name
};

// An error the front end reports under the procedure it happened in.
struct CollectionFailure {
    KestrovaError error;
    QString procedure;
};

// The questions the collection lifecycle must ask while it runs. The store never shows anything
// itself: the window answers with dialogs, the command-line tool from its flags, tests from a
// script. Each question carries the text the user is asked, so every front end asks the same.
class CollectionQuestions {
public:
    enum class SaveFirst { Save, Discard, Cancel };

    virtual ~CollectionQuestions() = default;

    // Unsaved changes would be dropped: save them first, drop them, or stop.
    virtual SaveFirst saveChanges(const QString& text, const QString& title) = 0;
    // The file was written by another program since it was opened here. True replaces it anyway.
    virtual bool replaceChangedFile(const QString& path, const QString& text) = 0;
    // Save As onto a file that exists. True replaces it.
    virtual bool replaceExistingFile(const QString& path, const QString& text) = 0;
    // The file to open, or to save as (as typed; the store applies its extension rule); empty cancels.
    virtual QString fileToOpen(const QString& title, const QString& folder, const QStringList& filters) = 0;
    virtual QString fileToSaveAs(const QString& title, const QString& folder, const QString& name,
                                 const QStringList& filters) = 0;
    // A collection of an older version: convert it? True converts.
    virtual bool convertOldFile(const QString& version, const QString& text) = 0;
    // A conversion left a list to work through (the title extensions to re-enter): see it now?
    virtual bool viewList(const QString& text) = 0;
    // Shows a file written for the user, such as that list.
    virtual void showFile(const QString& path) = 0;
    // Told on the way; the operation goes on.
    virtual void tell(const CollectionNotice& notice) = 0;
    // An error the operation got past (a failed save, a failed conversion); the operation goes on.
    virtual void report(const CollectionFailure& failure) = 0;
    // A step that takes a while starts (true) or ends (false).
    virtual void busy(bool) {}
};

// Answers nothing: no file chosen, no replacing, no converting, nothing saved first; notices and
// failures are kept for the caller. For front ends that run without anyone to ask.
class UnattendedQuestions : public CollectionQuestions {
public:
    SaveFirst saveChanges(const QString&, const QString&) override { return SaveFirst::Cancel; }
    bool replaceChangedFile(const QString&, const QString&) override { return false; }
    bool replaceExistingFile(const QString&, const QString&) override { return false; }
    QString fileToOpen(const QString&, const QString&, const QStringList&) override { return {}; }
    QString fileToSaveAs(const QString&, const QString&, const QString&, const QStringList&) override {
        return {};
    }
    bool convertOldFile(const QString&, const QString&) override { return false; }
    bool viewList(const QString&) override { return false; }
    void showFile(const QString&) override {}
    void tell(const CollectionNotice& notice) override { notices.append(notice); }
    void report(const CollectionFailure& failure) override { failures.append(failure); }

    QList<CollectionNotice> notices;
    QList<CollectionFailure> failures;
};

} // namespace kestrova
