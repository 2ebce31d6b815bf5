#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kestrova {

// Tip of the day: a random line of the tips file, Next tip, the start-up switch, and Subscribe for
// the tips that name the newsletter's address.
class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);

    // "ShowTipsAtStartup" is on; at start-up the window is shown only then.
    static bool shownAtStartup();
    // The tips of a file, one per line (empty lines too); UTF-8, else Windows-1252. False when the
    // file cannot be read.
    static bool loadTips(const QString& path, QStringList& tips);

    QString tip() const;
    void NextTip();

private:
    void showTip();

    QStringList m_tips;
    int m_current = 0;
    QLabel* m_tip = nullptr;
    QCheckBox* m_show = nullptr;
    QPushButton* m_subscribe = nullptr;
};

} // namespace kestrova
