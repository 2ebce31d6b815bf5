/*
 * Builds the Info page from controls made by PaneControls, so each one is numbered, tracked for
 * changes and cleared with the rest of the pane. The constructor calls four build helpers, and
 * each returns a layout to place. As they run, the helpers store every widget in the page's public
 * fields. The constructor then places the left grid, the check column and a right column of option
 * frames above the two language lists. Last, it wires the three replacement boxes so that checking
 * one unchecks the others. The recording group enables the commercial stop only for its third
 * option.
 */
#include "mainwindow/detail/InfoPage.h"

#include "TextIds.h"
#include "mainwindow/detail/PaneControls.h"
#include "store/Felrapport.h"
#include "store/TextTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrova {

using namespace PaneWidgets;

InfoPage::InfoPage(PaneControls& controls) {
    QLayout* left = buildLeft(controls);
    QLayout* checks = buildChecks(controls);
    QLayout* options = buildOptions(controls);
    QLayout* langs = buildLists(controls);
    // The option frames keep their natural height, and the language lists take all spare height
    // below them.
    auto* right = new QVBoxLayout;
    right->addLayout(options);
    right->addLayout(langs, 1);
    auto* h = new QHBoxLayout(this);
    h->setSpacing(6);
    // The left grid and the check column stay at their natural width, and the right column takes
    // the rest.
    h->addLayout(left, 0);
    h->addLayout(checks, 0);
    h->addLayout(right, 1);
    // The three replacement pointers stay null until buildChecks has run, so this loop must come
    // after it. Each of these clicks also emits changed through makeChk's own connection.
    for (QCheckBox* box : {replaceDone, replaceMaybe, replaceAgain})
        connectReported(box, &QCheckBox::clicked, this, QStringLiteral("frmMain_chkStd_Click"),
                        [this, box] { onReplacementClicked(box); });
}

QLayout* InfoPage::buildLeft(PaneControls& c) {
    auto* left = new QGridLayout;
    left->setVerticalSpacing(3);
    int row = 0;
    // Puts the caption in column 0 and the control in column 1 of the current row, then moves to
    // the next row. It returns the label so that the custom boxes can keep theirs.
    const auto pair = [&](const QString& caption, QWidget* w) {
        QLabel* label = c.makeLabel(caption, w);
        left->addWidget(label, row, 0);
        left->addWidget(w, row++, 1);
        return label;
    };
    // The numbers give the object names (cboStd_10 and so on). Only the tape length combo is not
    // editable, so its changes count when an entry is chosen, not when text is typed.
    pictureFormat = c.makeCbo(10, true);
    soundFormat = c.makeCbo(11, true);
    dubbed = c.makeCbo(7, true);
    tapeType = c.makeCbo(2, true);
    tapeLength = c.makeCbo(1, false);
    pair(HämtaText(Txt::PictureFormat), pictureFormat);
    pair(HämtaText(Txt::AudioFormat), soundFormat);
    pair(HämtaText(Txt::DubbedTo), dubbed);
    pair(HämtaText(Txt::TypeOfTape), tapeType);
    pair(HämtaText(Txt::LengthOfTape), tapeLength);
    // Wide enough for the longest built-in names ("Dolby Digital 5.1").
    for (QComboBox* combo : {pictureFormat, soundFormat, dubbed, tapeType, tapeLength})
        combo->setMinimumContentsLength(15);
    // The custom boxes are txtStd_25 and txtStd_26, each up to 50 characters, captioned Custom 1
    // and Custom 2.
    for (int i = 0; i < 2; ++i) {
        custom[size_t(i)] = c.makeTxt(25 + i, 50);
        customLabels[size_t(i)] = pair(QStringLiteral("Custom %1").arg(i + 1), custom[size_t(i)]);
    }
    // By now row is 7: five combos and two custom boxes. The stretch on the empty row below them
    // keeps every row packed at the top.
    left->setRowStretch(row, 1);
    return left;
}

QLayout* InfoPage::buildChecks(PaneControls& c) {
    auto* checks = new QVBoxLayout;
    // Each assignment inside addWidget stores the new check box in its field as it is placed.
    checks->addWidget(original = c.makeChk(0, HämtaText(Txt::Original)));
    checks->addWidget(uncut = c.makeChk(1, HämtaText(Txt::Uncut)));
    checks->addWidget(widescreen = c.makeChk(13, HämtaText(Txt::EnhancedForWidescreenTVs)));
    checks->addWidget(digitallyMastered = c.makeChk(14, QStringLiteral("Digitally mastered")));
    auto* replace = new QGroupBox(HämtaText(Txt::MarkedForReplacement_120));
    replace->setObjectName(QStringLiteral("fraStd_replace"));
    auto* rl = new QVBoxLayout(replace);
    rl->addWidget(replaceDone = c.makeChk(10, HämtaText(Txt::Replace)));
    rl->addWidget(replaceMaybe = c.makeChk(11, HämtaText(Txt::MightBeReplaced)));
    rl->addWidget(replaceAgain = c.makeChk(12, HämtaText(Txt::ReRecord)));
    auto* note = new QLabel(HämtaText(Txt::ChooseMarkedForReplacementUnderThe));
    note->setMaximumWidth(190);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    QFont small = note->font();
    // The note is drawn at 85% of its normal point size, so a 10 pt font becomes 8.5 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    rl->addWidget(note);
    checks->addWidget(replace);
    // The stretch keeps the check boxes and the replacement frame at the top of the column.
    checks->addStretch();
    return checks;
}

QLayout* InfoPage::buildLists(PaneControls& c) {
    auto* langs = new QHBoxLayout;
    // Makes a read-only memo with a limit of 100000 characters and heads it with a caption and the
    // two 28-pixel buttons. It adds the column to langs and returns the memo for its field.
    const auto listBox = [&](int n, const QString& caption, QPushButton* plus, QPushButton* minus) {
        QPlainTextEdit* box = c.makeMemo(n, 100000, true);
        auto* head = new QHBoxLayout;
        head->addWidget(c.makeLabel(caption, box), 1);
        for (QPushButton* b : {plus, minus}) {
            b->setFixedWidth(28);
            head->addWidget(b);
        }
        auto* column = new QVBoxLayout;
        column->addLayout(head);
        column->addWidget(box, 1);
        langs->addLayout(column);
        return box;
    };
    // Each pair of buttons is made before its list, because listBox places them in the list's
    // header. The buttons start disabled, as PaneWidgets::button makes every button.
    addSubtitles = button(QStringLiteral("cmdAdd_17"), QStringLiteral("+"), HämtaText(Txt::AddSubtitles));
    removeSubtitles =
        button(QStringLiteral("cmdRemove_17"), QStringLiteral("-"), HämtaText(Txt::RemoveSubtitles));
    subtitles = listBox(17, HämtaText(Txt::Subtitles), addSubtitles, removeSubtitles);
    addSpoken = button(QStringLiteral("cmdAdd_20"), QStringLiteral("+"), HämtaText(Txt::AddSpokenLanguages));
    removeSpoken =
        button(QStringLiteral("cmdRemove_20"), QStringLiteral("-"), HämtaText(Txt::RemoveSpokenLanguages));
    spoken = listBox(20, HämtaText(Txt::SpokenLanguages), addSpoken, removeSpoken);
    return langs;
}

QLayout* InfoPage::buildOptions(PaneControls& c) {
    // Makes a titled frame and an option group owned by this page, whose clicks emit changed under
    // the given procedure. Its radio buttons are named name_i and get id i in caption order. The
    // group comes back through the reference, and the frame's layout is returned so the caller can
    // add more to it.
    const auto frame = [&](const QString& caption, const QString& name, const QStringList& captions,
                           QButtonGroup*& group, const QString& procedure) {
        auto* box = new QGroupBox(caption);
        auto* l = new QVBoxLayout(box);
        group = c.makeGroup(this, procedure);
        for (int i = 0; i < captions.size(); ++i) {
            auto* b = radio(QStringLiteral("%1_%2").arg(name).arg(i), captions[i]);
            group->addButton(b, i);
            l->addWidget(b);
        }
        return std::pair{box, l};
    };
    auto [formatBox, fl] = frame(QStringLiteral("Format"), QStringLiteral("opbFormat"),
                                 {QStringLiteral("PAL"), QStringLiteral("NTSC"), QStringLiteral("SECAM")},
                                 format, QStringLiteral("frmMain_opbFormat_Click"));
    fl->setAlignment(Qt::AlignTop);
    auto [speedBox, sl] = frame(HämtaText(Txt::RecordingSpeed), QStringLiteral("opbInspelningsHastighet"),
                                {QStringLiteral("Standardplay"), QStringLiteral("Longplay")}, speed,
                                QStringLiteral("frmMain_opbInspelningsHastighet_Click"));
    sl->setAlignment(Qt::AlignTop);
    auto [recordingBox, recl] =
        frame(HämtaText(Txt::Recording), QStringLiteral("opbInspelning"),
              {HämtaText(Txt::Copy_123), HämtaText(Txt::FromTV), QStringLiteral("Commercial channel")},
              recording, QStringLiteral("frmMain_opbInspelning_Click"));
    // The commercial stop goes in the recording frame, under the three options.
    recl->addWidget(commercialStop = c.makeChk(4, QStringLiteral("Commercial stop")));
    recl->addStretch();
    // A click on the group calls applyRecordingRule. setChecked from code emits no idClicked, so
    // after the controls are filled by code the rule has to be applied by calling it directly.
    connectReported(recording, &QButtonGroup::idClicked, this, QStringLiteral("frmMain_opbInspelning_Click"),
                    &InfoPage::applyRecordingRule);

    // Format over recording speed: side by side, the three frames leave the format combos too little
    // width on a window of the smallest size.
    auto* formatAndSpeed = new QVBoxLayout;
    formatAndSpeed->addWidget(formatBox);
    formatAndSpeed->addWidget(speedBox);
    auto* options = new QHBoxLayout;
    options->addLayout(formatAndSpeed);
    options->addWidget(recordingBox, 1);
    return options;
}

// Only id 2 (Commercial channel) enables the box. checkedId gives -1 when no option is chosen, so
// a cleared group disables it too. The box keeps its checked state either way.
void InfoPage::applyRecordingRule() {
    commercialStop->setEnabled(recording->checkedId() == 2);
}

void InfoPage::onReplacementClicked(QCheckBox* clicked) {
    // Unchecking a box changes nothing else, so all three boxes may be unchecked at once.
    if (!clicked->isChecked())
        return;
    // For example, with replaceMaybe checked, a click that checks replaceAgain unchecks
    // replaceMaybe and replaceDone. setChecked does not emit clicked, so this does not call itself
    // again.
    for (QCheckBox* other : {replaceDone, replaceMaybe, replaceAgain}) {
        if (other != clicked)
            other->setChecked(false);
    }
}

} // namespace kestrova
