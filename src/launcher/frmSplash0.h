#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kestrova {

class Launcher;

// The launcher's splash: the picture, a status line shown once the version check starts, and a
// one-tick timer that runs the start sequence from inside the event loop and then closes the window.
class frmSplash0 : public QWidget {
    Q_OBJECT

public:
    explicit frmSplash0(Launcher& launcher, QWidget* parent = nullptr);

    QLabel* lblStatus() const { return m_status; }
    bool started() const { return m_started; }

signals:
    void finished();

private:
    void Timer1_Timer();

    Launcher& m_launcher;
    QLabel* m_status = nullptr;
    QTimer m_timer;
    bool m_started = false;
};

} // namespace kestrova
