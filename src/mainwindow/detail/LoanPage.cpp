/*
 * Lays out the loan page in a grid. The lent check spans both columns, then come the captioned
 * borrower combo and the lending date box, whose date is tidied when the user leaves it.
 */
#include "mainwindow/detail/LoanPage.h"

#include "TextIds.h"
#include "mainwindow/detail/PaneControls.h"
#include "store/TextTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace kestrova {

LoanPage::LoanPage(PaneControls& c) {
    auto* g = new QGridLayout(this);
    g->addWidget(lent = c.makeChk(3, HämtaText(Txt::MarkAsLentOut)), 0, 0, 1, 2);
    borrower = c.makeCbo(4, true);
    g->addWidget(c.makeLabel(HämtaText(Txt::LentTo), borrower), 1, 0);
    g->addWidget(borrower, 1, 1);
    lentDate = c.makeTxt(6, 10);
    g->addWidget(c.makeLabel(HämtaText(Txt::DateOfLending), lentDate), 2, 0);
    g->addWidget(lentDate, 2, 1);
    PaneWidgets::tidyDateOnLeave(lentDate);
    // The empty column 2 and row 3 take the spare space, which keeps the controls at the top left.
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
}

} // namespace kestrova
