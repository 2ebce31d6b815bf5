/*
 * Builds the page in four columns side by side: the storage boxes, the colour options, the
 * purchase grid from buildPurchase and four custom boxes, with width shares 2, 1, 2 and 3. Every
 * control comes from PaneControls, so it is numbered, tracked for changes and cleared with the
 * rest of the pane.
 */
#include "mainwindow/detail/MiscPage.h"

#include "TextIds.h"
#include "mainwindow/detail/PaneControls.h"
#include "store/TextTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrova {

MiscPage::MiscPage(PaneControls& c) {
    auto* storage = new QGroupBox(HämtaText(Txt::Storage));
    auto* sg = new QGridLayout(storage);
    // Pointers to the fields let one loop fill room (txtStd_15), place (txtStd_13) and shelf
    // (txtStd_14), each up to 15 characters and captioned by the matching text id.
    QLineEdit** boxes[] = {&room, &place, &shelf};
    const int numbers[] = {15, 13, 14};
    const int captions[] = {159, 160, 161};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* e = *boxes[i] = c.makeTxt(numbers[i], 15);
        sg->addWidget(c.makeLabel(HämtaText(captions[i]), e), i, 0);
        sg->addWidget(e, i, 1);
    }
    auto* colorBox = new QGroupBox(HämtaText(Txt::Color));
    auto* cl = new QVBoxLayout(colorBox);
    // Button ids 0 to 2 follow the radio names opbFärg_0 to opbFärg_2, so checkedId gives the
    // colour's position.
    color = c.makeGroup(this, QStringLiteral("frmMain_opbFärg_Click"));
    const int colors[] = {154, 155, 162};
    for (int i = 0; i < 3; ++i) {
        auto* b = PaneWidgets::radio(QStringLiteral("opbFärg_%1").arg(i), HämtaText(colors[i]));
        color->addButton(b, i);
        cl->addWidget(b);
    }
    QLayout* purchase = buildPurchase(c);
    auto* customGrid = new QGridLayout;
    // The custom boxes are txtStd_27 to txtStd_30, captioned Custom 3 to Custom 6 after the two on
    // the Info page.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = custom[size_t(i)] = c.makeTxt(27 + i, 50);
        customLabels[size_t(i)] = c.makeLabel(QStringLiteral("Custom %1").arg(3 + i), e);
        customGrid->addWidget(customLabels[size_t(i)], i, 0);
        customGrid->addWidget(e, i, 1);
    }
    // The stretch on the empty row keeps the four custom rows at the top.
    customGrid->setRowStretch(4, 1);

    auto* h = new QHBoxLayout(this);
    auto* first = new QVBoxLayout;
    first->addWidget(storage);
    first->addStretch();
    auto* second = new QVBoxLayout;
    second->addWidget(colorBox);
    second->addStretch();
    h->addLayout(first, 2);
    h->addLayout(second, 1);
    h->addLayout(purchase, 2);
    h->addLayout(customGrid, 3);
}

QLayout* MiscPage::buildPurchase(PaneControls& c) {
    auto* purchase = new QGridLayout;
    // The gift check spans both columns. The price row then puts the lblPriceUnit label right
    // after the price box, in column 1.
    purchase->addWidget(gift = c.makeChk(9, HämtaText(Txt::Gift)), 0, 0, 1, 2);
    price = c.makeTxt(5, 10);
    purchase->addWidget(c.makeLabel(HämtaText(Txt::PurchasePrice), price), 1, 0);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(price);
    auto* unit = new QLabel(HämtaText(Txt::Text));
    unit->setObjectName(QStringLiteral("lblPriceUnit"));
    priceRow->addWidget(unit);
    purchase->addLayout(priceRow, 1, 1);
    purchaseDate = c.makeTxt(7, 10);
    purchase->addWidget(c.makeLabel(HämtaText(Txt::DateOfPurchase), purchaseDate), 2, 0);
    purchase->addWidget(purchaseDate, 2, 1);
    // The purchase date, like the lending date, becomes yyyy-mm-dd when the user leaves a short
    // date.
    PaneWidgets::tidyDateOnLeave(purchaseDate);
    purchase->setRowStretch(3, 1);
    return purchase;
}

} // namespace kestrova
