#include "mainwindow/detail/IMDbPage.h"

#include "TextIds.h"
#include "mainwindow/detail/PaneControls.h"
#include "store/TextTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

IMDbPage::IMDbPage() {
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    search = new QLineEdit;
    search->setObjectName(QStringLiteral("txtIMDbTitle"));
    row->addWidget(new QLabel(HämtaText(Txt::MovieTitle)));
    row->addWidget(search, 1);
    row->addWidget(PaneWidgets::button(QStringLiteral("cmdIMDbSearch"), QStringLiteral("Search")));
    v->addLayout(row);
    auto* note = new QLabel(QStringLiteral("Browsing IMDb from this page is not available in this version."));
    note->setObjectName(QStringLiteral("lblIMDbUnavailable"));
    v->addWidget(note);
    v->addStretch();
}

} // namespace kestrova
