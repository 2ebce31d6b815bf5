#pragma once

#include <QSplashScreen>
#include <QTimer>
#include <functional>

class QLabel;

// The first window of the program: a borderless picture with "Loading...". Its one timer tick, on
// the first turn of the event loop, starts the main window; the splash closes once that is on screen.
class frmSplash : public QSplashScreen {
    Q_OBJECT
public:
    // startMain builds, shows and starts the main window and returns it.
    explicit frmSplash(std::function<QWidget*()> startMain);

    bool activated() const { return m_activated; }
    // The main window started by the tick; null before it.
    QWidget* mainWindow() const { return m_main; }

protected:
    bool event(QEvent* event) override;

private:
    void tick();

    std::function<QWidget*()> m_startMain;
    QTimer m_timer;
    QLabel* m_loading = nullptr;
    QWidget* m_main = nullptr;
    bool m_activated = false;
};
