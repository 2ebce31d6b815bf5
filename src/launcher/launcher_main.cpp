// kestrova: the launcher. Shows its splash, checks for and installs a signed upgrade when the user
// wants that, then becomes the newest complete collection manager with its own arguments.
#include "launcher/Launcher.h"
#include "launcher/UpgradeSignature.h"
#include "launcher/frmSplash0.h"
#include "mainwindow/WidgetPrompter.h"
#include "online/OnlineTransport.h"
#include "store/Prompter.h"

#include "KestrovaInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

using namespace kestrova;

namespace {

// Records the program to start; the launcher replaces itself with it once its window is gone, so
// the desktop (and a shell) keeps one process with the program's exit code.
class LaunchPrompter : public WidgetPrompter {
public:
    bool startProgram(const QString& program, const QStringList& arguments) override {
        m_program = program;
        m_arguments = arguments;
        return true;
    }
#ifdef KESTROVA_TEST_LAUNCHER
    // The build for tests that run the launcher as its own process: the questions are answered from
    // $KESTROVA_TEST_ANSWERS ("yes,no", in order; No when none is left) and every text goes to
    // standard error. The installed launcher is never built this way.
    Answer ask(const QString& text, const QString&, Buttons buttons, Icon) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        const QString next = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        return next == u"yes" ? Answer::Yes : Answer::No;
    }
    QStringList m_answers = qEnvironmentVariable("KESTROVA_TEST_ANSWERS").split(u',', Qt::SkipEmptyParts);
#endif
    QString m_program;
    QStringList m_arguments;
};

// The release key that upgrades must be signed with (base64); the test build takes a key made for
// the test from $KESTROVA_TEST_PUBLIC_KEY.
QByteArray releaseKey() {
#ifdef KESTROVA_TEST_LAUNCHER
    return qgetenv("KESTROVA_TEST_PUBLIC_KEY");
#else
    return QByteArrayLiteral(KESTROVA_UPGRADE_PUBLIC_KEY);
#endif
}

QString installedProgram() {
    const QDir here(QCoreApplication::applicationDirPath());
    // The build tree keeps main beside the launcher; an install keeps it in lib/kestrova.
    if (QFileInfo(here.filePath(QStringLiteral("main"))).isExecutable())
        return here.filePath(QStringLiteral("main"));
    return QDir::cleanPath(here.filePath(QStringLiteral(KESTROVA_BIN_TO_PKGLIB "/main")));
}

int execute(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> owned{QFile::encodeName(program)};
    for (const QString& a : arguments)
        owned.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
    std::fprintf(stderr, "kestrova: cannot start %s: %s\n", argv.front(), std::strerror(errno));
    return 1;
}

bool passesStraightOn(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a == u"--version" || a == u"-v" || a == u"--help" || a == u"-h")
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QString program;
    QStringList arguments;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Kestrova"));
        QApplication::setApplicationName(QStringLiteral("Kestrova"));
        QApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
        Launcher::Options options;
        options.installedProgram = installedProgram();
        options.installedVersion = QStringLiteral(KESTROVA_FILE_VERSION);
        options.publicKey = UpgradeSignature::decode(releaseKey(), UpgradeSignature::PublicKeySize);
        options.arguments = app.arguments().mid(1);
        if (passesStraightOn(options.arguments))
            return execute(options.installedProgram, options.arguments);
        LaunchPrompter prompter;
        Prompter::install(&prompter);
        Launcher launcher(options);
        frmSplash0 splash(launcher);
        QObject::connect(&splash, &frmSplash0::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        splash.show();
        app.exec();
        OnlineTransport::release();
        Prompter::install(nullptr);
        if (!splash.started())
            return 0;
        program = prompter.m_program;
        arguments = prompter.m_arguments;
    }
    return execute(program, arguments);
}
