#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace kestrova {

// The cover viewer: a borderless black window over the whole screen with the cover fitted to it. A
// click, Enter or Esc closes it.
class frmOmslag : public QDialog {
    Q_OBJECT
public:
    explicit frmOmslag(const QString& Omslag, QWidget* parent = nullptr);

    QLabel* picture() const { return m_picture; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_path;
    QImage m_image;
    QLabel* m_picture = nullptr;
};

} // namespace kestrova
