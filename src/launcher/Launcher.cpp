/*
 * Runs the launcher's start sequence: clear what a stopped install left, check that some program
 * exists, optionally ask the online service for a newer version, then start whichever copy
 * InstalledVersions reports as active. The upgrade path goes through checkWanted, checkForUpgrade,
 * offerUpgrade, downloadAndInstall and installPackage. Each returns StartMain to go on with the
 * program at hand, or End to stop without starting it. The signature is verified against the
 * release key before anything of the package is written. The instance lock is held around the
 * cleanup and the install.
 */
#include "launcher/Launcher.h"

#include "archive/ZlibBridge.h"
#include "launcher/UpgradePackage.h"
#include "launcher/UpgradeSignature.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/Felrapport.h"
#include "store/InstanceLock.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>
#include <utility>

namespace kestrova {

namespace {

const QString kSection = QStringLiteral("Settings");

QString upgradeFolder() {
    return Paths::inProgramFolder(QStringLiteral("AutoUpgrade"));
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

QString notInstalledMessage() {
    return QStringLiteral("A problem occured while unpacking upgrade.");
}

} // namespace

Launcher::Launcher(Options options)
    : m_options(std::move(options)), m_versions(m_options.installedProgram, m_options.installedVersion) {}

QString Launcher::missingProgramMessage() {
    return QStringLiteral("The file main could not be found!");
}

QString Launcher::singleInstanceMessage() {
    return QStringLiteral("You can only have one instance of Kestrova running at the same time.");
}

void Launcher::removeLeftovers() {
    m_versions.removeLeftovers();
    // The unpacked archive of an install that was stopped.
    const QDir folder(upgradeFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.ztmp")}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

void Launcher::status(const QString& text) {
    if (onStatus)
        onStatus(text);
}

bool Launcher::start() {
    // What an interrupted install left, unless a program or another launcher is using it now.
    if (const auto lock = InstanceLock::tryAcquire())
        removeLeftovers();
    // The start is refused only when neither the installed program nor an active upgrade can run.
    if (!m_versions.installedExists() && !m_versions.active().upgraded) {
        Prompter::current().message(missingProgramMessage(), Prompter::Icon::Error);
        return false;
    }
    Outcome outcome = Outcome::StartMain;
    // A throw inside the lambda skips the assignment, so outcome keeps StartMain.
    runReported(QStringLiteral("frmSplash0_Timer1_Timer"), [&] {
        if (checkWanted())
            outcome = checkForUpgrade();
    });
    // End comes only from installPackage, when another instance holds the lock.
    if (outcome == Outcome::End)
        return false;
    const InstalledVersions::Program program = m_versions.active();
    // An upgrade without its own resources reads the installed ones.
    if (program.upgraded && qEnvironmentVariableIsEmpty("KESTROVA_SHARE") &&
        !QFileInfo::exists(
            QFileInfo(program.path).dir().filePath(QStringLiteral("../../share/kestrova/new2000.dat"))))
        qputenv("KESTROVA_SHARE", QFile::encodeName(Paths::resourceFolder()));
    return Prompter::current().startProgram(program.path, m_options.arguments);
}

bool Launcher::checkWanted() {
    // Without a Ver setting, no check is made and nothing is asked. A stored AutoUpgrade of 1
    // means check, and any other stored value means don't. An empty one asks once and stores the
    // answer.
    if (Settings::read(kSection, QStringLiteral("Ver")).isEmpty())
        return false;
    const QString setting = Settings::read(kSection, QStringLiteral("AutoUpgrade"));
    if (!setting.isEmpty())
        return setting == u"1";
    const bool yes =
        Prompter::current().ask(
            QStringLiteral("Do you want Kestrova to check for new versions and upgrade automatically?"),
            Prompter::defaultTitle(), Prompter::Buttons::YesNo,
            Prompter::Icon::Question) == Prompter::Answer::Yes;
    Settings::save(kSection, QStringLiteral("AutoUpgrade"), yes ? QStringLiteral("1") : QStringLiteral("0"));
    return yes;
}

Launcher::Outcome Launcher::checkForUpgrade() {
    status(QStringLiteral("Checking for new version..."));
    QString why;
    const auto base = ServiceAddress::base(&why);
    if (!base)
        return Outcome::StartMain; // no service configured: nothing to ask
    QUrl url = *base;
    url.setPath(url.path() + QLatin1String(Protocol::Path::CheckVersion));
    QUrlQuery query;
    // The service is told the version now active, so an upgrade already placed counts as the
    // current one.
    query.addQueryItem(QStringLiteral("ver"), m_versions.active().version);
    url.setQuery(query);
    const OnlineTransport::Reply reply =
        OnlineTransport::get(url, OnlineTransport::Kind::Text, m_options.timeouts);
    // A failed request throws KestrovaError 35761 with the transport's error, which ends the check
    // in start().
    if (!reply.ok)
        throw KestrovaError(35761, reply.error);
    return offerUpgrade(QString::fromLatin1(reply.body).trimmed(), *base);
}

Launcher::Outcome Launcher::offerUpgrade(const QString& reply, const QUrl& base) {
    // The reply's first character is its kind. 1 offers an automatic upgrade and 9 a manual one.
    // Anything else, including an empty reply read as 0, means there is nothing to do.
    QChar kind = reply.isEmpty() ? u'0' : reply.front();
    // Nowhere to put an upgrade: it can only be installed by hand.
    if (kind == u'1' && !QFileInfo(Paths::programFolder()).isWritable())
        kind = u'9';
    if (kind == u'9') {
        const QString text =
            QStringLiteral("There is a new version available, but it can not be updated automatically.\n"
                           "You're recommended to install the new version as soon as possible.\n"
                           "Visit the Kestrova web site for the latest downloads.\n\n"
                           "Do you want to ignore this message and disable latest version check?");
        if (Prompter::current().ask(text, Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                    Prompter::Icon::Question) == Prompter::Answer::Yes)
            Settings::save(kSection, QStringLiteral("AutoUpgrade"), QStringLiteral("0"));
        return Outcome::StartMain;
    }
    if (kind != u'1')
        return Outcome::StartMain;
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_-]{6}$"));
    // After the kind come six name characters, then the address, trimmed. A reply "1abc123"
    // followed by an address gives the name abc123.
    const QString name = reply.mid(1, 6);
    const QUrl address(reply.mid(7).trimmed(), QUrl::StrictMode);
    // Plain http is accepted only on the service's own origin. Any bad name or address throws
    // KestrovaError 5 instead of asking the user.
    if (!validName.match(name).hasMatch() || !address.isValid() || address.host().isEmpty() ||
        (address.scheme() != u"https" && !sameOrigin(address, base)))
        throw KestrovaError(
            5, QStringLiteral("The online service offered an upgrade with an invalid name or address."));
    if (Prompter::current().ask(QStringLiteral("There is a new version available, which can be installed "
                                               "automatically.\nDo you want to do this now?"),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Question) != Prompter::Answer::Yes)
        return Outcome::StartMain;
    return downloadAndInstall(name, address);
}

bool Launcher::download(const QUrl& address, OnlineTransport::Kind kind, QByteArray* body) {
    const OnlineTransport::Reply reply = OnlineTransport::get(address, kind, m_options.timeouts);
    if (!reply.ok) {
        // The failure is reported through Felrapport rather than thrown, so the caller can go on
        // to start main.
        Felrapport(KestrovaError(35761, reply.error), QStringLiteral("frmSplash0_Download"));
        return false;
    }
    *body = reply.body;
    return true;
}

Launcher::Outcome Launcher::downloadAndInstall(const QString& name, const QUrl& address) {
    status(QStringLiteral("Downloading latest version..."));
    QDir().mkpath(upgradeFolder());
    // installPackage derives the .ztmp path of the unpacked archive from this name.
    const QString packageFile = QDir(upgradeFolder()).filePath(name + QStringLiteral(".zlib"));
    QFile::remove(packageFile);
    QByteArray package, signature;
    QUrl signatureAddress = address;
    signatureAddress.setPath(address.path() + QLatin1String(UpgradePackage::kSignatureSuffix));
    if (!download(address, OnlineTransport::Kind::Bytes, &package)) {
        status(QStringLiteral("Error while downloading!"));
        return Outcome::StartMain;
    }
    // A package offered without its signature is an unsigned package.
    const OnlineTransport::Reply signatureReply =
        OnlineTransport::get(signatureAddress, OnlineTransport::Kind::Text, m_options.timeouts);
    // Otherwise signature stays empty, and verification runs on it all the same.
    if (signatureReply.ok)
        signature = signatureReply.body;
    // Nothing of a package is unpacked, or even written, before its signature is proven.
    const QByteArray raw = UpgradeSignature::decode(signature, UpgradeSignature::SignatureSize);
    if (!UpgradeSignature::verify(package, raw, m_options.publicKey)) {
        Prompter::current().message(QStringLiteral("The downloaded upgrade is not signed with the Kestrova "
                                                   "release key. It was not installed."),
                                    Prompter::Icon::Warning);
        return Outcome::StartMain;
    }
    return installPackage(packageFile, package);
}

Launcher::Outcome Launcher::installPackage(const QString& packageFile, const QByteArray& package) {
    // A running program holds its instance lock; it keeps its version until it is started again.
    const auto lock = InstanceLock::tryAcquire();
    if (!lock) {
        Prompter::current().message(singleInstanceMessage(), Prompter::Icon::Information);
        return Outcome::End;
    }
    status(QStringLiteral("Unpacking new version..."));
    const QString archive = Paths::withoutExtension(packageFile) + QStringLiteral(".ztmp");
    QString error;
    bool installed = false;
    try {
        // A failed write throws KestrovaError 75, which the catch turns into error like any other
        // KestrovaError raised in this block.
        const QByteArray zip = zlib::UnCompress(package);
        QFile out(archive);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(zip) != zip.size() ||
            !out.flush())
            throw KestrovaError(75, QStringLiteral("Can't write the file ") + archive);
        out.close();
        installed = m_versions.install(archive, &error);
    } catch (const KestrovaError& e) {
        error = e.description();
    }
    // The unpacked archive is removed on both outcomes, and main starts either way, with the new
    // version or the old.
    QFile::remove(archive);
    if (!installed)
        Prompter::current().message(notInstalledMessage() + u'\n' + error, Prompter::Icon::Information);
    return Outcome::StartMain;
}

} // namespace kestrova
