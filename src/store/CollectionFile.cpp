#include "store/CollectionFile.h"

#include "store/AtomicFile.h"
#include "store/CollectionSnapshot.h"
#include "store/CollectionVersion.h"
#include "store/Felrapport.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "store/TextTable.h"
#include "store/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

const QString kSettings = QStringLiteral("Settings");
constexpr int kRecentCount = 8;

using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;
using Icon = Prompter::Icon;

QString recentKey(int n) { return QStringLiteral("Recent%1").arg(n); }

struct Busy {
    CollectionHost& host;
    explicit Busy(CollectionHost& h) : host(h) { host.setBusy(true); }
    ~Busy() { host.setBusy(false); }
};

void removeFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw KestrovaError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied: ") + path,
                            QStringLiteral("CollectionFile"));
}

void renameFile(const QString& from, const QString& to) {
    removeFile(to);
    if (!QFile::rename(from, to))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + from,
                            QStringLiteral("CollectionFile"));
}

// A version text from the file names a backup folder: keep it inside "Backup".
QString folderNameForVersion(const QString& version) {
    static const QString bad = QStringLiteral("/\\:\0");
    if (version.isEmpty() || version == u"." || version == u".." ||
        std::any_of(version.begin(), version.end(), [](QChar c) { return bad.contains(c) || c.unicode() < 32; }))
        return QStringLiteral("unknown");
    return version;
}

QString noname() { return HämtaText(175); }

// The refusal of a file that cannot be opened: a file in use says so; anything else is the
// "damaged or wrong format" message with the path and the reason.
void tellRefused(const QString& path, int number, const QString& why) {
    if (number == ErrorNumber::FileInUse) {
        Prompter::current().message(why, Icon::Warning);
        return;
    }
    Prompter::current().message(HämtaText(245) + u'\n' + HämtaText(246) + QStringLiteral("\n\n") + path +
                                    (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                                Icon::Warning);
}

} // namespace

CollectionFile::CollectionFile(CollectionHost& host) : m_host(host) {}

CollectionFile::~CollectionFile() { m_db.close(); }

QString CollectionFile::workFile(const QString& name) const { return Paths::inProgramFolder(name + QStringLiteral(".dat")); }

QString CollectionFile::runFile() const { return workFile(QStringLiteral("run")); }

QString CollectionFile::userFolder() const {
    const QString folder = Paths::inProgramFolder(QStringLiteral("User"));
    QDir().mkpath(folder);
    return folder;
}

QString CollectionFile::titleFor(const QString& name) {
    return QStringLiteral("QEL Software - Kestrova ") + Version::current() + QStringLiteral(" - [") + name +
           QStringLiteral("]");
}

bool CollectionFile::acquireInstanceLock() {
    auto lock = std::make_unique<QLockFile>(Paths::inProgramFolder(QStringLiteral("kestrova.lock")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        Prompter::current().message(
            QStringLiteral("Kestrova is already running, and only one Kestrova can use its working files at a "
                           "time.\nClose the other Kestrova window first."),
            Icon::Warning);
        return false;
    }
    m_lock = std::move(lock);
    // Copies left by a run that was killed half-way through writing one.
    for (const QString& folder : {Paths::programFolder(), Paths::inProgramFolder(QStringLiteral("Backup")),
                                  Paths::inProgramFolder(QStringLiteral("User"))})
        AtomicFile::removeStale(folder);
    // The source copy of a conversion that never finished; the original is untouched in "Backup".
    QFile::remove(workFile(QStringLiteral("upgrade")));
    return true;
}

void CollectionFile::connect(const QString& name) {
    Database::Options o;
    o.exclusive = true;
    o.scratch = true;
    m_db.open(workFile(name), o);
}

bool CollectionFile::ADOLogin(const QString& name) {
    try {
        connect(name);
    } catch (const KestrovaError& e) {
        Felrapport(e, QStringLiteral("modDatabas_ADOLogin"));
        throw KestrovaFatal(e.number(), e.description(), e.source());
    }
    return true;
}

void CollectionFile::ADOLogout() { m_db.close(); }

void CollectionFile::UpdateStar() {
    QString title = m_host.windowTitle();
    if (gblnDatabaseChanged && !title.endsWith(u'*'))
        m_host.setWindowTitle(title + QStringLiteral(" *"));
    else if (!gblnDatabaseChanged && title.endsWith(u'*'))
        m_host.setWindowTitle(title.left(title.size() - 2));
    m_host.setSaveEnabled(m_host.windowTitle().endsWith(u'*'));
}

void CollectionFile::setChanged() {
    gblnDatabaseChanged = true;
    UpdateStar();
}

bool CollectionFile::KollaOmSparaProjekt(const QString& message) {
    if (!gblnDatabaseChanged)
        return true;
    switch (Prompter::current().ask(message, Prompter::defaultTitle(), Buttons::YesNoCancel, Icon::Question)) {
    case Answer::Yes:
        Save();
        // A save that did not happen (cancelled name, read-only file) must not let the changes go.
        return !gblnDatabaseChanged;
    case Answer::No:
        return true;
    default:
        return false;
    }
}

void CollectionFile::New() {
    runReported(QStringLiteral("frmMain_mnuArkiv_Ny_Click"), [&] {
        try {
            if (m_host.saveEnabled()) {
                const Answer a = Prompter::current().ask(HämtaText(223), Prompter::defaultTitle(),
                                                         Buttons::YesNoCancel, Icon::Question);
                if (a == Answer::Cancel)
                    return;
                if (a == Answer::Yes) {
                    Save();
                    if (gblnDatabaseChanged)
                        return;
                }
            }
            const QString run = runFile();
            if (QFileInfo::exists(run)) {
                ADOLogout();
                removeFile(run);
            }
            const QString templ = Paths::templateFile();
            if (!QFileInfo::exists(templ)) {
                Prompter::current().message(HämtaText(224), Icon::Error);
                throw KestrovaFatal(ErrorNumber::FileNotFound, HämtaText(224));
            }
            AtomicFile::copy(templ, run, AtomicFile::Durability::Unsynced);
            ADOLogin(QStringLiteral("run"));
            QString version;
            if (!HämtaVersionsNr(m_db, version) || version != Version::current()) {
                Prompter::current().message(HämtaText(225) + QStringLiteral("\n\n") + HämtaText(226),
                                            Icon::Warning);
                throw KestrovaFatal(ErrorNumber::Database, HämtaText(225));
            }
            m_host.reloadCollection();
            gstrDatabaseName = noname();
            gstrDatabasePath = userFolder();
            m_openedStamp = {};
            m_openMark.reset();
            m_host.setWindowTitle(titleFor(gstrDatabaseName));
            m_host.setSaveEnabled(false);
            gblnDatabaseChanged = false;
            m_host.clearForNewCollection();
        } catch (const KestrovaError& e) {
            if (e.number() != ErrorNumber::PermissionDenied)
                throw;
            Prompter::current().message(QStringLiteral("Permission denied"), Icon::Information);
            throw KestrovaFatal(e.number(), e.description(), e.source());
        }
    });
}

void CollectionFile::Open() {
    runReported(QStringLiteral("frmMain_mnuArkiv_Öppna_Click"), [&] {
        if (m_host.saveEnabled()) {
            const Answer a =
                Prompter::current().ask(HämtaText(189), HämtaText(173), Buttons::YesNoCancel, Icon::Question);
            if (a == Answer::Cancel)
                return;
            if (a == Answer::Yes) {
                Save();
                if (gblnDatabaseChanged)
                    return;
            }
        }
        const QString path =
            Prompter::current().openFile(HämtaText(171), userFolder(), {HämtaText(176), HämtaText(177)});
        OpenChosenFile(path);
    });
}

int CollectionFile::OpenChosenFile(const QString& chosen) {
    if (chosen.trimmed().isEmpty())
        return Refused;
    int result = Refused;
    runReported(QStringLiteral("frmFileOpen_cmdOK_Click"), [&] {
        Busy busy(m_host);
        const QString path = Paths::fromStored(chosen);
        const bool previousChanged = gblnDatabaseChanged;
        const QString run = runFile();
        const QString temp = workFile(QStringLiteral("temp"));
        if (QFileInfo::exists(run)) {
            ADOLogout();
            renameFile(run, temp);
        }
        CollectionSnapshot::Stamp seen;
        const CollectionSnapshot::Stamp previousStamp = m_openedStamp;
        try {
            // Through the engine: another program's unfinished transaction is never copied.
            // The "jic_" backup is taken from the same committed state, beside the copy; it is put
            // in place only if the open succeeds, so a refused file never replaces a good backup.
            discardPendingBackup();
            m_pendingBackup = AtomicFile::temporaryFor(jicBackupOf(path));
            seen = CollectionSnapshot::copy(path, run, m_pendingBackup);
            connect(QStringLiteral("run"));
        } catch (const KestrovaError& e) {
            discardPendingBackup();
            tellRefused(path, e.number(), e.description());
            restorePrevious(previousChanged);
            return;
        }
        m_openedStamp = seen;
        m_changedBeforeOpen = previousChanged;
        result = Öppna(path, false);
        discardPendingBackup();
        if (result != Opened)
            m_openedStamp = previousStamp;
        else
            markOpen(path);
    });
    return result;
}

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
    UpdateStar();
}

int CollectionFile::Öppna(const QString& path, bool noRecent) {
    const bool previousChanged = m_changedBeforeOpen;
    QString version;
    bool hasRow = false;
    QString why;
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
    if (!hasRow || !why.isEmpty()) {
        // Not a collection at all (no System table or row), a damaged one, or one with parts a
        // collection never has: refuse, keep the previous one.
        tellRefused(path, ErrorNumber::NotACollection, why);
        restorePrevious(previousChanged);
        return Refused;
    }
    if (version == Version::current()) {
        Öppna_LaddaData(path, noRecent);
        gblnDatabaseChanged = false;
        UpdateStar();
        return Opened;
    }

    const QString backup = Paths::inProgramFolder(QStringLiteral("Backup"));
    const QString versionFolder = QDir(backup).filePath(folderNameForVersion(version));
    const QString versionCopy = QDir(versionFolder).filePath(Paths::fileName(path));
    QDir().mkpath(versionFolder);
    try {
        AtomicFile::copy(QFileInfo::exists(m_pendingBackup) ? m_pendingBackup : path, versionCopy);
    } catch (const KestrovaError&) {
        // The backups are a courtesy; the open goes on without them.
    }
    keepJicBackup(path);

    if (!Version::isOlder(version)) {
        Prompter::current().message(HämtaText(243) + QStringLiteral("\n\n") + HämtaText(244), Icon::Information);
        restorePrevious(previousChanged);
        return Refused;
    }

    const Answer a = Prompter::current().ask(HämtaText(241) + QStringLiteral(" (") + version + QStringLiteral(")\n") +
                                                 HämtaText(242),
                                             Prompter::defaultTitle(), Buttons::OkCancel, Icon::Information);
    if (a == Answer::Ok && !m_converter) {
        Prompter::current().message(
            QStringLiteral("Conversion of older collection files is not available in this version yet. The file "
                           "was not changed."),
            Icon::Information);
    }
    if (a != Answer::Ok || !m_converter) {
        restorePrevious(previousChanged);
        m_host.setInitNy();
        return Declined;
    }

    Prompter::current().message(QStringLiteral("For safety reasons a backup is made of the database before "
                                               "upgrading.\nThe unmodified database backup is stored here:\n") +
                                    versionCopy,
                                Icon::Information);
    ADOLogout();
    const QString run = runFile();
    const QString upgrade = workFile(QStringLiteral("upgrade"));
    if (QFileInfo::exists(run))
        renameFile(run, upgrade);
    ADOLogin(QStringLiteral("upgrade"));
    bool converted = false;
    try {
        converted = m_converter(*this, version);
    } catch (const KestrovaFatal&) {
        throw;
    } catch (const KestrovaError& e) {
        Felrapport(e, QStringLiteral("modFunktioner_Öppna"));
    } catch (const std::exception& e) {
        Felrapport(e, QStringLiteral("modFunktioner_Öppna"));
    }
    if (!converted) {
        ADOLogout();
        QFile::remove(workFile(QStringLiteral("upgrade")));
        const bool hadPrevious = QFileInfo::exists(workFile(QStringLiteral("temp")));
        restorePrevious(previousChanged);
        if (!hadPrevious)
            m_host.setInitNy();
        return Refused;
    }
    QFile::remove(workFile(QStringLiteral("upgrade")));
    m_host.setWindowTitle(titleFor(Paths::fileName(path)));
    AddRecent(path);
    gstrDatabaseName = Paths::fileName(path);
    gstrDatabasePath = Paths::folderOf(path);
    QFile::remove(workFile(QStringLiteral("temp")));
    gblnDatabaseChanged = true;
    UpdateStar();
    return Opened;
}

void CollectionFile::Öppna_LaddaData(const QString& path, bool noRecent) {
    runReported(QStringLiteral("modFunktioner_Öppna_LaddaData"), [&] {
        keepJicBackup(path);
        m_host.reloadCollection();
        m_host.setWindowTitle(titleFor(Paths::fileName(path)));
        if (!noRecent)
            AddRecent(path);
        m_host.setSaveEnabled(false);
        gblnDatabaseChanged = false;
        gstrDatabaseName = Paths::fileName(path);
        gstrDatabasePath = Paths::folderOf(path);
        QFile::remove(workFile(QStringLiteral("temp")));
    });
}

void CollectionFile::reportSaveFailure(const KestrovaError& e, const QString& target, const QString& context) {
    QString cause;
    if (e.number() == ErrorNumber::DiskFull)
        cause = QStringLiteral("Probable cause: the disk is full.\nSolution: Free some space and save again.");
    else if (e.number() == ErrorNumber::PathNotFound)
        cause = QStringLiteral("Probable cause: the folder does not exist any more.\nSolution: Use Save As to "
                               "choose another folder.");
    else if (QFileInfo::exists(target) && !(QFile::permissions(target) & QFileDevice::WriteOwner))
        cause = QStringLiteral("Probable cause: ksv-file is read-only.\nSolution: Make sure the ksv-file is "
                               "writable.");
    else
        cause = QStringLiteral("The file was not changed; your changes are still open.");
    Prompter::current().message(e.description() + u' ' + QString::number(e.number()) + QStringLiteral("\n\n") +
                                    cause + QStringLiteral("\n\n") + context,
                                Icon::Warning, HämtaText(250));
}

QString CollectionFile::jicBackupOf(const QString& path) const {
    const QString backup = Paths::inProgramFolder(QStringLiteral("Backup"));
    QDir().mkpath(backup);
    return QDir(backup).filePath(QStringLiteral("jic_") + Paths::fileName(path));
}

void CollectionFile::keepJicBackup(const QString& path) {
    const QString jic = jicBackupOf(path);
    // The copy taken while opening, or else the file as it is now; either is only a courtesy.
    if (QFileInfo::exists(m_pendingBackup)) {
        if (std::rename(QFile::encodeName(m_pendingBackup).constData(), QFile::encodeName(jic).constData()) == 0) {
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
    m_openMark.reset();
    m_openMark = std::make_unique<OpenRegistry::Mark>(path);
}

bool CollectionFile::changedOnDisk(const QString& target) const {
    const CollectionSnapshot::Stamp now = CollectionSnapshot::stamp(target);
    return now.size >= 0 && m_openedStamp.size >= 0 && !(now == m_openedStamp);
}

bool CollectionFile::saveTo(const QString& target, const QString& context) {
    ADOLogout();
    // A collection reached through a link is saved into the linked file; the link stays.
    const QString real = AtomicFile::finalTarget(target);
    AtomicFile::removeStale(QFileInfo(real).absolutePath());
    try {
        AtomicFile::copy(runFile(), real);
    } catch (const KestrovaError& e) {
        ADOLogin(QStringLiteral("run"));
        if (e.number() == ErrorNumber::PathFileAccess || e.number() == ErrorNumber::DiskFull ||
            e.number() == ErrorNumber::PathNotFound)
            reportSaveFailure(e, target, context);
        else
            Felrapport(e, context);
        return false;
    }
    ADOLogin(QStringLiteral("run"));
    m_openedStamp = CollectionSnapshot::stamp(target);
    return true;
}

void CollectionFile::Save() {
    const QString context = QStringLiteral("frmMain_mnuArkiv_SparaProjekt_Click");
    runReported(context, [&] {
        if (!isConnected())
            ADOLogin(QStringLiteral("run"));
        SparaVersionsNr(m_db);
        if (gstrDatabaseName == noname()) {
            SaveAs();
            return;
        }
        const QString target = QDir(gstrDatabasePath).filePath(gstrDatabaseName);
        // Another program (or another Kestrova) wrote the file since it was opened here.
        if (changedOnDisk(target) &&
            Prompter::current().ask(QStringLiteral("%1 has been changed by another program since you opened it.\n\n"
                                                   "Do you want to replace it with the collection you are working "
                                                   "on? The other program's changes will be lost.")
                                        .arg(target),
                                    Prompter::defaultTitle(), Buttons::YesNo, Icon::Warning) != Answer::Yes)
            return;
        if (!saveTo(target, context))
            return;
        m_host.setSaveEnabled(false);
        gblnDatabaseChanged = false;
        UpdateStar();
    });
}

bool CollectionFile::SaveAs() {
    bool saved = false;
    runReported(QStringLiteral("frmMain_mnuArkiv_SparaProjektSom_Click"), [&] {
        if (!isConnected())
            ADOLogin(QStringLiteral("run"));
        SparaVersionsNr(m_db);
        const bool named = !gstrDatabaseName.isEmpty() && gstrDatabaseName != noname();
        QString folder = named ? gstrDatabasePath : userFolder();
        QString name = named ? Paths::withoutExtension(gstrDatabaseName) : QString();
        for (;;) {
            const QString chosen = Prompter::current().saveFile(HämtaText(174), folder, name,
                                                                {HämtaText(176), HämtaText(177)});
            if (chosen.isEmpty())
                return;
            folder = Paths::folderOf(chosen);
            name = Paths::fileName(chosen);
            if (!Paths::withoutExtension(name).trimmed().isEmpty())
                break;
            Prompter::current().message(HämtaText(207), Icon::Information);
        }
        saved = SaveAs(folder, name);
    });
    return saved;
}

bool CollectionFile::SaveAs(const QString& folder, const QString& typedName) {
    const QString context = QStringLiteral("frmMain_mnuArkiv_SparaProjektSom_Click");
    bool saved = false;
    runReported(context, [&] {
        const QString base = Paths::withoutExtension(typedName);
        if (base.trimmed().isEmpty()) {
            Prompter::current().message(HämtaText(207), Icon::Information);
            return;
        }
        const QString fileName = base + QStringLiteral(".ksv");
        const QString target = QDir(Paths::fromStored(folder)).filePath(fileName);
        ADOLogout();
        if (QFileInfo::exists(target)) {
            const Answer a = Prompter::current().ask(HämtaText(172) + base + QStringLiteral(" ?"),
                                                     Prompter::defaultTitle(), Buttons::YesNo, Icon::Question);
            if (a != Answer::Yes) {
                ADOLogin(QStringLiteral("run"));
                return;
            }
        }
        if (!saveTo(target, context))
            return;
        AddRecent(target);
        markOpen(target);
        gstrDatabaseName = fileName;
        gstrDatabasePath = Paths::folderOf(target);
        m_host.setWindowTitle(titleFor(fileName));
        m_host.setSaveEnabled(false);
        gblnDatabaseChanged = false;
        UpdateStar();
        saved = true;
    });
    return saved;
}

void CollectionFile::AddRecent(const QString& path) {
    QStringList e;
    for (int i = 1; i <= kRecentCount; ++i)
        e << Settings::read(kSettings, recentKey(i));
    // Entries written on Windows may double their separators.
    const auto normal = [](QString s) { return Paths::fromStored(s.replace(QStringLiteral("\\\\"), QStringLiteral("\\"))); };
    const auto same = [&](const QString& a, const QString& b) { return normal(a) == normal(b); };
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
    e.removeAll(QString());
    e.prepend(path);
    while (e.size() < kRecentCount)
        e << QString();
    for (int i = 1; i <= kRecentCount; ++i)
        Settings::save(kSettings, recentKey(i), e[i - 1]);
    UpdateRecentMenu();
}

void CollectionFile::UpdateRecentMenu() {
    QList<RecentEntry> visible;
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path = Settings::read(kSettings, recentKey(i));
        if (path.trimmed().isEmpty())
            continue;
        const int number = int(visible.size()) + 1;
        visible.append({i, QStringLiteral("&%1  %2").arg(number).arg(path), path});
    }
    m_host.showRecentMenu(visible);
}

int CollectionFile::OpenRecent(int n) {
    int result = Refused;
    runReported(QStringLiteral("modFunktioner_OpenRecent"), [&] {
        Busy busy(m_host);
        QString stored = Settings::read(kSettings, recentKey(n));
        if (stored.trimmed().isEmpty()) {
            Settings::save(kSettings, recentKey(n), QString());
            UpdateRecentMenu();
            return;
        }
        stored.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        const QString path = Paths::fromStored(stored);
        if (!QFileInfo(path).isFile()) {
            Prompter::current().message(HämtaText(170), Icon::Warning);
            Settings::save(kSettings, recentKey(n), QString());
            UpdateRecentMenu();
            return;
        }
        result = OpenChosenFile(path);
    });
    return result;
}

int CollectionFile::mnuRecent(int n) {
    int result = Refused;
    runReported(QStringLiteral("frmMain_mnuRecent_Click"), [&] {
        if (!KollaOmSparaProjekt(HämtaText(291)))
            return;
        result = OpenRecent(n);
    });
    return result;
}

void CollectionFile::closeAtExit() {
    ADOLogout();
    m_openMark.reset();
    if (!m_lock)
        return;
    QFile::remove(workFile(QStringLiteral("temp")));
    QFile::remove(runFile());
    m_lock->unlock();
    m_lock.reset();
}
