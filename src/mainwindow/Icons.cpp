#include "mainwindow/Icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace Icons {

namespace {

QPixmap drawn(const QColor& colour, const QString& letter, int size = 16) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(150));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 3, 3);
    if (!letter.isEmpty()) {
        QFont f;
        f.setPixelSize(size * 2 / 3);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pm.rect(), Qt::AlignCenter, letter);
    }
    return pm;
}

} // namespace

QIcon themed(const char* themeName, const QColor& colour, const QString& letter) {
    const QIcon theme = QIcon::fromTheme(QString::fromLatin1(themeName));
    if (!theme.isNull())
        return theme;
    QIcon icon;
    icon.addPixmap(drawn(colour, letter, 16));
    icon.addPixmap(drawn(colour, letter, 24));
    return icon;
}

QIcon listIcon(ListIcon which) {
    switch (which) {
    case ListIcon::LentOut:
        return QIcon(drawn(QColor(0, 120, 200), QStringLiteral("L")));
    case ListIcon::Replace:
        return QIcon(drawn(QColor(200, 40, 40), QStringLiteral("R")));
    case ListIcon::MightReplace:
        return QIcon(drawn(QColor(220, 150, 0), QStringLiteral("?")));
    case ListIcon::ReRecord:
        return QIcon(drawn(QColor(120, 60, 160), QStringLiteral("I")));
    }
    return {};
}

QIcon linkIcon(bool active) {
    return QIcon(drawn(active ? QColor(40, 150, 60) : QColor(170, 170, 170), QStringLiteral(">")));
}

QIcon windowIcon() { return QIcon(drawn(QColor(60, 90, 160), QStringLiteral("K"), 32)); }

} // namespace Icons
