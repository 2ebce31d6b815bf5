/*
 * Makes the detail pane's controls with uniform object names (txtStd_n, cboStd_n, chkStd_n) and
 * files each one by its number, so the controls can be found again. Every user-visible change ends
 * in the single changed() signal. Combos carry two dynamic properties: shownIndex, set by
 * rememberShown, and touched, set by user edits and read by searchId. quiet() switches m_active
 * off while code fills the controls, so that filling does not mark editable combos as touched. The
 * PaneWidgets helpers make buttons, lists and groups, tidy dates, read settings, and fill combos
 * and read their ids.
 */
#include "mainwindow/detail/PaneControls.h"

#include "model/LookupRecord.h"
#include "store/Felrapport.h"
#include "store/QueryResult.h"
#include "store/Settings.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace kestrova {

PaneControls::PaneControls(QObject* parent) : QObject(parent) {}

// A second box with the same n replaces the first in m_txt. The txtIndex property and the event
// filter let lastFocusedTextBox report this box. textChanged also fires on setText from code, so
// changed is emitted then as well.
QLineEdit* PaneControls::makeTxt(int n, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("txtStd_%1").arg(n));
    e->setMaxLength(maxLength);
    e->setProperty("txtIndex", n);
    e->installEventFilter(this);
    m_txt.insert(n, e);
    connectReported(e, &QLineEdit::textChanged, this, QStringLiteral("frmMain_txtStd_Change"),
                    [this] { emit changed(); });
    return e;
}

// QPlainTextEdit has no length limit of its own, so the change handler enforces maxLength. Memos
// are not watched for focus, so lastFocusedTextBox never names one.
QPlainTextEdit* PaneControls::makeMemo(int n, int maxLength, bool readOnly) {
    auto* e = new QPlainTextEdit;
    e->setObjectName(QStringLiteral("txtStd_%1").arg(n));
    e->setReadOnly(readOnly);
    e->setTabChangesFocus(true);
    m_memo.insert(n, e);
    connectReported(e, &QPlainTextEdit::textChanged, this, QStringLiteral("frmMain_txtStd_Change"),
                    [this, e, maxLength] {
                        const QString t = e->toPlainText();
                        // setPlainText fires textChanged again. That second call finds the text
                        // within the limit and emits changed, so returning here keeps changed from
                        // being emitted twice. For example, with a limit of 1000, a paste that
                        // makes 1200 characters keeps the first 1000 and puts the cursor at
                        // min(pos, 1000).
                        if (t.size() > maxLength) {
                            // A paste past the limit keeps the first characters, as a limited text box does.
                            QTextCursor c = e->textCursor();
                            const int pos = c.position();
                            e->setPlainText(t.left(maxLength));
                            c = e->textCursor();
                            c.setPosition(std::min(pos, maxLength));
                            e->setTextCursor(c);
                            return;
                        }
                        emit changed();
                    });
    return e;
}

QComboBox* PaneControls::makeCbo(int n, bool editable) {
    auto* c = new QComboBox;
    c->setObjectName(QStringLiteral("cboStd_%1").arg(n));
    c->setEditable(editable);
    // NoInsert stops a typed text from ever becoming a new entry. The minimum contents length sets
    // the combo's width, and pages raise it where needed.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    m_cbo.insert(n, c);
    if (editable) {
        // Every change of the edit text emits changed, but only a change made while active counts
        // as the user's and sets touched.
        connectReported(c, &QComboBox::editTextChanged, this, QStringLiteral("frmMain_cboStd_Change"),
                        [this, c] {
                            if (m_active)
                                c->setProperty("touched", true);
                            emit changed();
                        });
    } else {
        // activated fires only on a user's choice, so touched is set every time. changed is
        // emitted only when the choice differs from shownIndex. Before rememberShown the property
        // is unset and reads as 0, so choosing entry 0 then counts as no change.
        connectReported(c, &QComboBox::activated, this, QStringLiteral("frmMain_cboStd_Click"), [this, c] {
            c->setProperty("touched", true);
            if (c->currentIndex() != c->property("shownIndex").toInt())
                emit changed();
        });
    }
    return c;
}

QCheckBox* PaneControls::makeChk(int n, const QString& caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QStringLiteral("chkStd_%1").arg(n));
    m_chk.insert(n, c);
    connectReported(c, &QCheckBox::clicked, this, QStringLiteral("frmMain_chkStd_Click"),
                    [this] { emit changed(); });
    return c;
}

// The buddy must already have its object name, because the label is named after it (lbl_cboStd_4
// for cboStd_4). Registering the label lets labelOf and setEnabledWithLabel find it. Plain text
// format shows captions exactly as given.
QLabel* PaneControls::makeLabel(const QString& caption, QWidget* buddy) {
    auto* l = new QLabel(caption);
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    l->setObjectName(QStringLiteral("lbl_") + buddy->objectName());
    m_labels.insert(buddy, l);
    return l;
}

// The group is kept in m_groups so that clearAll can uncheck it.
QButtonGroup* PaneControls::makeGroup(QObject* parent, const QString& procedure) {
    auto* group = new QButtonGroup(parent);
    m_groups.append(group);
    connectReported(group, &QButtonGroup::idClicked, this, procedure, [this] { emit changed(); });
    return group;
}

void PaneControls::setEnabledWithLabel(QWidget* control, bool enabled) const {
    control->setEnabled(enabled);
    if (QLabel* l = labelOf(control))
        l->setEnabled(enabled);
}

// Clears the controls through their own setters, so their change signals fire as they are cleared.
void PaneControls::clearAll() {
    for (QLineEdit* e : std::as_const(m_txt))
        e->clear();
    for (QPlainTextEdit* m : std::as_const(m_memo))
        m->clear();
    for (QComboBox* c : std::as_const(m_cbo)) {
        // fillCombo's blank entry is a single space, which is not empty text, so such a combo goes
        // to index 0. A combo whose first entry is truly empty, or that has no entries, goes to
        // -1.
        if (c->count() && !c->itemText(0).isEmpty())
            c->setCurrentIndex(0);
        else
            c->setCurrentIndex(-1);
        // A selected entry of only spaces shows as empty edit text. Otherwise the edit text
        // becomes the current entry's text, which is empty at index -1.
        if (c->isEditable())
            c->setEditText(c->currentIndex() >= 0 && c->currentText().trimmed().isEmpty() ? QString()
                                                                                          : c->currentText());
    }
    for (QCheckBox* c : std::as_const(m_chk))
        c->setChecked(false);
    // An exclusive group does not let its last checked button be unchecked, so clearGroup turns
    // exclusivity off for the moment.
    for (QButtonGroup* g : std::as_const(m_groups))
        PaneWidgets::clearGroup(g);
}

// Meant to run after a movie's values are shown: the selections made then become the base for the
// change test in makeCbo, and touched starts over.
void PaneControls::rememberShown() {
    for (QComboBox* c : std::as_const(m_cbo)) {
        c->setProperty("shownIndex", c->currentIndex());
        c->setProperty("touched", false);
    }
}

bool PaneControls::eventFilter(QObject* watched, QEvent* event) {
    // Only boxes from makeTxt carry txtIndex, so other watched objects leave the number as it is.
    // The base call still lets the event through.
    if (event->type() == QEvent::FocusIn) {
        if (const QVariant n = watched->property("txtIndex"); n.isValid())
            m_lastFocusedTextBox = n.toInt();
    }
    return QObject::eventFilter(watched, event);
}

namespace PaneWidgets {

QRadioButton* radio(const QString& name, const QString& caption) {
    auto* b = new QRadioButton(caption);
    b->setObjectName(name);
    return b;
}

QPushButton* button(const QString& name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Every button starts disabled, and an empty tip sets no tooltip.
    b->setEnabled(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QTreeWidget* listView(const QString& name, const QStringList& headers, const QList<int>& twips) {
    auto* l = new QTreeWidget;
    l->setObjectName(name);
    l->setRootIsDecorated(false);
    l->setHeaderLabels(headers);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setUniformRowHeights(true);
    for (int i = 0; i < twips.size(); ++i)
        l->setColumnWidth(i, twips[i] / 15);
    // Any value but "0", including a missing setting, which defaults to "1", turns on alternating
    // row colours.
    if (setting("UseGridlines", "1") != u"0")
        l->setAlternatingRowColors(true);
    return l;
}

void clearGroup(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

bool allDigits(const QString& s) {
    // Empty text gives false, and only the ASCII digits 0 to 9 count.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString tidyDate(const QString& input) {
    // Text with anything but digits and dashes, such as letters, slashes or spaces, is returned
    // unchanged.
    if (input.isEmpty() || !std::all_of(input.begin(), input.end(),
                                        [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; }))
        return input;
    QString out;
    if (input.size() == 6 && allDigits(input)) {
        // A two-digit year above 80 gets 19 and any other gets 20. The eight-character dashed form
        // makes the same split, so yymmdd becomes 19yy-mm-dd or 20yy-mm-dd.
        const int yy = input.left(2).toInt();
        const QString century = yy > 80 ? QStringLiteral("19") : QStringLiteral("20");
        out = century + input.left(2) + u'-' + input.mid(2, 2) + u'-' + input.mid(4, 2);
    } else if (input.size() == 8 && input.at(2) == u'-' && input.at(5) == u'-' && allDigits(input.left(2)) &&
               allDigits(input.mid(3, 2)) && allDigits(input.mid(6, 2))) {
        const int yy = input.left(2).toInt();
        out = (yy <= 80 ? QStringLiteral("20") : QStringLiteral("19")) + input;
    } else if (input.size() == 8 && allDigits(input)) {
        // Eight digits already hold a four-digit year and only get the dashes.
        out = input.left(4) + u'-' + input.mid(4, 2) + u'-' + input.mid(6, 2);
    } else {
        return input;
    }
    // QDate checks the month and the day, so an impossible date comes back just as it was typed.
    return QDate::fromString(out, QStringLiteral("yyyy-MM-dd")).isValid() ? out : input;
}

void tidyDateOnLeave(QLineEdit* box) {
    // editingFinished fires on Return or on leaving the box. setText runs only when tidying
    // changed the text, so an already tidy date emits no further change.
    connectReported(box, &QLineEdit::editingFinished, box, QStringLiteral("frmMain_txtStd_LostFocus"), [box] {
        const QString tidied = tidyDate(box->text());
        if (tidied != box->text())
            box->setText(tidied);
    });
}

QString setting(const char* name, const char* defaultValue) {
    // Reads from the Settings section, and the name and default are taken as Latin-1.
    return Settings::read(QStringLiteral("Settings"), QString::fromLatin1(name),
                          QString::fromLatin1(defaultValue));
}

void fillCombo(QComboBox* combo, const QueryResult& rows, int idColumn, int nameColumn, bool blankFirst) {
    // The blocker keeps refilling from emitting any change signals. The blank first entry is a
    // single space with id 0, so chosenId reads it as 0.
    const QSignalBlocker block(combo);
    combo->clear();
    if (blankFirst)
        combo->addItem(QStringLiteral(" "), 0);
    for (int r = 0; r < rows.rowCount(); ++r)
        combo->addItem(rows.text(nameColumn, r), qint32(rows.number(idColumn, r)));
    combo->setCurrentIndex(combo->count() ? 0 : -1);
    // FitComboDropWidth: the widest entry plus two characters, and room for a scroll bar.
    const QFontMetrics fm(combo->view()->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i) + QStringLiteral("WW")));
    if (combo->count() > 8)
        widest += 15;
    combo->view()->setMinimumWidth(widest);
}

void fillLookup(Database& db, QComboBox* combo, const LookupTable& table, bool blankFirst) {
    const QueryResult rows = lookupReadAll(db, table);
    // The id and name columns are found by the table's column names in the result.
    fillCombo(combo, rows, rows.columnIndex(table.id), rows.columnIndex(table.name), blankFirst);
}

void selectById(QComboBox* combo, qint32 id, bool firstWhenMissing) {
    const int i = combo->findData(id);
    // An id that is not found selects the first entry, or no entry when firstWhenMissing is false
    // or the combo is empty.
    combo->setCurrentIndex(i >= 0 ? i : (firstWhenMissing && combo->count() ? 0 : -1));
}

qint32 chosenId(const QComboBox* combo) {
    // No selection gives 0, and an entry without numeric data also reads as 0.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

qint32 searchId(const QComboBox* combo) {
    // An untouched combo gives 0, meaning it sets no value for the search.
    if (!combo->property("touched").toBool())
        return 0;
    if (combo->isEditable()) {
        const QString typed = combo->currentText().trimmed();
        if (typed.isEmpty())
            return 0;
        // MatchFixedString matches the whole text without regard to case. Text that names no entry
        // gives 0.
        const int i = combo->findText(typed, Qt::MatchFixedString);
        return i >= 0 ? combo->itemData(i).toInt() : 0;
    }
    return chosenId(combo);
}

} // namespace PaneWidgets

} // namespace kestrova
