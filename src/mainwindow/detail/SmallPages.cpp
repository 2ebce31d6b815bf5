/*
 * Builds two small pages. The special features page holds one editable memo (txtStd_18, up to 1000
 * characters) under its caption. The IMDb page's constructor lays out a title box, a Search button
 * and a note label, stacked at the top by a final stretch.
 */
#include "mainwindow/detail/SmallPages.h"

#include "mainwindow/detail/PaneControls.h"
#include "store/TextTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SpecialPage::SpecialPage(PaneControls& c) {
    auto* v = new QVBoxLayout(this);
    features = c.makeMemo(18, 1000, false);
    v->addWidget(c.makeLabel(HämtaText(213), features));
    v->addWidget(features);
}

IMDbPage::IMDbPage() {
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    search = new QLineEdit;
    search->setObjectName(QStringLiteral("txtIMDbTitle"));
    row->addWidget(new QLabel(HämtaText(100)));
    row->addWidget(search, 1);
    // PaneWidgets::button makes this button disabled, and no tooltip is given.
    row->addWidget(PaneWidgets::button(QStringLiteral("cmdIMDbSearch"), QStringLiteral("Search")));
    v->addLayout(row);
    auto* note = new QLabel(QStringLiteral("Browsing IMDb from this page is not available in this version."));
    note->setObjectName(QStringLiteral("lblIMDbUnavailable"));
    v->addWidget(note);
    v->addStretch();
}
