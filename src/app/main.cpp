// main: the collection manager.
#include "mainwindow/WidgetPrompter.h"
#include "mainwindow/frmMain.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "store/Version.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    WidgetPrompter prompter;
    Prompter::install(&prompter);

    Settings::save(QStringLiteral("Settings"), QStringLiteral("AppPath"), Paths::programFolder());
    Settings::save(QStringLiteral("Settings"), QStringLiteral("Ver"), Version::current());

    frmMain window;
    prompter.setParent(&window);
    window.show();
    window.startUp();
    const int rc = app.exec();
    Prompter::install(nullptr);
    return rc;
}
