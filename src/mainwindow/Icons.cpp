#include "mainwindow/Icons.h"

#include <QString>

// The icons live in a static library: their registration must be referenced to be linked in. The
// macro declares a global function, so it stays outside the namespace.
static void registerIcons() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace kestrova {

namespace Icons {

QIcon own(const char* name) {
    registerIcons();
    return QIcon(QStringLiteral(":/kestrova/icons/%1.svg").arg(QLatin1String(name)));
}

QIcon themed(const char* themeName, const char* ownName) {
    return QIcon::fromTheme(QString::fromLatin1(themeName), own(ownName));
}

QIcon listIcon(ListIcon which) {
    switch (which) {
    case ListIcon::LentOut:
        return own("list-lent");
    case ListIcon::Replace:
        return own("list-replace");
    case ListIcon::MightReplace:
        return own("list-might-replace");
    case ListIcon::ReRecord:
        return own("list-rerecord");
    }
    return {};
}

QIcon linkIcon(bool active) {
    return own(active ? "link-active" : "link-inactive");
}

QIcon windowIcon() {
    return own("kestrova");
}

} // namespace Icons

} // namespace kestrova
