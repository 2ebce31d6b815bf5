#include "store/CollectionFile.h"

#include "store/AtomicFile.h"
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
        try {
            AtomicFile::copy(path, run, AtomicFile::Durability::Unsynced);
            connect(QStringLiteral("run"));
        } catch (const KestrovaError& e) {
            Prompter::current().message(HämtaText(245) + u'\n' + HämtaText(246) + QStringLiteral("\n\n") + path +
                                            QStringLiteral("\n") + e.description(),
                                        Icon::Warning);
            restorePrevious(previousChanged);
            return;
        }
        m_changedBeforeOpen = previousChanged;
        result = Öppna(path, false);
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
    if (!hasRow) {
        // Not a collection at all (no System table or row): refuse, keep the previous one.
        Prompter::current().message(HämtaText(245) + u'\n' + HämtaText(246) + QStringLiteral("\n\n") + path +
                                        (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                                    Icon::Warning);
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
        AtomicFile::copy(path, QDir(backup).filePath(QStringLiteral("jic_") + Paths::fileName(path)),
                             AtomicFile::Durability::Unsynced);
        AtomicFile::copy(path, versionCopy);
    } catch (const KestrovaError&) {
        // The backups are a courtesy; the open goes on without them.
    }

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
        const QString backup = Paths::inProgramFolder(QStringLiteral("Backup"));
        QDir().mkpath(backup);
        try {
            AtomicFile::copy(path, QDir(backup).filePath(QStringLiteral("jic_") + Paths::fileName(path)),
                             AtomicFile::Durability::Unsynced);
        } catch (const KestrovaError&) {
        }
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

void CollectionFile::reportSaveFailure(const KestrovaError& e, const QString& context) {
    Prompter::current().message(e.description() + u' ' + QString::number(e.number()) +
                                    QStringLiteral("\n\nProbable cause: ksv-file is read-only.\n"
                                                   "Solution: Make sure the ksv-file is writable.\n\n") +
                                    context,
                                Icon::Warning, HämtaText(250));
}

bool CollectionFile::saveTo(const QString& target, const QString& context) {
    ADOLogout();
    try {
        AtomicFile::copy(runFile(), target);
    } catch (const KestrovaError& e) {
        ADOLogin(QStringLiteral("run"));
        if (e.number() == ErrorNumber::PathFileAccess)
            reportSaveFailure(e, context);
        else
            Felrapport(e, context);
        return false;
    }
    ADOLogin(QStringLiteral("run"));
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
        if (!saveTo(QDir(gstrDatabasePath).filePath(gstrDatabaseName), context))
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
    if (!m_lock)
        return;
    QFile::remove(workFile(QStringLiteral("temp")));
    QFile::remove(runFile());
    m_lock->unlock();
    m_lock.reset();
}
