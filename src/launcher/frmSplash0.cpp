/*
 * Shows the borderless, always-on-top splash window and runs the launcher's start sequence from
 * it. The constructor lays out the picture and a hidden status label, then points the launcher's
 * onStatus callback at that label. A single-shot 1 ms timer fires once the event loop runs. Its
 * slot calls Launcher::start, records whether it started, detaches the callback, hides the window
 * and emits finished.
 */
#include "launcher/frmSplash0.h"

#include "launcher/Launcher.h"
#include "mainwindow/Icons.h"
#include "mainwindow/Pictures.h"
#include "store/Felrapport.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrova {

frmSplash0::frmSplash0(Launcher& launcher, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_launcher(launcher) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Kestrova"));
    runReported(QStringLiteral("frmSplash0_Form_Load"), [&] {
        setWindowIcon(Icons::windowIcon());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image1"));
        image->setPixmap(Pictures::splash());
        layout->addWidget(image);
        m_status = new QLabel(QStringLiteral("Checking for new version..."), this);
        m_status->setObjectName(QStringLiteral("lblStatus"));
        m_status->setAlignment(Qt::AlignCenter);
        m_status->hide();
        layout->addWidget(m_status);
        m_launcher.onStatus = [this](const QString& text) {
            // repaint paints the label at once instead of queuing an update, so each status
            // appears even while the timer slot is still running.
            m_status->setText(text);
            m_status->show();
            m_status->repaint();
        };
    });
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash0::Timer1_Timer);
    m_timer.start();
}

void frmSplash0::Timer1_Timer() {
    m_timer.stop();
    runReported(QStringLiteral("frmSplash0_Timer1_Timer"), [&] { m_started = m_launcher.start(); });
    // The callback captures this, so it is cleared before the window goes away; the launcher then
    // no longer calls into the splash.
    m_launcher.onStatus = nullptr;
    hide();
    emit finished();
}

} // namespace kestrova
