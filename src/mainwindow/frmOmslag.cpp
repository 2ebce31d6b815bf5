#include "mainwindow/frmOmslag.h"

#include "mainwindow/Pictures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace kestrova {

frmOmslag::frmOmslag(const QString& Omslag, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_path(Omslag) {
    setObjectName(QStringLiteral("frmOmslag"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("imgOmslag"));
    m_picture->setScaledContents(true);
    m_picture->installEventFilter(this);
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen->geometry());
}

void frmOmslag::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QImage image = Pictures::load(m_path, size());
    if (image.isNull())
        return;
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_picture->setGeometry(Pictures::fit(image.size(), size()));
}

void frmOmslag::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void frmOmslag::mousePressEvent(QMouseEvent*) {
    accept();
}

bool frmOmslag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrova
