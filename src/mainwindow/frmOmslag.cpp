/*
 * Shows one cover image in a borderless black dialog covering the parent's screen, or the primary
 * screen when there is no parent. The image is loaded lazily on the first show, sized for the
 * screen. It is refitted whenever the window's size changes, drawn by a child label. Key presses
 * of Esc, Return or Enter, and mouse presses on the dialog or on the label, all accept the dialog.
 */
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
    m_picture->installEventFilter(this);
    // Falls back to the primary screen when there is no parent or the parent has no screen yet.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen->geometry());
}

void frmOmslag::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loads only once, on the first show, so showing the dialog again reuses the image it already
    // has.
    if (m_image.isNull())
        m_image = Pictures::load(m_path, screen() ? screen()->size() : size());
    // Called with no event to lay out the freshly loaded image. resizeEvent skips the base class
    // call in that case.
    resizeEvent(nullptr);
}

// The cover fitted to the window as it is now, scaled smoothly.
void frmOmslag::resizeEvent(QResizeEvent* event) {
    if (event)
        QDialog::resizeEvent(event);
    if (m_image.isNull())
        return;
    // Pictures::fit gives the label's rectangle within the window. The image is then scaled to
    // exactly that size, so the aspect ratio comes from fit, not from the scaling.
    const QRect area = Pictures::fit(m_image.size(), size());
    m_picture->setGeometry(area);
    m_picture->setPixmap(
        QPixmap::fromImage(m_image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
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
    // Presses on the label are taken here and consumed, so a click anywhere on the cover closes
    // the dialog just like a click on the black border.
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrova
