#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kestrova {

class PaneControls;

// The loan page: whether the movie is lent out, to whom and since when.
class LoanPage : public QWidget {
    Q_OBJECT
public:
    explicit LoanPage(PaneControls& controls);

    QCheckBox* lent = nullptr;     // chkStd_3
    QComboBox* borrower = nullptr; // cboStd_4
    QLineEdit* lentDate = nullptr; // txtStd_6
};

} // namespace kestrova
