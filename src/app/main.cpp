// main: the collection manager.
#include "mainwindow/WidgetPrompter.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "store/Version.h"

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    WidgetPrompter prompter;
    Prompter::install(&prompter);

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
            window->startUp();
            QTimer::singleShot(0, window.get(), &frmMain::offerTipOfTheDay);
            return window.get();
        });
        splash->show();
    });
    const int rc = app.exec();
    splash.reset();
    prompter.setParent(nullptr);
    Prompter::install(nullptr);
    return rc;
}
