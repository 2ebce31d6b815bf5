/*
 * Shows a black splash picture with a "Loading..." label, starts the main window from a timer, and
 * closes itself once a minimum time has passed. The constructor sets up the picture and label
 * inside runReported, so a failure there still leaves both timers wired. The repeating timer fires
 * tick on the first pass of the event loop. tick calls startMain and keeps the result in a
 * QPointer. closeWhenDue then either arms the single-shot m_minimum for the time still owed or
 * calls finish. showEvent restarts the elapsed clock, so the minimum counts from the first showing
 * rather than from construction.
 */
#include "mainwindow/frmSplash.h"

#include "mainwindow/Icons.h"
#include "mainwindow/Pictures.h"
#include "store/Felrapport.h"
#include "store/TextTable.h"

#include <QEvent>
#include <QLabel>

namespace kestrova {

namespace {
constexpr int kTwipsPerPixel = 15;
}

frmSplash::frmSplash(std::function<QWidget*()> startMain)
    : QSplashScreen(QPixmap(), Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_startMain(std::move(startMain)) {
    setObjectName(QStringLiteral("frmSplash"));
    // Whatever goes wrong here, the timer below still starts the main window.
    runReported(QStringLiteral("frmSplash_Form_Load"), [&] {
        TextTable::setBase(TextTable::English);
        setWindowIcon(Icons::windowIcon());
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        setPixmap(Pictures::splash());
        m_loading = new QLabel(QStringLiteral("Loading..."), this);
        m_loading->setObjectName(QStringLiteral("lblLoading"));
        m_loading->setTextFormat(Qt::PlainText);
        QPalette text = m_loading->palette();
        text.setColor(QPalette::WindowText, text.color(QPalette::HighlightedText));
        m_loading->setPalette(text);
        // Integer division: 180 / 15 gives 12 and 1830 / 15 gives 122 pixels from the splash's
        // top-left corner.
        m_loading->move(180 / kTwipsPerPixel, 1830 / kTwipsPerPixel);
        m_loading->adjustSize();
    });
    m_activated = false;
    // A 1 ms repeating timer. tick stops it on its first run, and the m_main check makes any later
    // tick return at once.
    m_timer.setInterval(1);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash::tick);
    m_timer.start();
    m_minimum.setSingleShot(true);
    connect(&m_minimum, &QTimer::timeout, this, &frmSplash::closeWhenDue);
    m_since.start();
}

void frmSplash::showEvent(QShowEvent* event) {
    QSplashScreen::showEvent(event);
    // The clock restarts only while neither activation nor the main window has happened, so a
    // later re-show does not extend the wait.
    if (!m_activated && !m_main)
        m_since.restart();
}

bool frmSplash::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        runReported(QStringLiteral("frmSplash_Form_Activate"), [&] {
            repaint();
            // The flag makes later WindowActivate events skip the repaint.
            m_activated = true;
        });
    }
    return QSplashScreen::event(event);
}

void frmSplash::tick() {
    if (m_main)
        return;
    m_timer.stop();
    // If startMain fails, m_main stays null. closeWhenDue then computes left as 0 and calls finish
    // with a null window.
    runReported(QStringLiteral("frmSplash_Timer1_Timer"), [&] { m_main = m_startMain(); });
    closeWhenDue();
}

// The main window never waits for the splash: only the splash's own closing does.
void frmSplash::closeWhenDue() {
    // Example: with a minimum of 1500 and 400 ms elapsed, left is 1100. m_minimum fires after 1100
    // ms and calls this again, when left is no longer positive.
    const qint64 left = m_main ? m_minimumShowTime - m_since.elapsed() : 0;
    // A splash that is already hidden, for example after a click, is finished without waiting.
    if (left > 0 && isVisible()) {
        m_minimum.start(int(left));
        return;
    }
    // A window manager may never activate the new window: once it is on screen, the splash goes.
    finish(m_main);
}

} // namespace kestrova
