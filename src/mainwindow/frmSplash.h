#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSplashScreen>
#include <QTimer>
#include <functional>

class QLabel;

namespace kestrova {

// The first window of the program: a borderless picture with "Loading...". Its one timer tick, on
// the first turn of the event loop, starts the main window at once; the splash closes once that is on
// screen and the splash has been up for a short minimum time (so it can be read), or at a click.
class frmSplash : public QSplashScreen {
    Q_OBJECT
public:
    // startMain builds, shows and starts the main window and returns it.
    explicit frmSplash(std::function<QWidget*()> startMain);

    bool activated() const { return m_activated; }
    // How long the splash stays up at least, counted from its first showing; 0 closes it as soon as
    // the main window is on screen.
    void setMinimumShowTime(int ms) { m_minimumShowTime = ms; }
    static constexpr int kDefaultMinimumShowTime = 1500;
    // The main window started by the tick; null before it.
    QWidget* mainWindow() const { return m_main; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void tick();
    void closeWhenDue();

    std::function<QWidget*()> m_startMain;
    QTimer m_timer;
    QTimer m_minimum;
    QElapsedTimer m_since;
    int m_minimumShowTime = kDefaultMinimumShowTime;
    QLabel* m_loading = nullptr;
    QPointer<QWidget> m_main; // a main window closed before the splash went is not touched
    bool m_activated = false;
};

} // namespace kestrova
