/*
 * Builds the special-features page: one memo made by the shared controls, with its caption label
 * above it.
 */
#include "mainwindow/detail/FeaturesPage.h"

#include "TextIds.h"
#include "mainwindow/detail/PaneControls.h"
#include "store/TextTable.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrova {

FeaturesPage::FeaturesPage(PaneControls& c) {
    auto* v = new QVBoxLayout(this);
    features = c.makeMemo(18, 1000, false);
    v->addWidget(c.makeLabel(HämtaText(Txt::SpecialFeaturesMax1000Characters), features));
    v->addWidget(features);
}

} // namespace kestrova
