/*
 * Shows a fixed-size dialog with two columns, one for the region 1 example barcode and one for
 * region 2. Each column stacks a heading, a note saying which digits form the code, and the
 * picture. showExamples builds the dialog on the stack, sizes it and centres it on the parent's
 * screen, or on the primary screen when there is no parent. It then runs the dialog modally, and
 * the dialog is destroyed when exec returns.
 */
#include "mainwindow/frmUPCExamples.h"

#include "mainwindow/Icons.h"
#include "mainwindow/Pictures.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrova {

frmUPCExamples::frmUPCExamples(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUPCExamples"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("UPC Code Examples..."));
    setWindowIcon(Icons::windowIcon());

    auto* grid = new QGridLayout;
    const struct {
        int region;
        const char* heading;
        const char* note;
    } examples[] = {{1, "Example of a region 1 UPC code:", "(Underlined 10 numbers only)"},
                    {2, "Example of a region 2 UPC code:", "(Underlined 12 numbers only)"}};
    // The count 2 matches the two rows of examples; region 1 goes in grid column 0 and region 2 in
    // column 1.
    for (int i = 0; i < 2; ++i) {
        auto* heading = new QLabel(QString::fromLatin1(examples[i].heading));
        // Label names run lblStd_0 and lblStd_1 for the first column, and lblStd_2 and lblStd_3
        // for the second.
        heading->setObjectName(QStringLiteral("lblStd_%1").arg(2 * i));
        auto* note = new QLabel(QString::fromLatin1(examples[i].note));
        note->setObjectName(QStringLiteral("lblStd_%1").arg(2 * i + 1));
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("imgExample_%1").arg(i));
        picture->setPixmap(Pictures::upcExample(examples[i].region));
        grid->addWidget(heading, 0, i);
        grid->addWidget(note, 1, i);
        grid->addWidget(picture, 2, i);
    }
    auto* close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
    // With SetFixedSize, the dialog takes the layout's size hint and cannot be resized, which
    // matches the fixed-size window hint above.
    v->setSizeConstraint(QLayout::SetFixedSize);
}

void frmUPCExamples::showExamples(QWidget* parent) {
    frmUPCExamples dialog(parent);
    // The dialog is sized before it is moved, so rect() already has its final size when the centre
    // is computed.
    dialog.adjustSize();
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
}

} // namespace kestrova
