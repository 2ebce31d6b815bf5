// main: the collection manager.
#include "mainwindow/WidgetPrompter.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "online/OnlineTransport.h"
#include "store/Felrapport.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "store/TextTable.h"
#include "store/Version.h"

#include "KestrovaInfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace kestrova;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    // main [FILE.ksv]: the file to open instead of the last collection (the desktop's "open with").
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(KESTROVA_NAME " - a movie collection manager"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE.ksv"), QStringLiteral("the collection to open"),
                                 QStringLiteral("[FILE.ksv]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "%s: one collection file at a time\n%s", argv[0], qPrintable(parser.helpText()));
        return 2;
    }
    const QString file = parser.positionalArguments().isEmpty()
                             ? QString()
                             : QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
    WidgetPrompter prompter;
    Prompter::install(&prompter);
    TextTable::setMissingTextHandler([](const KestrovaError& e) { Felrapport(e, QString()); });

    Settings::save(QStringLiteral("Settings"), QStringLiteral("AppPath"), Paths::programFolder());
    Settings::save(QStringLiteral("Settings"), QStringLiteral("Ver"), Version::current());

    std::unique_ptr<frmMain> window;
    std::unique_ptr<frmSplash> splash;
    // Everything starts from inside the event loop. Widgets shown before exec() may process events
    // early (a splash repaints itself that way), which would run the whole start-up there, and an
    // exit asked for before exec() is forgotten by it: the program would sit idle with no window.
    QTimer::singleShot(0, &app, [&] {
        splash = std::make_unique<frmSplash>([&]() -> QWidget* {
            window = std::make_unique<frmMain>();
            prompter.setParent(window.get());
            window->show();
            window->startUp(file);
            QTimer::singleShot(0, window.get(), &frmMain::offerTipOfTheDay);
            return window.get();
        });
        splash->show();
    });
    const int rc = app.exec();
    OnlineTransport::release();
    splash.reset();
    prompter.setParent(nullptr);
    Prompter::install(nullptr);
    return rc;
}
