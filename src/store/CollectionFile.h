#pragma once

#include "store/CollectionQuestions.h"
#include "store/CollectionSnapshot.h"
#include "store/Database.h"
#include "store/OpenRegistry.h"

#include <QList>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

// One entry of the recent-files list.
struct RecentFile {
    int slot; // 1..8: the settings value "Recent<slot>"
    QString path;
};

// What an operation leaves for its front end to tell: a message, or an error for the error report.
struct OutcomeMessages {
    std::optional<CollectionNotice> notice;
    std::optional<CollectionFailure> failure;
};

// How an open (or New) ended.
struct OpenOutcome : OutcomeMessages {
    enum class Status {
        Opened,          // the file (or a new collection) is open
        Converted,       // an older file was converted and is open, marked changed
        NotACollection,  // not a collection, a damaged one, or one in use: refused
        NewerVersion,    // written by a newer version: refused
        NeedsConversion, // an older version the user did not convert
        Cancelled,       // no file chosen, or the unsaved changes kept
        Missing,         // a recent file that is not there any more
        Failed,          // an error, in failure
    };
    Status status = Status::Cancelled;
    QString path;
    // The open left the window wanting a new collection: start-up starts one.
    bool startNew = false;

    bool opened() const { return status == Status::Opened || status == Status::Converted; }
};

// How a save ended.
struct SaveOutcome : OutcomeMessages {
    enum class Status {
        Saved,
        Unchanged, // nothing to save
        Discarded, // the user chose to drop the changes
        Cancelled, // no name chosen, a replace declined, or the question cancelled
        Failed,    // nothing written: the notice or failure says why
    };
    Status status = Status::Cancelled;

    // What a caller about to drop the collection may go on with.
    bool mayGoOn() const {
        return status == Status::Saved || status == Status::Unchanged || status == Status::Discarded;
    }
};

// The open collection: the one connection on the working copy "run.dat" in the program folder,
// New, Open, Save, Save As, the recent files, the version gate and the unsaved-changes marker.
// The user's file changes only on Save and Save As; everything else works on the copy. Questions go
// to the caller's CollectionQuestions; what the user must be told comes back in the outcome.
class CollectionFile {
public:
    // The open results start-up tests for.
    enum OpenResult { Refused = 0, Opened = 1, Declined = 2 };
    static int resultOf(const OpenOutcome& outcome);

    CollectionFile();
    virtual ~CollectionFile();

    // One running program per program folder. False (and a notice) when another holds it.
    bool acquireInstanceLock(CollectionQuestions& questions);

    Database& db() { return m_db; }
    bool isConnected() const { return m_db.isOpen(); }

    // Connection on "<name>.dat" in the program folder ("run" or "upgrade"). A failure is fatal:
    // KestrovaFatal with the procedure to report it under.
    bool ADOLogin(const QString& name);
    void ADOLogout();

    // A new collection from the template. Throws KestrovaFatal (its message told) when none can be made.
    OpenOutcome newCollection(CollectionQuestions& questions);
    // Asks to save unsaved changes, then for a file, then opens it.
    OpenOutcome open(CollectionQuestions& questions);
    // Opening a chosen file: working copy, connect, version gate.
    OpenOutcome openFile(const QString& path, CollectionQuestions& questions);
    // A collection brought back from elsewhere (the online restore): opened like a chosen file, but
    // as a new collection that was never saved, marked changed, and kept off the recent list.
    OpenOutcome openRestored(const QString& path, CollectionQuestions& questions);
    // Recent entry n (1..8): a missing file is taken off the list.
    OpenOutcome openRecent(int n, CollectionQuestions& questions);
    // The recent menu's command: asks to save first (text 291), then opens entry n.
    OpenOutcome openRecentAfterAsking(int n, CollectionQuestions& questions);

    SaveOutcome save(CollectionQuestions& questions);
    // Asks for a name, then saves there.
    SaveOutcome saveAs(CollectionQuestions& questions);
    // The save-as dialog's OK with its folder and typed name.
    SaveOutcome saveAs(const QString& folder, const QString& typedName, CollectionQuestions& questions);
    // Unsaved changes before something drops them: save, drop or stop.
    SaveOutcome saveBeforeLeaving(const QString& message, const QString& title,
                                  CollectionQuestions& questions);

    void AddRecent(const QString& path);
    // The recent files that are set, newest first.
    QList<RecentFile> recentEntries() const;
    // Another operation wrote to the working copy.
    void setChanged();

    // Called when the name or the unsaved-changes marker may have changed, and when the recent list did.
    void setStateHandler(std::function<void()> handler) { m_stateChanged = std::move(handler); }
    void setRecentHandler(std::function<void()> handler) { m_recentChanged = std::move(handler); }

    // Closing the program: release the connection and delete the working files.
    void closeAtExit();

    bool gblnDatabaseChanged = false;
    QString gstrDatabaseName; // file name; "noname.ksv" for a new collection
    QString gstrDatabasePath; // folder, without a final separator

    // Converts an older-format file connected as "upgrade" into a new working copy; true when done.
    // It asks and tells through the questions of the open that runs it.
    using Converter = std::function<bool(CollectionFile&, const QString& version, CollectionQuestions&)>;
    void setConverter(Converter converter) { m_converter = std::move(converter); }

    QString runFile() const;

private:
    QString workFile(const QString& name) const;
    void connect(const QString& name);
    void restorePrevious(bool previousChanged);
    void createFromTemplate(CollectionQuestions& questions);
    OpenOutcome openCopied(const QString& path, CollectionQuestions& questions);
    OpenOutcome openAtVersion(const QString& path, const QString& version, CollectionQuestions& questions);
    OpenOutcome convert(const QString& path, const QString& version, CollectionQuestions& questions);
    OpenOutcome refuse(OpenOutcome::Status status, const QString& path, CollectionNotice notice);
    void opened(const QString& path, bool converted);
    QString backupForVersion(const QString& path, const QString& version);
    bool askToSaveFirst(const QString& text, const QString& title, CollectionQuestions& questions,
                        OutcomeMessages& messages);
    SaveOutcome saveTo(const QString& target, const QString& context);
    SaveOutcome saveFailure(const KestrovaError& e, const QString& target, const QString& context) const;
    void savedAs(const QString& target);
    bool changedOnDisk(const QString& target) const;
    QString userFolder() const;
    void stateChanged();
    void saveRecent(int n, const QString& path);

    Database m_db;
    std::unique_ptr<QLockFile> m_lock;
    Converter m_converter;
    std::function<void()> m_stateChanged;
    std::function<void()> m_recentChanged;
    bool m_changedBeforeOpen = false;               // the flag of the collection an open may have to restore
    CollectionSnapshot::Stamp m_openedStamp;        // the file as it was when opened or last saved
    std::unique_ptr<OpenRegistry::Mark> m_openMark; // tells our other programs the file is open here
    void markOpen(const QString& path);
    bool m_noRecent = false; // the open under way stays off the recent list
    QString m_pendingBackup; // the "jic_" copy taken while opening, until the open succeeds
    QString jicBackupOf(const QString& path) const;
    void keepJicBackup(const QString& path);
    void discardPendingBackup();
};

} // namespace kestrova
