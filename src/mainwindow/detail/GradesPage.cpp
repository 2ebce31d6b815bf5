/*
 * Builds the grades page: recommended and seen boxes, three framed scales of ten radio buttons,
 * each with a "don't know" box, and a comment memo beside them. Each scale's buttons sit in a
 * QButtonGroup under ids equal to their grade, so the group's checked id is the grade itself.
 * setGrade, grade and applyDontKnow reach one scale through scale() by its Scale value and touch
 * only that group and its box.
 */
#include "mainwindow/detail/GradesPage.h"

#include "TextIds.h"
#include "mainwindow/detail/PaneControls.h"
#include "store/TextTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

GradesPage::GradesPage(PaneControls& c) {
    auto* v = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(recommended = c.makeChk(2, QStringLiteral("Recommended")));
    top->addWidget(seen = c.makeChk(5, HämtaText(Txt::SeenTheMovie)));
    top->addStretch();
    v->addLayout(top);
    // One entry per scale in Scale order: the caption text id, the button name prefix and the
    // chkStd number of its "don't know" box.
    const struct {
        int text;
        const char* name;
        int dontKnow;
    } frames[] = {{142, "opbBetyg", 6}, {143, "opbKvalitet", 7}, {144, "opbLjudkvalitet", 8}};
    for (size_t s = 0; s < scales.size(); ++s) {
        const auto& f = frames[s];
        auto* box = new QGroupBox(HämtaText(f.text));
        auto* layout = new QGridLayout(box);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setHorizontalSpacing(2);
        const QString name = QString::fromLatin1(f.name);
        GradeScale& entry = scales[s];
        entry.group = c.makeGroup(this, QStringLiteral("frmMain_%1_Click").arg(name));
        // Labels "10" .. "1" from left to right; button n is grade n.
        for (int grade = 10; grade >= 1; --grade) {
            auto* b = PaneWidgets::radio(QStringLiteral("%1_%2").arg(name).arg(grade), QString());
            entry.group->addButton(b, grade);
            auto* caption = new QLabel(QString::number(grade));
            caption->setAlignment(Qt::AlignHCenter);
            // Column 10 - grade puts grade 10 in column 0 and grade 1 in column 9; the "don't
            // know" box takes column 10 across both rows.
            layout->addWidget(caption, 0, 10 - grade, Qt::AlignHCenter);
            layout->addWidget(b, 1, 10 - grade, Qt::AlignHCenter);
        }
        entry.dontKnow = c.makeChk(f.dontKnow, HämtaText(Txt::DontKnow));
        layout->addWidget(entry.dontKnow, 0, 10, 2, 1);
        v->addWidget(box);
    }
    v->addStretch();
    comment = c.makeMemo(16, 1000, false);
    auto* commentColumn = new QVBoxLayout;
    commentColumn->addWidget(c.makeLabel(HämtaText(Txt::CommentMax1000Characters), comment));
    commentColumn->addWidget(comment);
    auto* h = new QHBoxLayout(this);
    h->addLayout(v, 1);
    h->addLayout(commentColumn, 1);
}

// The group is cleared first, so an earlier choice does not stay when value is 0 or has no button,
// such as 11.
void GradesPage::setGrade(Scale which, qint32 value, bool dontKnow) {
    QButtonGroup* group = scale(which).group;
    scale(which).dontKnow->setChecked(dontKnow);
    PaneWidgets::clearGroup(group);
    for (QAbstractButton* b : group->buttons())
        b->setEnabled(!dontKnow);
    // A stored grade stays chosen under "don't know", so saving again keeps it.
    if (value > 0 && group->button(value))
        group->button(value)->setChecked(true);
}

// checkedId is -1 when no button is chosen, and the max turns that into 0.
qint32 GradesPage::grade(Scale which) const {
    return std::max(0, scale(which).group->checkedId());
}

// Unlike setGrade, a checked "don't know" box leaves no grade chosen. When the box is cleared with
// grade 7, button 7 is enabled and chosen again.
void GradesPage::applyDontKnow(Scale which, qint32 grade) {
    QButtonGroup* group = scale(which).group;
    const bool dontKnow = scale(which).dontKnow->isChecked();
    PaneWidgets::clearGroup(group);
    for (QAbstractButton* b : group->buttons())
        b->setEnabled(!dontKnow);
    if (!dontKnow && grade > 0 && group->button(grade))
        group->button(grade)->setChecked(true);
}

} // namespace kestrova
