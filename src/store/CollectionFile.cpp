/*
 * Keeps the open collection as a working copy, "run.dat" in the program folder, which the
 * connection uses; the user's file is only read when opened and written when saved. Opening moves
 * any current working copy aside as "temp.dat", copies the chosen file into "run.dat" through
 * CollectionSnapshot, then keeps it, converts it through "upgrade.dat" and the installed
 * converter, or renames "temp.dat" back. Saving closes the connection and copies "run.dat" over
 * the target with AtomicFile, then reconnects. The changed flag, the collection's name and folder,
 * the stamp taken when opened and the pending "jic_" backup are shared by all these steps, and
 * guarded turns any error into a Failed outcome.
 */
#include "store/CollectionFile.h"

#include "TextIds.h"
#include "store/AtomicFile.h"
#include "store/CollectionSnapshot.h"
#include "store/CollectionVersion.h"
#include "store/InstanceLock.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "store/TextTable.h"
#include "store/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <cstdio>

namespace kestrova {

namespace {

const QString kSettings = QStringLiteral("Settings");
// The number of recent-file slots kept in Settings, read and written as Recent1 to Recent8.
constexpr int kRecentCount = 8;

using Kind = CollectionNotice::Kind;
using Status = OpenOutcome::Status;
using SaveStatus = SaveOutcome::Status;

// Slots are numbered from 1, so recentKey(3) gives "Recent3".
QString recentKey(int n) {
    return QStringLiteral("Recent%1").arg(n);
}

// Turns the busy state on for as long as it lives, and off again even when an exception leaves the
// scope.
struct Busy {
    CollectionQuestions& questions;
    explicit Busy(CollectionQuestions& q) : questions(q) { questions.busy(true); }
    ~Busy() { questions.busy(false); }
};

// A file that is not there is no error; only one that exists and cannot be deleted throws
// PermissionDenied.
void removeFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw KestrovaError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied: ") + path,
                            QStringLiteral("CollectionFile"));
}

// The destination is deleted first because QFile::rename does not replace an existing file.
void renameFile(const QString& from, const QString& to) {
    removeFile(to);
    if (!QFile::rename(from, to))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + from,
                            QStringLiteral("CollectionFile"));
}

// A version text from the file names a backup folder: keep it inside "Backup".
QString folderNameForVersion(const QString& version) {
    // Path separators and the colon; any character below 32 is also refused by the test below.
    static const QString bad = QStringLiteral("/\\:\0");
    // For example "3.1" is kept as the folder name, while "", "..", "a/b" or a text with a tab
    // becomes "unknown".
    if (version.isEmpty() || version == u"." || version == u".." ||
        std::any_of(version.begin(), version.end(),
                    [](QChar c) { return bad.contains(c) || c.unicode() < 32; }))
        return QStringLiteral("unknown");
    return version;
}

// The name an unsaved collection carries; save() compares the current name with it to decide on
// Save As.
QString noname() {
    return HämtaText(Txt::NonameKsv);
}

// The refusal of a file that cannot be opened: a file in use says so; anything else is the
// "damaged or wrong format" message with the path and the reason.
CollectionNotice refusalOf(const QString& path, int number, const QString& why) {
    // A file in use gets its own description only, without the "damaged or wrong format" text.
    if (number == ErrorNumber::FileInUse)
        return {why, Kind::Warning, {}};
    return {HämtaText(Txt::CouldntOpenDatabase) + u'\n' + HämtaText(Txt::TheFileMightBeDamagedOr) +
                QStringLiteral("\n\n") + path + (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
            Kind::Warning,
            {}};
}

// Runs an operation the way the error boundary would: an error ends it with a Failed outcome that
// names the procedure; a fatal one goes on up.
template <typename Outcome, typename Body> Outcome guarded(const QString& procedure, Body&& body) {
    // Builds the Failed outcome with the error and the procedure name that the caller passed in.
    const auto failed = [&](const KestrovaError& e) {
        Outcome outcome;
        outcome.status = Outcome::Status::Failed;
        outcome.failure = CollectionFailure{e, procedure};
        return outcome;
    };
    // KestrovaFatal is caught first and rethrown: it is also a KestrovaError, so the next handler
    // would otherwise swallow it.
    try {
        return body();
    } catch (const KestrovaFatal&) {
        throw;
    } catch (const KestrovaError& e) {
        return failed(e);
    } catch (const std::exception& e) {
        // Any other standard exception becomes error 440 carrying its what() text.
        return failed(KestrovaError(440, QString::fromLocal8Bit(e.what()), QStringLiteral("Kestrova")));
    }
}

// The messages of an inner step become the outer outcome's.
template <typename To, typename From> void takeMessages(To& to, From&& from) {
    // Both fields are moved, so an empty notice or failure in from also clears the one in to.
    to.notice = std::move(from.notice);
    to.failure = std::move(from.failure);
}

} // namespace

// Any open that did not succeed counts as Refused, except one the user declined to convert.
int CollectionFile::resultOf(const OpenOutcome& outcome) {
    if (outcome.opened())
        return Opened;
    return outcome.status == Status::NeedsConversion ? Declined : Refused;
}

CollectionFile::CollectionFile() = default;

// The connection to the working copy is closed; the working files themselves are only removed by
// closeAtExit.
CollectionFile::~CollectionFile() {
    m_db.close();
}

// For example workFile("run") is "run.dat" in the program folder.
QString CollectionFile::workFile(const QString& name) const {
    return Paths::inProgramFolder(name + QStringLiteral(".dat"));
}

QString CollectionFile::runFile() const {
    return workFile(QStringLiteral("run"));
}

QString CollectionFile::userFolder() const {
    // The folder is created on every call, so callers can use it at once.
    const QString folder = Paths::inProgramFolder(QStringLiteral("User"));
    QDir().mkpath(folder);
    return folder;
}

bool CollectionFile::acquireInstanceLock(CollectionQuestions& questions) {
    auto lock = InstanceLock::tryAcquire();
    // Without the lock nothing else happens: the user is told and the lock member stays empty.
    if (!lock) {
        questions.tell(
            {QStringLiteral("Kestrova is already running, and only one Kestrova can use its working files "
                            "at a time.\nClose the other Kestrova window first."),
             Kind::Warning,
             {}});
        return false;
    }
    // Only once the lock is held are leftovers cleaned up, from the program, Backup and User
    // folders.
    m_lock = std::move(lock);
    // Copies left by a run that was killed half-way through writing one.
    for (const QString& folder : {Paths::programFolder(), Paths::inProgramFolder(QStringLiteral("Backup")),
                                  Paths::inProgramFolder(QStringLiteral("User"))})
        AtomicFile::removeStale(folder);
    // The source copy of a conversion that never finished; the original is untouched in "Backup".
    QFile::remove(workFile(QStringLiteral("upgrade")));
    return true;
}

// Every connection is opened exclusive and with the scratch option, always on a working file,
// never on the user's file.
void CollectionFile::connect(const QString& name) {
    Database::Options o;
    o.exclusive = true;
    o.scratch = true;
    m_db.open(workFile(name), o);
}

// A connection failure becomes fatal, naming this procedure; when it returns at all, it returns
// true.
bool CollectionFile::ADOLogin(const QString& name) {
    try {
        connect(name);
    } catch (const KestrovaError& e) {
        throw KestrovaFatal(e, QStringLiteral("modDatabas_ADOLogin"));
    }
    return true;
}

void CollectionFile::ADOLogout() {
    m_db.close();
}

// The callback is optional; with none set, state changes are just not reported.
void CollectionFile::stateChanged() {
    if (m_stateChanged)
        m_stateChanged();
}

void CollectionFile::setChanged() {
    gblnDatabaseChanged = true;
    stateChanged();
}

// Copies the inner save's notice and failure into messages; the caller learns from the return
// value whether to go on.
bool CollectionFile::askToSaveFirst(const QString& text, const QString& title, CollectionQuestions& questions,
                                    OutcomeMessages& messages) {
    SaveOutcome first = saveBeforeLeaving(text, title, questions);
    takeMessages(messages, first);
    return first.mayGoOn();
}

SaveOutcome CollectionFile::saveBeforeLeaving(const QString& message, const QString& title,
                                              CollectionQuestions& questions) {
    SaveOutcome outcome;
    // With nothing changed there is no question and no save.
    if (!gblnDatabaseChanged) {
        outcome.status = SaveStatus::Unchanged;
        return outcome;
    }
    switch (questions.saveChanges(message, title)) {
    case CollectionQuestions::SaveFirst::Save:
        // A cancelled Save As dialog returns a default outcome with the flag still set, which is
        // turned into Cancelled here.
        outcome = save(questions);
        // A save that did not happen (cancelled name, read-only file) must not let the changes go.
        if (gblnDatabaseChanged && outcome.status != SaveStatus::Failed)
            outcome.status = SaveStatus::Cancelled;
        return outcome;
    case CollectionQuestions::SaveFirst::Discard:
        outcome.status = SaveStatus::Discarded;
        return outcome;
    case CollectionQuestions::SaveFirst::Cancel:
        // Cancel returns the default-constructed outcome.
        break;
    }
    return outcome;
}

OpenOutcome CollectionFile::newCollection(CollectionQuestions& questions) {
    return guarded<OpenOutcome>(QStringLiteral("frmMain_mnuArkiv_Ny_Click"), [&] {
        OpenOutcome outcome;
        if (!askToSaveFirst(HämtaText(Txt::DoYouWantToSaveThe), {}, questions, outcome)) {
            // A save that failed makes the whole operation Failed; a save the user stopped makes
            // it Cancelled.
            outcome.status = outcome.failure ? Status::Failed : Status::Cancelled;
            return outcome;
        }
        try {
            // Only PermissionDenied is handled here; other errors go on to guarded, which turns
            // non-fatal ones into Failed.
            createFromTemplate(questions);
        } catch (const KestrovaError& e) {
            if (e.number() != ErrorNumber::PermissionDenied)
                throw;
            // A connection that failed has its report still to show.
            if (const auto* fatal = dynamic_cast<const KestrovaFatal*>(&e);
                fatal && !fatal->procedure().isEmpty())
                questions.report({e, fatal->procedure()});
            questions.tell({QStringLiteral("Permission denied"), Kind::Information, {}});
            // Rethrown as fatal without a procedure, so guarded passes it further up.
            throw KestrovaFatal(e.number(), e.description(), e.source());
        }
        outcome.status = Status::Opened;
        return outcome;
    });
}

void CollectionFile::createFromTemplate(CollectionQuestions& questions) {
    const QString run = runFile();
    // The old working copy is closed and deleted first; a delete that fails throws
    // PermissionDenied, which newCollection catches.
    if (QFileInfo::exists(run)) {
        ADOLogout();
        removeFile(run);
    }
    const QString templ = Paths::templateFile();
    if (!QFileInfo::exists(templ)) {
        questions.tell({HämtaText(Txt::CantFindNew2000Dat), Kind::Error, {}});
        throw KestrovaFatal(ErrorNumber::FileNotFound, HämtaText(Txt::CantFindNew2000Dat));
    }
    // Unsynced is enough: the working copy is made again on each new collection.
    AtomicFile::copy(templ, run, AtomicFile::Durability::Unsynced);
    ADOLogin(QStringLiteral("run"));
    QString version;
    // A template that carries no version or another version than this program's stops the start
    // with a fatal error.
    if (!HämtaVersionsNr(m_db, version) || version != Version::current()) {
        questions.tell({HämtaText(Txt::TheFileNew2000DatHasThe) + QStringLiteral("\n\n") +
                            HämtaText(Txt::YouMustUninstallKestrovaAndThen),
                        Kind::Warning,
                        {}});
        throw KestrovaFatal(ErrorNumber::Database, HämtaText(Txt::TheFileNew2000DatHasThe));
    }
    // A new collection is unnamed, lives in the User folder and has no open stamp or open mark, so
    // the next save asks for a name.
    gstrDatabaseName = noname();
    gstrDatabasePath = userFolder();
    m_openedStamp = {};
    m_openMark.reset();
    gblnDatabaseChanged = false;
    stateChanged();
}

// Asks about unsaved changes, then for a file, then hands the choice to openFile.
OpenOutcome CollectionFile::open(CollectionQuestions& questions) {
    return guarded<OpenOutcome>(QStringLiteral("frmMain_mnuArkiv_Öppna_Click"), [&] {
        OpenOutcome outcome;
        if (!askToSaveFirst(HämtaText(Txt::DoYouWantToSaveChanges_189), HämtaText(Txt::Save_173), questions,
                            outcome)) {
            outcome.status = outcome.failure ? Status::Failed : Status::Cancelled;
            return outcome;
        }
        const QString path = questions.fileToOpen(
            HämtaText(Txt::Open), userFolder(), {HämtaText(Txt::OnlyKsvFilesKsv), HämtaText(Txt::AllFiles)});
        return openFile(path, questions);
    });
}

OpenOutcome CollectionFile::openFile(const QString& chosen, CollectionQuestions& questions) {
    // A blank choice, such as a cancelled dialog, returns the default outcome without touching the
    // working copy.
    if (chosen.trimmed().isEmpty())
        return {};
    return guarded<OpenOutcome>(QStringLiteral("frmFileOpen_cmdOK_Click"), [&] {
        const Busy busy(questions);
        const QString path = Paths::fromStored(chosen);
        const bool previousChanged = gblnDatabaseChanged;
        const QString run = runFile();
        const QString temp = workFile(QStringLiteral("temp"));
        // The current working copy is renamed to "temp.dat" rather than deleted, so
        // restorePrevious can bring it back if the new file is refused.
        if (QFileInfo::exists(run)) {
            ADOLogout();
            renameFile(run, temp);
        }
        CollectionSnapshot::Stamp seen;
        // Kept so a failed open leaves the previous collection's stamp as it was.
        const CollectionSnapshot::Stamp previousStamp = m_openedStamp;
        try {
            // Through the engine: another program's unfinished transaction is never copied.
            // The "jic_" backup is taken from the same committed state, beside the copy; it is put
            // in place only if the open succeeds, so a refused file never replaces a good backup.
            discardPendingBackup();
            m_pendingBackup = AtomicFile::temporaryFor(jicBackupOf(path));
            // The copy returns the stamp of the file as read; it is kept to detect writes by
            // another program before the next save.
            seen = CollectionSnapshot::copy(path, run, m_pendingBackup);
            connect(QStringLiteral("run"));
        } catch (const KestrovaError& e) {
            // On a failed copy the pending backup is dropped, the previous collection comes back
            // and the file is refused as no collection.
            discardPendingBackup();
            restorePrevious(previousChanged);
            return refuse(Status::NotACollection, path, refusalOf(path, e.number(), e.description()));
        }
        m_openedStamp = seen;
        // Recorded for openCopied and the steps after it, which restore the previous collection
        // with this flag.
        m_changedBeforeOpen = previousChanged;
        OpenOutcome outcome = openCopied(path, questions);
        // Whatever the result, no pending backup outlives the open; keepJicBackup has already
        // moved it in place when the open succeeded.
        discardPendingBackup();
        if (!outcome.opened())
            m_openedStamp = previousStamp;
        else
            markOpen(path);
        return outcome;
    });
}

// Opens without adding to the recent list; m_noRecent is restored when the scope ends, even on an
// exception.
OpenOutcome CollectionFile::openRestored(const QString& path, CollectionQuestions& questions) {
    OpenOutcome outcome;
    {
        const QScopedValueRollback<bool> noRecent(m_noRecent, true);
        outcome = openFile(path, questions);
    }
    if (!outcome.opened())
        return outcome;
    // A restored collection is then treated as new and changed, so saving it asks for a name
    // instead of writing over the file it came from.
    gstrDatabaseName = noname();
    gstrDatabasePath = userFolder();
    m_openedStamp = {};
    m_openMark.reset();
    gblnDatabaseChanged = true;
    stateChanged();
    return outcome;
}

OpenOutcome CollectionFile::refuse(OpenOutcome::Status status, const QString& path, CollectionNotice notice) {
    OpenOutcome outcome;
    outcome.status = status;
    outcome.path = path;
    outcome.notice = std::move(notice);
    return outcome;
}

// Deletes the failed working copy; when "temp.dat" exists it becomes "run.dat" again and is
// reconnected, otherwise nothing is open and the flag is cleared.
void CollectionFile::restorePrevious(bool previousChanged) {
    ADOLogout();
    const QString run = runFile();
    const QString temp = workFile(QStringLiteral("temp"));
    if (QFileInfo::exists(run))
        QFile::remove(run);
    if (QFileInfo::exists(temp)) {
        renameFile(temp, run);
        ADOLogin(QStringLiteral("run"));
        // The previous collection comes back with its unsaved changes, still marked.
        gblnDatabaseChanged = previousChanged;
    } else {
        gblnDatabaseChanged = false;
    }
    stateChanged();
}

// The copy is connected as "run": refuse what is no collection, open the current version, and send
// older ones through the conversion.
OpenOutcome CollectionFile::openCopied(const QString& path, CollectionQuestions& questions) {
    // The flag saved by openFile before its working copy was moved aside.
    const bool previousChanged = m_changedBeforeOpen;
    QString version;
    bool hasRow = false;
    QString why;
    // An error while reading the version or checking the file is kept as the reason for refusing
    // it.
    try {
        hasRow = HämtaVersionsNr(m_db, version);
    } catch (const KestrovaError& e) {
        why = e.description();
    }
    if (hasRow) {
        try {
            why = CollectionSnapshot::problem(m_db, version == Version::current());
        } catch (const KestrovaError& e) {
            why = e.description();
        }
    }
    // A file with no version row, or one where the check found a problem, is refused and the
    // previous collection restored.
    if (!hasRow || !why.isEmpty()) {
        // Not a collection at all (no System table or row), a damaged one, or one with parts a
        // collection never has: refuse, keep the previous one.
        restorePrevious(previousChanged);
        return refuse(Status::NotACollection, path, refusalOf(path, ErrorNumber::NotACollection, why));
    }
    if (version == Version::current()) {
        // A file of the current version keeps its "jic_" backup and is opened unchanged.
        keepJicBackup(path);
        opened(path, false);
        OpenOutcome outcome;
        outcome.status = Status::Opened;
        outcome.path = path;
        return outcome;
    }
    return openAtVersion(path, version, questions);
}

QString CollectionFile::backupForVersion(const QString& path, const QString& version) {
    const QString backup = Paths::inProgramFolder(QStringLiteral("Backup"));
    const QString versionFolder = QDir(backup).filePath(folderNameForVersion(version));
    const QString versionCopy = QDir(versionFolder).filePath(Paths::fileName(path));
    QDir().mkpath(versionFolder);
    try {
        // The pending copy holds the same committed state that was opened, so it is preferred over
        // reading the user's file again.
        AtomicFile::copy(QFileInfo::exists(m_pendingBackup) ? m_pendingBackup : path, versionCopy);
    } catch (const KestrovaError&) {
        // The backups are a courtesy; the open goes on without them.
    }
    // Runs after the copy above, because keepJicBackup may rename the pending copy away.
    keepJicBackup(path);
    return versionCopy;
}

// A file of another version: backups first; a newer one is refused, an older one converted when the
// user agrees and a converter is installed.
OpenOutcome CollectionFile::openAtVersion(const QString& path, const QString& version,
                                          CollectionQuestions& questions) {
    const bool previousChanged = m_changedBeforeOpen;
    const QString versionCopy = backupForVersion(path, version);
    // The current version was handled in openCopied, so a version that is not older is newer and
    // is refused after the backups are made.
    if (!Version::isOlder(version)) {
        restorePrevious(previousChanged);
        return refuse(Status::NewerVersion, path,
                      {HämtaText(Txt::YouCanNotOpenFilesThat) + QStringLiteral("\n\n") +
                           HämtaText(Txt::PleaseDownloadTheLatestVersionOf),
                       Kind::Information,
                       {}});
    }
    const bool convert = questions.convertOldFile(
        version, HämtaText(Txt::TheDatabaseIsSavedWithAn) + QStringLiteral(" (") + version +
                     QStringLiteral(")\n") + HämtaText(Txt::WhenYouSaveTheDatabaseIt));
    // A declined conversion, or one with no converter installed, restores the previous collection
    // and asks the caller to start a new one.
    if (!convert || !m_converter) {
        restorePrevious(previousChanged);
        OpenOutcome outcome;
        outcome.status = Status::NeedsConversion;
        outcome.path = path;
        outcome.startNew = true;
        // The notice is only given when the user agreed but there is no converter.
        if (convert)
            outcome.notice = {
                QStringLiteral("Conversion of older collection files is not available in this version "
                               "yet. The file was not changed."),
                Kind::Information,
                {}};
        return outcome;
    }
    questions.tell(
        {QStringLiteral("For safety reasons a backup is made of the database before upgrading.\nThe "
                        "unmodified database backup is stored here:\n") +
             versionCopy,
         Kind::Information,
         {}});
    return this->convert(path, version, questions);
}

OpenOutcome CollectionFile::convert(const QString& path, const QString& version,
                                    CollectionQuestions& questions) {
    const bool previousChanged = m_changedBeforeOpen;
    // The copied file becomes "upgrade.dat" and is connected under that name while the converter
    // runs on this object.
    ADOLogout();
    const QString run = runFile();
    const QString upgrade = workFile(QStringLiteral("upgrade"));
    if (QFileInfo::exists(run))
        renameFile(run, upgrade);
    ADOLogin(QStringLiteral("upgrade"));
    OpenOutcome outcome;
    outcome.path = path;
    bool converted = false;
    try {
        converted = m_converter(*this, version, questions);
    } catch (const KestrovaFatal&) {
        throw;
    } catch (const KestrovaError& e) {
        outcome.failure = CollectionFailure{e, QStringLiteral("modFunktioner_Öppna")};
    } catch (const std::exception& e) {
        outcome.failure = CollectionFailure{
            KestrovaError(440, QString::fromLocal8Bit(e.what()), QStringLiteral("Kestrova")),
            QStringLiteral("modFunktioner_Öppna")};
    }
    // A conversion that returned false or threw drops "upgrade.dat" and brings back the previous
    // collection.
    if (!converted) {
        ADOLogout();
        QFile::remove(upgrade);
        // Checked before restorePrevious, which renames "temp.dat" away; with no previous
        // collection the caller is asked to start a new one.
        const bool hadPrevious = QFileInfo::exists(workFile(QStringLiteral("temp")));
        restorePrevious(previousChanged);
        outcome.status = Status::Failed;
        outcome.startNew = !hadPrevious;
        return outcome;
    }
    QFile::remove(upgrade);
    opened(path, true);
    outcome.status = Status::Converted;
    return outcome;
}

// The bookkeeping of an open that succeeded; a converted collection stays marked changed.
void CollectionFile::opened(const QString& path, bool converted) {
    if (!m_noRecent)
        AddRecent(path);
    gstrDatabaseName = Paths::fileName(path);
    gstrDatabasePath = Paths::folderOf(path);
    QFile::remove(workFile(QStringLiteral("temp")));
    gblnDatabaseChanged = converted;
    stateChanged();
}

// Only access, disk-full and path-not-found errors get a notice with a probable cause; any other
// error is returned as a failure record with the context.
SaveOutcome CollectionFile::saveFailure(const KestrovaError& e, const QString& target,
                                        const QString& context) const {
    SaveOutcome outcome;
    outcome.status = SaveStatus::Failed;
    if (e.number() != ErrorNumber::PathFileAccess && e.number() != ErrorNumber::DiskFull &&
        e.number() != ErrorNumber::PathNotFound) {
        outcome.failure = CollectionFailure{e, context};
        return outcome;
    }
    QString cause;
    if (e.number() == ErrorNumber::DiskFull)
        cause =
            QStringLiteral("Probable cause: the disk is full.\nSolution: Free some space and save again.");
    else if (e.number() == ErrorNumber::PathNotFound)
        cause =
            QStringLiteral("Probable cause: the folder does not exist any more.\nSolution: Use Save As to "
                           "choose another folder.");
    else if (QFileInfo::exists(target) && !(QFile::permissions(target) & QFileDevice::WriteOwner))
        cause = QStringLiteral("Probable cause: ksv-file is read-only.\nSolution: Make sure the ksv-file is "
                               "writable.");
    else
        cause = QStringLiteral("The file was not changed; your changes are still open.");
    outcome.notice = {e.description() + u' ' + QString::number(e.number()) + QStringLiteral("\n\n") + cause +
                          QStringLiteral("\n\n") + context,
                      Kind::Warning, HämtaText(Txt::Error)};
    return outcome;
}

// The "jic_" copy of a file lives in the Backup folder, which is created if needed: "birds.ksv"
// gives Backup/jic_birds.ksv.
QString CollectionFile::jicBackupOf(const QString& path) const {
    const QString backup = Paths::inProgramFolder(QStringLiteral("Backup"));
    QDir().mkpath(backup);
    return QDir(backup).filePath(QStringLiteral("jic_") + Paths::fileName(path));
}

void CollectionFile::keepJicBackup(const QString& path) {
    const QString jic = jicBackupOf(path);
    // The copy taken while opening, or else the file as it is now; either is only a courtesy.
    if (QFileInfo::exists(m_pendingBackup)) {
        if (std::rename(QFile::encodeName(m_pendingBackup).constData(), QFile::encodeName(jic).constData()) ==
            0) {
            m_pendingBackup.clear();
            return;
        }
    }
    try {
        AtomicFile::copy(path, jic, AtomicFile::Durability::Unsynced);
    } catch (const KestrovaError&) {
    }
}

void CollectionFile::discardPendingBackup() {
    if (!m_pendingBackup.isEmpty())
        QFile::remove(m_pendingBackup);
    m_pendingBackup.clear();
}

void CollectionFile::markOpen(const QString& path) {
    // The old mark is released before the new one is made.
    m_openMark.reset();
    m_openMark = std::make_unique<OpenRegistry::Mark>(path);
}

bool CollectionFile::changedOnDisk(const QString& target) const {
    const CollectionSnapshot::Stamp now = CollectionSnapshot::stamp(target);
    // A negative size on either side means no usable stamp, and counts as unchanged; for example
    // an open stamp of 4096 bytes against 5120 now means changed.
    return now.size >= 0 && m_openedStamp.size >= 0 && !(now == m_openedStamp);
}

SaveOutcome CollectionFile::saveTo(const QString& target, const QString& context) {
    // The connection is closed so the working copy is complete and not in use while it is copied.
    ADOLogout();
    // A collection reached through a link is saved into the linked file; the link stays.
    const QString real = AtomicFile::finalTarget(target);
    // Leftover temporaries of dead processes are cleared from the folder the file is really
    // written into.
    AtomicFile::removeStale(QFileInfo(real).absolutePath());
    try {
        AtomicFile::copy(runFile(), real);
    } catch (const KestrovaError& e) {
        // Either way the working copy is reconnected, so the collection stays open after a failed
        // save.
        ADOLogin(QStringLiteral("run"));
        return saveFailure(e, target, context);
    }
    ADOLogin(QStringLiteral("run"));
    // The new stamp makes the next save see this write as its own, not as another program's.
    m_openedStamp = CollectionSnapshot::stamp(target);
    SaveOutcome outcome;
    outcome.status = SaveStatus::Saved;
    return outcome;
}

SaveOutcome CollectionFile::save(CollectionQuestions& questions) {
    const QString context = QStringLiteral("frmMain_mnuArkiv_SparaProjekt_Click");
    return guarded<SaveOutcome>(context, [&] {
        // The version row is written into the working copy before it is copied out.
        if (!isConnected())
            ADOLogin(QStringLiteral("run"));
        SparaVersionsNr(m_db);
        // An unnamed collection is sent to Save As.
        if (gstrDatabaseName == noname())
            return saveAs(questions);
        const QString target = QDir(gstrDatabasePath).filePath(gstrDatabaseName);
        // Another program (or another Kestrova) wrote the file since it was opened here.
        if (changedOnDisk(target) &&
            !questions.replaceChangedFile(
                target, QStringLiteral("%1 has been changed by another program since you opened it.\n\n"
                                       "Do you want to replace it with the collection you are working "
                                       "on? The other program's changes will be lost.")
                            .arg(target)))
            return SaveOutcome{};
        SaveOutcome outcome = saveTo(target, context);
        if (outcome.status == SaveStatus::Saved) {
            gblnDatabaseChanged = false;
            stateChanged();
        }
        return outcome;
    });
}

SaveOutcome CollectionFile::saveAs(CollectionQuestions& questions) {
    return guarded<SaveOutcome>(QStringLiteral("frmMain_mnuArkiv_SparaProjektSom_Click"), [&] {
        if (!isConnected())
            ADOLogin(QStringLiteral("run"));
        SparaVersionsNr(m_db);
        const bool named = !gstrDatabaseName.isEmpty() && gstrDatabaseName != noname();
        QString folder = named ? gstrDatabasePath : userFolder();
        QString name = named ? Paths::withoutExtension(gstrDatabaseName) : QString();
        // Asks again until the name has more than blanks before its extension; an empty choice
        // stops with the default outcome.
        for (;;) {
            const QString chosen =
                questions.fileToSaveAs(HämtaText(Txt::SaveAs), folder, name,
                                       {HämtaText(Txt::OnlyKsvFilesKsv), HämtaText(Txt::AllFiles)});
            if (chosen.isEmpty())
                return SaveOutcome{};
            folder = Paths::folderOf(chosen);
            name = Paths::fileName(chosen);
            if (!Paths::withoutExtension(name).trimmed().isEmpty())
                break;
            questions.tell({HämtaText(Txt::YouMustEnterAFilename), Kind::Information, {}});
        }
        return saveAs(folder, name, questions);
    });
}

SaveOutcome CollectionFile::saveAs(const QString& folder, const QString& typedName,
                                   CollectionQuestions& questions) {
    const QString context = QStringLiteral("frmMain_mnuArkiv_SparaProjektSom_Click");
    return guarded<SaveOutcome>(context, [&] {
        SaveOutcome outcome;
        // Any typed extension is dropped and ".ksv" is put on, so "Birds" is saved as "Birds.ksv".
        const QString base = Paths::withoutExtension(typedName);
        if (base.trimmed().isEmpty()) {
            outcome.status = SaveStatus::Failed;
            outcome.notice = {HämtaText(Txt::YouMustEnterAFilename), Kind::Information, {}};
            return outcome;
        }
        const QString fileName = base + QStringLiteral(".ksv");
        const QString target = QDir(Paths::fromStored(folder)).filePath(fileName);
        ADOLogout();
        // The connection is already closed here, so a declined replace must reconnect before
        // returning.
        if (QFileInfo::exists(target) &&
            !questions.replaceExistingFile(target, HämtaText(Txt::DoYouWantToReplace) + base +
                                                       QStringLiteral(" ?"))) {
            ADOLogin(QStringLiteral("run"));
            return outcome;
        }
        outcome = saveTo(target, context);
        if (outcome.status == SaveStatus::Saved)
            savedAs(target);
        return outcome;
    });
}

// The saved file becomes the open collection: recent list, open mark, name and folder, and
// unchanged.
void CollectionFile::savedAs(const QString& target) {
    AddRecent(target);
    markOpen(target);
    gstrDatabaseName = Paths::fileName(target);
    gstrDatabasePath = Paths::folderOf(target);
    gblnDatabaseChanged = false;
    stateChanged();
}

void CollectionFile::AddRecent(const QString& path) {
    QStringList e;
    // All eight slots are read, blank ones included, so positions stay known until the blanks are
    // removed.
    for (int i = 1; i <= kRecentCount; ++i)
        e << Settings::read(kSettings, recentKey(i));
    // Entries written on Windows may double their separators.
    const auto normal = [](QString s) {
        return Paths::fromStored(s.replace(QStringLiteral("\\\\"), QStringLiteral("\\")));
    };
    const auto same = [&](const QString& a, const QString& b) { return normal(a) == normal(b); };
    // Duplicates are cleared, keeping the first occurrence; an empty entry is never used to clear
    // others.
    for (int i = 0; i < e.size(); ++i) {
        for (int j = i + 1; j < e.size(); ++j) {
            if (!e[i].isEmpty() && same(e[i], e[j]))
                e[j].clear();
        }
    }
    for (QString& s : e) {
        if (same(s, path))
            s.clear();
    }
    // After the new path is put first there can be nine entries; only the first eight are written,
    // so with all slots full the oldest falls off.
    e.removeAll(QString());
    e.prepend(path);
    while (e.size() < kRecentCount)
        e << QString();
    for (int i = 1; i <= kRecentCount; ++i)
        Settings::save(kSettings, recentKey(i), e[i - 1]);
    if (m_recentChanged)
        m_recentChanged();
}

// Writes one slot as it is, without reordering; an empty path clears it.
void CollectionFile::saveRecent(int n, const QString& path) {
    Settings::save(kSettings, recentKey(n), path);
    if (m_recentChanged)
        m_recentChanged();
}

// Each entry keeps its slot number, so a gap in the slots leaves a gap in the numbers.
QList<RecentFile> CollectionFile::recentEntries() const {
    QList<RecentFile> set;
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path = Settings::read(kSettings, recentKey(i));
        if (!path.trimmed().isEmpty())
            set.append({i, path});
    }
    return set;
}

OpenOutcome CollectionFile::openRecent(int n, CollectionQuestions& questions) {
    return guarded<OpenOutcome>(QStringLiteral("modFunktioner_OpenRecent"), [&] {
        const Busy busy(questions);
        QString stored = Settings::read(kSettings, recentKey(n));
        OpenOutcome outcome;
        outcome.status = Status::Missing;
        // A blank or missing slot is cleared and Missing is returned, with a notice only when the
        // file itself is gone.
        if (stored.trimmed().isEmpty()) {
            saveRecent(n, QString());
            return outcome;
        }
        // Doubled backslashes are made single, as AddRecent does when comparing entries.
        stored.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        const QString path = Paths::fromStored(stored);
        if (!QFileInfo(path).isFile()) {
            saveRecent(n, QString());
            outcome.path = path;
            outcome.notice = {HämtaText(Txt::CouldntFindTheFile), Kind::Warning, {}};
            return outcome;
        }
        return openFile(path, questions);
    });
}

// Asks about unsaved changes before opening the recent file.
OpenOutcome CollectionFile::openRecentAfterAsking(int n, CollectionQuestions& questions) {
    return guarded<OpenOutcome>(QStringLiteral("frmMain_mnuRecent_Click"), [&] {
        OpenOutcome outcome;
        if (!askToSaveFirst(HämtaText(Txt::DoYouWantToSaveChanges_291), {}, questions, outcome)) {
            outcome.status = outcome.failure ? Status::Failed : Status::Cancelled;
            return outcome;
        }
        return openRecent(n, questions);
    });
}

void CollectionFile::closeAtExit() {
    ADOLogout();
    m_openMark.reset();
    // Without the lock the working files may belong to another instance, so they are left alone.
    if (!m_lock)
        return;
    QFile::remove(workFile(QStringLiteral("temp")));
    // The working files are deleted before the lock is released.
    QFile::remove(runFile());
    m_lock->unlock();
    m_lock.reset();
}

} // namespace kestrova
