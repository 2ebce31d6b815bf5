#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestrova {

// The about window: a side picture that slides in, the text uncovered from the top down by a
// shrinking cover, a red scan line running up and down over it, and the product's web address.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Where the animated parts stand; one step per timer tick (50 ms).
    struct Animation {
        int sideLeftTwips = -1035;
        bool sliding = true;
        int coverTop = 2; // pixels
        int coverHeight = 276;
        bool coverVisible = true;
        int scanTop = 1;
        bool scanGoingDown = true;

        void slideStep();
        void coverAndScanStep();
    };

    explicit frmAbout(QWidget* parent = nullptr);

    const Animation& animation() const { return m_animation; }

private:
    void place();

    Animation m_animation;
    QTimer m_slideTimer;
    QTimer m_scanTimer;
    QLabel* m_side = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QWidget* m_cover = nullptr;
    QWidget* m_scanLine = nullptr;
    QPushButton* m_site = nullptr;
};

} // namespace kestrova
