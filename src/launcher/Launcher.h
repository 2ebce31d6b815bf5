#pragma once

#include "launcher/InstalledVersions.h"
#include "online/OnlineTransport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace kestrova {

// The launcher's start sequence without its window: the settings rules for the version check, the
// check against the online service, the download, signature check and install of an upgrade, and
// the start of the newest complete program with the launcher's own arguments. Questions, messages
// and the program start go through the Prompter.
class Launcher {
public:
    struct Options {
        QString installedProgram; // the installed main
        QString installedVersion; // its four-part version
        QByteArray publicKey;     // the release key that signs upgrades (32 bytes); empty refuses all
        QStringList arguments;    // passed on to main
        OnlineTransport::Timeouts timeouts{300000, 30000};
    };

    explicit Launcher(Options options);

    // Shows each step ("Checking for new version..."); the splash puts it in its status line.
    std::function<void(const QString&)> onStatus;
    InstalledVersions& versions() { return m_versions; }

    // Runs the whole sequence; true when main was started.
    bool start();

    static QString missingProgramMessage();
    static QString singleInstanceMessage();

private:
    enum class Outcome { StartMain, End };

    void removeLeftovers();
    bool checkWanted();
    Outcome checkForUpgrade();
    Outcome offerUpgrade(const QString& reply, const QUrl& base);
    Outcome downloadAndInstall(const QString& name, const QUrl& address);
    Outcome installPackage(const QString& packageFile, const QByteArray& package);
    bool download(const QUrl& address, OnlineTransport::Kind kind, QByteArray* body);
    void status(const QString& text);

    Options m_options;
    InstalledVersions m_versions;
};

} // namespace kestrova
