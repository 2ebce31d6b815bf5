#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace kestrova {

class PaneControls;

// The miscellaneous page: where the movie is stored, its colour, its purchase and four own fields.
class MiscPage : public QWidget {
    Q_OBJECT
public:
    explicit MiscPage(PaneControls& controls);

    QLineEdit* room = nullptr;          // txtStd_15
    QLineEdit* place = nullptr;         // txtStd_13
    QLineEdit* shelf = nullptr;         // txtStd_14
    QButtonGroup* color = nullptr;      // opbFärg_0 .. 2
    QCheckBox* gift = nullptr;          // chkStd_9
    QLineEdit* price = nullptr;         // txtStd_5
    QLineEdit* purchaseDate = nullptr;  // txtStd_7
    std::array<QLineEdit*, 4> custom{}; // txtStd_27 .. 30
    std::array<QLabel*, 4> customLabels{};

private:
    QLayout* buildPurchase(PaneControls& c);
};

} // namespace kestrova
