#pragma once

#include <QDialog>

namespace kestrova {

// Two example barcodes, region 1 and region 2, with the digits of each that make the UPC code.
class frmUPCExamples : public QDialog {
    Q_OBJECT
public:
    explicit frmUPCExamples(QWidget* parent = nullptr);

    // Modal, centred on the screen.
    static void showExamples(QWidget* parent);
};

} // namespace kestrova
