#include "mainwindow/DetailPane.h"

#include "mainwindow/Icons.h"
#include "mainwindow/MediaRules.h"
#include "mainwindow/frmEditRole.h"
#include "mainwindow/frmGenre.h"
#include "mainwindow/WindowFit.h"
#include "mainwindow/frmSelect.h"
#include "mainwindow/frmUPCExamples.h"
#include "store/Felrapport.h"
#include "model/Actor.h"
#include "model/Aldersgrans.h"
#include "model/Bandlangd.h"
#include "model/Bandtyp.h"
#include "model/Bildformat.h"
#include "model/Credit.h"
#include "model/Dubbning.h"
#include "model/Edition.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/Genre.h"
#include "model/Ljudformat.h"
#include "model/Media.h"
#include "model/Person.h"
#include "model/Region.h"
#include "model/SpokenLanguage.h"
#include "model/Undertext.h"
#include "store/Database.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "store/TextTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString kSettings = QStringLiteral("Settings");

QString setting(const char* name, const char* defaultValue) {
    return Settings::read(kSettings, QString::fromLatin1(name), QString::fromLatin1(defaultValue));
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A stored list may name one entry twice; the keyed lists hold it once.
bool holds(const Actors& list, qint32 id) {
    for (const Actor& a : list)
        if (a.ActID == id)
            return true;
    return false;
}
template <class List> bool holds(const List& list, qint32 id) {
    for (const auto& r : list)
        if (r.ID == id)
            return true;
    return false;
}

QRadioButton* radio(const QString& name, const QString& caption) {
    auto* b = new QRadioButton(caption);
    b->setObjectName(name);
    return b;
}

QPushButton* disabledButton(const QString& name, const QString& caption, const QString& tip = {}) {
    // The list dialogs behind these buttons are not part of this window yet.
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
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
    if (Settings::read(kSettings, QStringLiteral("UseGridlines"), QStringLiteral("1")) != u"0")
        l->setAlternatingRowColors(true);
    return l;
}

} // namespace

DetailPane::DetailPane(Database& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_film(std::make_unique<Film>(db)), m_actors(std::make_unique<Actors>(db)),
      m_credits(std::make_unique<Credits>(db)), m_subtitles(std::make_unique<Undertexter>(db)),
      m_spoken(std::make_unique<SpokenLanguages>(db)) {
    setObjectName(QStringLiteral("fraStd_13"));
    buildPages();
}

DetailPane::~DetailPane() = default;

// Building

QLineEdit* DetailPane::makeTxt(int n, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("txtStd_%1").arg(n));
    e->setMaxLength(maxLength);
    m_txt.insert(n, e);
    e->setProperty("txtIndex", n);
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this] { markEdited(); });
    return e;
}

QPlainTextEdit* DetailPane::makeMemo(int n, int maxLength, bool readOnly) {
    auto* e = new QPlainTextEdit;
    e->setObjectName(QStringLiteral("txtStd_%1").arg(n));
    e->setReadOnly(readOnly);
    e->setTabChangesFocus(true);
    m_memo.insert(n, e);
    connect(e, &QPlainTextEdit::textChanged, this, [this, e, maxLength] {
        const QString t = e->toPlainText();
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
        markEdited();
    });
    return e;
}

QComboBox* DetailPane::makeCbo(int n, bool editable) {
    auto* c = new QComboBox;
    c->setObjectName(QStringLiteral("cboStd_%1").arg(n));
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    m_cbo.insert(n, c);
    if (editable) {
        connect(c, &QComboBox::editTextChanged, this, [this, c] {
            if (m_aktivera)
                c->setProperty("touched", true);
            markEdited();
        });
    } else {
        connect(c, &QComboBox::activated, this, [this, c] {
            c->setProperty("touched", true);
            if (c->currentIndex() != c->property("shownIndex").toInt())
                markEdited();
        });
    }
    return c;
}

QCheckBox* DetailPane::makeChk(int n, const QString& caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QStringLiteral("chkStd_%1").arg(n));
    m_chk.insert(n, c);
    connect(c, &QCheckBox::clicked, this, [this] { markEdited(); });
    return c;
}

QLabel* DetailPane::makeLabel(const QString& caption, QWidget* buddy) {
    auto* l = new QLabel(caption);
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    l->setObjectName(QStringLiteral("lbl_") + buddy->objectName());
    m_labels.insert(buddy, l);
    return l;
}

QButtonGroup* DetailPane::makeGradeGroup(const QString& name, QWidget* frame, QCheckBox* dontKnow) {
    auto* group = new QButtonGroup(this);
    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setHorizontalSpacing(2);
    // Labels "10" .. "1" from left to right; button n is grade n.
    for (int grade = 10; grade >= 1; --grade) {
        auto* b = radio(QStringLiteral("%1_%2").arg(name).arg(grade), QString());
        group->addButton(b, grade);
        auto* caption = new QLabel(QString::number(grade));
        caption->setAlignment(Qt::AlignHCenter);
        layout->addWidget(caption, 0, 10 - grade, Qt::AlignHCenter);
        layout->addWidget(b, 1, 10 - grade, Qt::AlignHCenter);
        connect(b, &QRadioButton::clicked, this, [this] { markEdited(); });
    }
    layout->addWidget(dontKnow, 0, 10, 2, 1);
    return group;
}

void DetailPane::buildPages() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabStd"));
    outer->addWidget(m_tabs);

    const struct {
        QWidget* page;
        QString caption;
    } pages[] = {{buildFilmPage(), HämtaText(136)},     {buildInfoPage(), QStringLiteral("I&nfo")},
                 {buildBetygPage(), HämtaText(138)},    {buildLoanPage(), HämtaText(139)},
                 {buildDiversePage(), HämtaText(140)},  {buildSpecialPage(), HämtaText(214)},
                 {buildIMDbPage(), QStringLiteral("IMDb")}};
    int i = 0;
    for (const auto& p : pages) {
        p.page->setObjectName(QStringLiteral("fraTabStrip_%1").arg(i++));
        m_tabs->addTab(p.page, p.caption);
    }

    // Change handlers that are more than "the movie was edited".
    connect(txt(1), &QLineEdit::textChanged, this, &DetailPane::onTitleEdited);
    connect(txt(2), &QLineEdit::textChanged, this, [this](const QString& t) { updateLinkPicture(m_imgIMDb, t); });
    connect(txt(31), &QLineEdit::textChanged, this, [this](const QString& t) { updateLinkPicture(m_imgZEMAb, t); });
    connect(txt(2), &QLineEdit::editingFinished, this, &DetailPane::onIMDbLeft);
    connect(txt(31), &QLineEdit::editingFinished, this, &DetailPane::onZEMAbLeft);
    connect(txt(24), &QLineEdit::editingFinished, this, &DetailPane::onUPCLeft);
    connect(txt(6), &QLineEdit::editingFinished, this, [this] { onDateLeft(6); });
    connect(txt(7), &QLineEdit::editingFinished, this, [this] { onDateLeft(7); });
    connect(chk(3), &QCheckBox::clicked, this, [this] { onLentToggled(true); });
    connect(chk(6), &QCheckBox::clicked, this,
            [this] { onDontKnowToggled(m_betyg, chk(6), m_film->Betyg()); });
    connect(chk(7), &QCheckBox::clicked, this,
            [this] { onDontKnowToggled(m_kvalitet, chk(7), m_film->Kvalitet()); });
    connect(chk(8), &QCheckBox::clicked, this,
            [this] { onDontKnowToggled(m_ljudkvalitet, chk(8), m_film->LjudKvalitet()); });
    for (int n : {10, 11, 12})
        connect(chk(n), &QCheckBox::clicked, this, [this, n] { onReplacementClicked(n); });
    connect(chk(0), &QCheckBox::clicked, this, [this] { HandleRecordingSpeed(); });
    connect(m_recording, &QButtonGroup::idClicked, this, [this] { onRecordingChanged(); });
    connect(cbo(18), &QComboBox::activated, this, [this] { onMediaActivated(); });

    // The list dialogs behind the pane's buttons.
    const auto wire = [this](const QString& name, std::function<void()> run) {
        auto* b = findChild<QPushButton*>(name);
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [name, run] { runReported(QStringLiteral("frmMain_") + name + QStringLiteral("_Click"), run); });
    };
    wire(QStringLiteral("cmdActorAdd"), [this] { selectDialog(0, 1); });
    wire(QStringLiteral("cmdActorRemove"), [this] { selectDialog(0, 2); });
    wire(QStringLiteral("cmdAdd_17"), [this] { selectDialog(1, 1); });
    wire(QStringLiteral("cmdRemove_17"), [this] { selectDialog(1, 2); });
    wire(QStringLiteral("cmdAdd_20"), [this] { selectDialog(2, 1); });
    wire(QStringLiteral("cmdRemove_20"), [this] { selectDialog(2, 2); });
    wire(QStringLiteral("cmdGenres"), [this] { editGenres(); });
    wire(QStringLiteral("cmdActorRole"), [this] { editRole(); });
    findChild<QPushButton*>(QStringLiteral("cmdActorRole"))->setEnabled(false);
    connect(m_lvwActors, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        findChild<QPushButton*>(QStringLiteral("cmdActorRole"))->setEnabled(item != nullptr);
    });
}

void DetailPane::selectDialog(int variant, int typ) {
    const auto v = frmSelect::Variant(variant);
    QList<frmSelect::Entry> current;
    if (v == frmSelect::Variant::Cast) {
        for (const Actor& a : *m_actors)
            current.append({a.ActID, a.ActNamn});
    } else {
        const auto collect = [&](const auto& list) {
            for (const auto& r : list)
                current.append({r.ID, r.Namn});
        };
        if (v == frmSelect::Variant::Subtitles)
            collect(*m_subtitles);
        else
            collect(*m_spoken);
    }
    static const int emptyTexts[] = {220, 222, 221};
    if (typ == frmSelect::Remove && current.isEmpty()) {
        Prompter::current().message(HämtaText(emptyTexts[variant]));
        return;
    }
    frmSelect dialog(m_db, v, typ, current, m_changed, this);
    if (v == frmSelect::Variant::Cast) {
        QWidget* button = findChild<QPushButton*>(QStringLiteral("cmdActorAdd"));
        const QPoint at = button->mapToGlobal(QPoint(button->width() + 12, 0));
        // Beside the cast list, but whole on the screen.
        WindowFit::placeOnScreen(dialog, QPoint(at.x(), m_lvwActors->mapToGlobal(QPoint(0, 0)).y() - 9));
    }
    const int result = dialog.exec();
    if (dialog.lookupsEdited())
        lookupEdited(dialog.editorKind());
    if (result != QDialog::Accepted)
        return;
    const QList<frmSelect::Entry> chosen = dialog.chosen();
    bool changed = false;
    const auto has = [&](qint32 id) {
        for (const frmSelect::Entry& e : std::as_const(current))
            if (e.id == id)
                return true;
        return false;
    };
    for (int i = chosen.size() - 1; i >= 0; --i) {
        const frmSelect::Entry& e = chosen[i];
        const QString key = QString::number(e.id);
        if (typ == frmSelect::Add && !has(e.id)) {
            if (v == frmSelect::Variant::Cast)
                m_actors->Add(e.id, e.name, QString(), key);
            else if (v == frmSelect::Variant::Subtitles)
                m_subtitles->Add(e.id, e.name, false, key);
            else
                m_spoken->Add(e.id, e.name, false, key);
            changed = true;
        } else if (typ == frmSelect::Remove) {
            if (v == frmSelect::Variant::Cast)
                m_actors->Remove(key);
            else if (v == frmSelect::Variant::Subtitles)
                m_subtitles->Remove(key);
            else
                m_spoken->Remove(key);
            changed = true;
        }
    }
    if (v == frmSelect::Variant::Cast)
        showCast();
    else if (v == frmSelect::Variant::Subtitles)
        showSubtitles();
    else
        showSpokenLanguages();
    // Every list change is an edit of the movie, so Save follows it.
    if (changed)
        emit edited();
}

void DetailPane::editRole() {
    QTreeWidgetItem* row = m_lvwActors->currentItem();
    if (!row)
        return;
    const qint32 id = row->data(0, Qt::UserRole).toInt();
    frmEditRole dialog(txt(1)->text(), row->text(0), row->text(1), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (Actor& a : *m_actors) {
        if (a.ActID == id)
            a.RoleText = dialog.Role();
    }
    row->setText(1, dialog.Role());
    emit edited();
}

void DetailPane::editGenres() {
    frmGenre dialog(m_db, txt(1)->text(), m_film->GenreCollection(), this);
    dialog.move(window()->pos() + QPoint(130, 260));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Genres& genres = m_film->GenreCollection();
    genres.ClearCollection();
    for (const frmGenre::Entry& e : dialog.checked())
        genres.Add(e.id, e.name, QString::number(e.id));
    showGenres();
    if (!txt(1)->text().trimmed().isEmpty())
        emit edited();
}

QWidget* DetailPane::buildFilmPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout;
    g->setVerticalSpacing(3);
    int row = 0;
    const auto pair = [&](int r, int col, const QString& caption, QWidget* w, int span = 1) {
        g->addWidget(makeLabel(caption, w), r, col);
        g->addWidget(w, r, col + 1, 1, span);
    };
    pair(row++, 0, HämtaText(100), makeTxt(1, 100), 3);
    pair(row++, 0, HämtaText(103), makeTxt(8, 100), 3);
    pair(row, 0, QStringLiteral("Edition"), makeCbo(0, false));
    pair(row++, 2, QStringLiteral("Discs"), makeCbo(6, false));
    auto* media = makeCbo(18, false);
    auto* mediaFile = makeCbo(19, false);
    auto* mediaCodec = makeCbo(20, false);
    mediaFile->setToolTip(QStringLiteral("Media file type"));
    mediaCodec->setToolTip(QStringLiteral("Media codec"));
    pair(row, 0, HämtaText(118), media);
    auto* fileCodec = new QHBoxLayout;
    fileCodec->addWidget(mediaFile);
    fileCodec->addWidget(mediaCodec);
    g->addLayout(fileCodec, row++, 2, 1, 2);
    pair(row, 0, HämtaText(102), makeTxt(0, 10));
    g->addWidget(makeLabel(QStringLiteral("UPC code"), makeTxt(24, 15)), row, 2);
    // The examples show which digits of a barcode make the code; the link never takes the focus, so
    // Enter and Tab still go from box to box.
    auto* upcExamples = new QLabel(QStringLiteral("<a href=\"#\">Examples</a>"));
    upcExamples->setObjectName(QStringLiteral("lblUPCExamples"));
    upcExamples->setToolTip(QStringLiteral("UPC Code Examples"));
    upcExamples->setFocusPolicy(Qt::NoFocus);
    upcExamples->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(upcExamples, &QLabel::linkActivated, this, [this] {
        runReported(QStringLiteral("frmMain_lblUPCExamples_Click"), [&] { frmUPCExamples::showExamples(this); });
    });
    auto* upc = new QHBoxLayout;
    upc->addWidget(txt(24), 1);
    upc->addWidget(upcExamples);
    g->addLayout(upc, row++, 3);
    pair(row, 0, QStringLiteral("Year"), makeTxt(11, 4));
    pair(row++, 2, QStringLiteral("Runtime"), makeTxt(9, 10));
    pair(row, 0, QStringLiteral("Index"), makeTxt(4, 2));
    pair(row++, 2, HämtaText(313).isEmpty() ? QStringLiteral("Region") : HämtaText(313), makeCbo(9, false));
    pair(row, 0, HämtaText(114), makeCbo(5, true));
    auto* flags = new QHBoxLayout;
    flags->addWidget(makeChk(15, QStringLiteral("Online")));
    flags->addWidget(makeChk(16, QStringLiteral("New")));
    flags->addStretch();
    g->addLayout(flags, row++, 2, 1, 2);

    m_imgZEMAb = new QLabel;
    m_imgZEMAb->setObjectName(QStringLiteral("imgZEMAb"));
    m_imgIMDb = new QLabel;
    m_imgIMDb->setObjectName(QStringLiteral("imgIMDb"));
    auto* zemab = new QHBoxLayout;
    zemab->addWidget(makeTxt(31, 9));
    zemab->addWidget(m_imgZEMAb);
    auto* imdb = new QHBoxLayout;
    imdb->addWidget(makeTxt(2, 9));
    imdb->addWidget(m_imgIMDb);
    g->addWidget(makeLabel(QStringLiteral("ZEMAb ID"), txt(31)), row, 0);
    g->addLayout(zemab, row, 1);
    g->addWidget(makeLabel(QStringLiteral("IMDb ID"), txt(2)), row, 2);
    g->addLayout(imdb, row++, 3);
    pair(row++, 0, QStringLiteral("Tagline"), makeTxt(10, 250), 3);
    // The internal movie number: kept, never shown.
    auto* id = makeTxt(12, 10);
    id->setReadOnly(true);
    id->setVisible(false);
    m_labels.insert(id, nullptr);
    g->setRowStretch(row, 1);

    // Genres, credits and cast: shown here, edited in their dialogs.
    auto* lists = new QGridLayout;
    lists->setVerticalSpacing(2);
    m_lvwGenres = listView(QStringLiteral("lvwGenres"), {QStringLiteral("Genre")}, {2710});
    m_lvwGenres->setHeaderHidden(true);
    m_lvwGenres->setSelectionMode(QAbstractItemView::NoSelection);
    m_lvwCredits = listView(QStringLiteral("lvwCredits"), {QStringLiteral("Credits"), QStringLiteral("Comment")},
                            {2400, 2400});
    m_lvwActors = listView(QStringLiteral("lvwActors"), {QStringLiteral("Actor"), QStringLiteral("Role")},
                           {1950, 1950});
    // The genre and credits lists are narrower than their columns' old widths: the columns share the
    // list's width, so neither the second caption nor a sideways scroll bar gets in the way.
    // Their columns always fit, so a sideways scroll bar would only take a row's height.
    for (QTreeWidget* l : {m_lvwGenres, m_lvwCredits}) {
        l->header()->setSectionResizeMode(QHeaderView::Stretch);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    auto* genreHead = new QHBoxLayout;
    genreHead->addWidget(new QLabel(QStringLiteral("Genre")));
    genreHead->addStretch();
    genreHead->addWidget(disabledButton(QStringLiteral("cmdGenres"), QStringLiteral("Edit genres")));
    auto* creditHead = new QHBoxLayout;
    creditHead->addWidget(new QLabel(QStringLiteral("Credits")));
    creditHead->addStretch();
    creditHead->addWidget(disabledButton(QStringLiteral("cmdCredits"), QStringLiteral("Edit credits")));
    auto* castHead = new QHBoxLayout;
    castHead->addWidget(new QLabel(QStringLiteral("Cast")));
    castHead->addStretch();
    castHead->addWidget(disabledButton(QStringLiteral("cmdActorAdd"), QStringLiteral("+"), QStringLiteral("Add actor(s)")));
    castHead->addWidget(disabledButton(QStringLiteral("cmdActorRemove"), QStringLiteral("-"),
                                       QStringLiteral("Remove actor(s)")));
    castHead->addWidget(disabledButton(QStringLiteral("cmdActorRole"), QStringLiteral("R"), QStringLiteral("Edit role")));
    lists->addLayout(genreHead, 0, 0);
    lists->addWidget(m_lvwGenres, 1, 0);
    lists->addLayout(creditHead, 0, 1);
    lists->addWidget(m_lvwCredits, 1, 1);
    lists->addLayout(castHead, 2, 0, 1, 2);
    lists->addWidget(m_lvwActors, 3, 0, 1, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 2);

    auto* h = new QHBoxLayout(page);
    h->addLayout(g, 3);
    h->addLayout(lists, 2);
    return page;
}

QWidget* DetailPane::buildInfoPage() {
    auto* page = new QWidget;
    auto* left = new QGridLayout;
    left->setVerticalSpacing(3);
    int row = 0;
    const auto pair = [&](const QString& caption, QWidget* w) {
        left->addWidget(makeLabel(caption, w), row, 0);
        left->addWidget(w, row++, 1);
    };
    pair(HämtaText(210), makeCbo(10, true));
    pair(HämtaText(211), makeCbo(11, true));
    pair(HämtaText(128), makeCbo(7, true));
    pair(HämtaText(129), makeCbo(2, true));
    pair(HämtaText(130), makeCbo(1, false));
    // Wide enough for the longest built-in names ("Dolby Digital 5.1").
    for (int n : {10, 11, 7, 2, 1})
        cbo(n)->setMinimumContentsLength(15);
    m_customLabels[0] = makeLabel(QStringLiteral("Custom 1"), makeTxt(25, 50));
    left->addWidget(m_customLabels[0], row, 0);
    left->addWidget(txt(25), row++, 1);
    m_customLabels[1] = makeLabel(QStringLiteral("Custom 2"), makeTxt(26, 50));
    left->addWidget(m_customLabels[1], row, 0);
    left->addWidget(txt(26), row++, 1);
    left->setRowStretch(row, 1);

    auto* checks = new QVBoxLayout;
    checks->addWidget(makeChk(0, HämtaText(111)));
    checks->addWidget(makeChk(1, HämtaText(112)));
    checks->addWidget(makeChk(13, HämtaText(212)));
    checks->addWidget(makeChk(14, QStringLiteral("Digitally mastered")));
    auto* replace = new QGroupBox(HämtaText(120));
    replace->setObjectName(QStringLiteral("fraStd_replace"));
    auto* rl = new QVBoxLayout(replace);
    rl->addWidget(makeChk(10, HämtaText(116)));
    rl->addWidget(makeChk(11, HämtaText(133)));
    rl->addWidget(makeChk(12, HämtaText(134)));
    auto* note = new QLabel(HämtaText(135));
    note->setMaximumWidth(190);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    rl->addWidget(note);
    checks->addWidget(replace);
    checks->addStretch();

    auto* langs = new QHBoxLayout;
    const auto listBox = [&](int n, const QString& caption, const QString& add, const QString& remove) {
        auto* head = new QHBoxLayout;
        head->addWidget(makeLabel(caption, makeMemo(n, 100000, true)), 1);
        auto* plus = disabledButton(QStringLiteral("cmdAdd_%1").arg(n), QStringLiteral("+"), add);
        auto* minus = disabledButton(QStringLiteral("cmdRemove_%1").arg(n), QStringLiteral("-"), remove);
        for (QPushButton* b : {plus, minus}) {
            b->setFixedWidth(28);
            head->addWidget(b);
        }
        auto* column = new QVBoxLayout;
        column->addLayout(head);
        column->addWidget(memo(n), 1);
        langs->addLayout(column);
    };
    listBox(17, HämtaText(113), HämtaText(296), HämtaText(297));
    listBox(20, HämtaText(209), HämtaText(294), HämtaText(295));

    auto* format = new QGroupBox(QStringLiteral("Format"));
    auto* fl = new QVBoxLayout(format);
    fl->setAlignment(Qt::AlignTop);
    m_format = new QButtonGroup(this);
    const char* formats[] = {"PAL", "NTSC", "SECAM"};
    for (int i = 0; i < 3; ++i) {
        auto* b = radio(QStringLiteral("opbFormat_%1").arg(i), QString::fromLatin1(formats[i]));
        m_format->addButton(b, i);
        fl->addWidget(b);
    }
    auto* speed = new QGroupBox(HämtaText(127));
    auto* sl = new QVBoxLayout(speed);
    sl->setAlignment(Qt::AlignTop);
    m_speed = new QButtonGroup(this);
    const char* speeds[] = {"Standardplay", "Longplay"};
    for (int i = 0; i < 2; ++i) {
        auto* b = radio(QStringLiteral("opbInspelningsHastighet_%1").arg(i), QString::fromLatin1(speeds[i]));
        m_speed->addButton(b, i);
        sl->addWidget(b);
    }
    auto* recording = new QGroupBox(HämtaText(122));
    auto* recl = new QVBoxLayout(recording);
    m_recording = new QButtonGroup(this);
    const QString recs[] = {HämtaText(123), HämtaText(124), QStringLiteral("Commercial channel")};
    for (int i = 0; i < 3; ++i) {
        auto* b = radio(QStringLiteral("opbInspelning_%1").arg(i), recs[i]);
        m_recording->addButton(b, i);
        recl->addWidget(b);
    }
    recl->addWidget(makeChk(4, QStringLiteral("Commercial stop")));
    for (QButtonGroup* group : {m_format, m_speed, m_recording})
        connect(group, &QButtonGroup::idClicked, this, [this] { markEdited(); });

    // Format over recording speed: side by side, the three frames leave the format combos too little
    // width on a window of the smallest size.
    auto* formatAndSpeed = new QVBoxLayout;
    formatAndSpeed->addWidget(format);
    formatAndSpeed->addWidget(speed);
    recl->addStretch();
    auto* options = new QHBoxLayout;
    options->addLayout(formatAndSpeed);
    options->addWidget(recording, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(options);
    right->addLayout(langs, 1);

    auto* h = new QHBoxLayout(page);
    h->setSpacing(6);
    h->addLayout(left, 0);
    h->addLayout(checks, 0);
    h->addLayout(right, 1);
    return page;
}

QWidget* DetailPane::buildBetygPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(makeChk(2, QStringLiteral("Recommended")));
    top->addWidget(makeChk(5, HämtaText(141)));
    top->addStretch();
    v->addLayout(top);
    const struct {
        int text;
        const char* name;
        int dontKnow;
        QButtonGroup** group;
    } frames[] = {{142, "opbBetyg", 6, &m_betyg}, {143, "opbKvalitet", 7, &m_kvalitet},
                  {144, "opbLjudkvalitet", 8, &m_ljudkvalitet}};
    for (const auto& f : frames) {
        auto* box = new QGroupBox(HämtaText(f.text));
        *f.group = makeGradeGroup(QString::fromLatin1(f.name), box, makeChk(f.dontKnow, HämtaText(145)));
        v->addWidget(box);
    }
    v->addStretch();
    auto* comment = new QVBoxLayout;
    comment->addWidget(makeLabel(HämtaText(146), makeMemo(16, 1000, false)));
    comment->addWidget(memo(16));
    auto* h = new QHBoxLayout(page);
    h->addLayout(v, 1);
    h->addLayout(comment, 1);
    return page;
}

QWidget* DetailPane::buildLoanPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    g->addWidget(makeChk(3, HämtaText(147)), 0, 0, 1, 2);
    auto* borrower = makeCbo(4, true);
    g->addWidget(makeLabel(HämtaText(148), borrower), 1, 0);
    g->addWidget(borrower, 1, 1);
    auto* date = makeTxt(6, 10);
    g->addWidget(makeLabel(HämtaText(149), date), 2, 0);
    g->addWidget(date, 2, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
    return page;
}

QWidget* DetailPane::buildDiversePage() {
    auto* page = new QWidget;
    auto* storage = new QGroupBox(HämtaText(158));
    auto* sg = new QGridLayout(storage);
    const int boxes[] = {15, 13, 14};
    const int captions[] = {159, 160, 161};
    for (int i = 0; i < 3; ++i) {
        auto* e = makeTxt(boxes[i], 15);
        sg->addWidget(makeLabel(HämtaText(captions[i]), e), i, 0);
        sg->addWidget(e, i, 1);
    }
    auto* color = new QGroupBox(HämtaText(154));
    auto* cl = new QVBoxLayout(color);
    m_color = new QButtonGroup(this);
    const int colors[] = {154, 155, 162};
    for (int i = 0; i < 3; ++i) {
        auto* b = radio(QStringLiteral("opbFärg_%1").arg(i), HämtaText(colors[i]));
        m_color->addButton(b, i);
        cl->addWidget(b);
    }
    connect(m_color, &QButtonGroup::idClicked, this, [this] { markEdited(); });

    auto* purchase = new QGridLayout;
    purchase->addWidget(makeChk(9, HämtaText(166)), 0, 0, 1, 2);
    auto* price = makeTxt(5, 10);
    purchase->addWidget(makeLabel(HämtaText(163), price), 1, 0);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(price);
    auto* unit = new QLabel(HämtaText(164));
    unit->setObjectName(QStringLiteral("lblPriceUnit"));
    priceRow->addWidget(unit);
    purchase->addLayout(priceRow, 1, 1);
    auto* bought = makeTxt(7, 10);
    purchase->addWidget(makeLabel(HämtaText(165), bought), 2, 0);
    purchase->addWidget(bought, 2, 1);
    purchase->setRowStretch(3, 1);

    auto* custom = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* e = makeTxt(27 + i, 50);
        m_customLabels[size_t(2 + i)] = makeLabel(QStringLiteral("Custom %1").arg(3 + i), e);
        custom->addWidget(m_customLabels[size_t(2 + i)], i, 0);
        custom->addWidget(e, i, 1);
    }
    custom->setRowStretch(4, 1);

    auto* h = new QHBoxLayout(page);
    auto* first = new QVBoxLayout;
    first->addWidget(storage);
    first->addStretch();
    auto* second = new QVBoxLayout;
    second->addWidget(color);
    second->addStretch();
    h->addLayout(first, 2);
    h->addLayout(second, 1);
    h->addLayout(purchase, 2);
    h->addLayout(custom, 3);
    return page;
}

QWidget* DetailPane::buildSpecialPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(makeLabel(HämtaText(213), makeMemo(18, 1000, false)));
    v->addWidget(memo(18));
    return page;
}

QWidget* DetailPane::buildIMDbPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    m_imdbSearch = new QLineEdit;
    m_imdbSearch->setObjectName(QStringLiteral("txtIMDbTitle"));
    row->addWidget(new QLabel(HämtaText(100)));
    row->addWidget(m_imdbSearch, 1);
    row->addWidget(disabledButton(QStringLiteral("cmdIMDbSearch"), QStringLiteral("Search")));
    v->addLayout(row);
    auto* note = new QLabel(QStringLiteral("Browsing IMDb from this page is not available in this version."));
    note->setObjectName(QStringLiteral("lblIMDbUnavailable"));
    v->addWidget(note);
    v->addStretch();
    return page;
}

void DetailPane::setCustomCaptions(const std::array<QString, 6>& captions) {
    for (size_t i = 0; i < 6; ++i)
        m_customLabels[i]->setText(captions[i]);
}

// Combo boxes

void DetailPane::loadCombo(QComboBox* combo, const QueryResult& rows, int idColumn, int nameColumn,
                           bool blankFirst) {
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

void DetailPane::loadLookup(QComboBox* combo, const LookupTable& table, bool blankFirst) {
    const QueryResult rows = lookupReadAll(m_db, table);
    loadCombo(combo, rows, rows.columnIndex(table.id), rows.columnIndex(table.name), blankFirst);
}

void DetailPane::loadLookups() {
    loadLookup(cbo(2), LookupTables::Bandtyper);
    loadLookup(cbo(1), LookupTables::Bandlangder);
    loadLookup(cbo(4), LookupTables::Personer);
    loadLookup(cbo(10), LookupTables::Bildformat);
    loadLookup(cbo(11), LookupTables::Ljudformat);
    loadLookup(cbo(7), LookupTables::Dubbningar);
    loadLookup(cbo(5), LookupTables::Aldersgranser);
    loadLookup(cbo(9), LookupTables::Regioner, false);
    Editions editions(m_db);
    const QueryResult e = editions.GetEditions();
    loadCombo(cbo(0), e, e.columnIndex(QStringLiteral("editionID")), e.columnIndex(QStringLiteral("editionName")),
              true);
    Medium media(m_db);
    const QueryResult m = media.HämtaMediaTyp();
    loadCombo(cbo(18), m, 0, 1, true);
    loadMediaFil(false);
    loadMediaCodec(false);
    {
        const QSignalBlocker block(cbo(6));
        cbo(6)->clear();
        cbo(6)->addItem(QStringLiteral(" "), 0);
        for (int i = 1; i <= 9; ++i)
            cbo(6)->addItem(QString::number(i), i);
    }
    rememberShown();
}

void DetailPane::loadMediaFil(bool load) {
    if (!load) {
        cbo(19)->clear();
        return;
    }
    Medium media(m_db);
    loadCombo(cbo(19), media.HämtaMediaFil(), 0, 1, true);
}

void DetailPane::loadMediaCodec(bool load) {
    if (!load) {
        cbo(20)->clear();
        return;
    }
    Medium media(m_db);
    loadCombo(cbo(20), media.HämtaMediaCodec(), 0, 1, true);
}

void DetailPane::selectById(QComboBox* combo, qint32 id, bool firstWhenMissing) {
    const int i = combo->findData(id);
    combo->setCurrentIndex(i >= 0 ? i : (firstWhenMissing && combo->count() ? 0 : -1));
}

qint32 DetailPane::chosenId(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void DetailPane::rememberShown() {
    for (QComboBox* c : std::as_const(m_cbo)) {
        c->setProperty("shownIndex", c->currentIndex());
        c->setProperty("touched", false);
    }
}

qint32 DetailPane::searchId(const QComboBox* combo) {
    if (!combo->property("touched").toBool())
        return 0;
    if (combo->isEditable()) {
        const QString typed = combo->currentText().trimmed();
        if (typed.isEmpty())
            return 0;
        const int i = combo->findText(typed, Qt::MatchFixedString);
        return i >= 0 ? combo->itemData(i).toInt() : 0;
    }
    return chosenId(combo);
}

SökVärden DetailPane::searchValues() const {
    SökVärden v;
    v.FilmNamn = txt(1)->text();
    v.BandNr = txt(0)->text();
    v.OriginalTitel = txt(8)->text();
    v.ProduktionsÅr = txt(11)->text();
    v.FilmLängd = txt(9)->text();
    v.InköpsPris = txt(5)->text();
    v.Rum = txt(15)->text();
    v.Plats = txt(13)->text();
    v.Hylla = txt(14)->text();
    v.ÅldersgränsID = searchId(cbo(5));
    v.DubbadID = searchId(cbo(7));
    v.BandTypID = searchId(cbo(2));
    v.BandLängdID = searchId(cbo(1));
    v.PersonID = searchId(cbo(4));
    v.RegionID = searchId(cbo(9));
    v.BildformatID = searchId(cbo(10));
    v.LjudformatID = searchId(cbo(11));
    v.MediaFilID = searchId(cbo(19));
    v.MediaCodecID = searchId(cbo(20));
    v.MediaTypID = searchId(cbo(18));
    return v;
}

// An editable lookup combo: the entry whose text was typed, or a new lookup row of that name.
qint32 DetailPane::lookupIdFor(QComboBox* combo, const LookupTable& table) {
    const QString typed = combo->currentText().trimmed();
    if (typed.isEmpty()) {
        combo->setCurrentIndex(0);
        combo->setEditText(QString());
        return 0;
    }
    int i = combo->findText(typed, Qt::MatchExactly);
    if (i >= 0) {
        combo->setCurrentIndex(i);
        return combo->itemData(i).toInt();
    }
    struct Row : LookupRecord {
        Row(Database& db, const LookupTable& t) : LookupRecord(db, t) {}
    } record(m_db, table);
    if (!record.Finns(typed)) {
        record.Ny = true;
        record.NyttNamn = typed;
        record.GetNextAvailableNumber();
        record.Save();
        record.Finns(typed);
        std::optional<QScopedValueRollback<bool>> quiet(std::in_place, m_aktivera, false);
        loadLookup(combo, table);
        quiet.reset();
        emit lookupsChanged();
    }
    selectById(combo, record.ID);
    return record.ID;
}

// Showing and clearing

bool DetailPane::loadFilm(qint32 filmNr) {
    auto film = std::make_unique<Film>(m_db);
    if (!film->Finns(filmNr))
        return false;
    m_film = std::move(film);
    return true;
}

QString DetailPane::text(int n) const {
    if (QLineEdit* e = txt(n))
        return e->text();
    if (QPlainTextEdit* m = memo(n))
        return m->toPlainText();
    return {};
}

void DetailPane::setGrade(QButtonGroup* group, QCheckBox* dontKnow, qint32 value, bool dontKnowChecked) {
    dontKnow->setChecked(dontKnowChecked);
    clearGroup(group);
    for (QAbstractButton* b : group->buttons())
        b->setEnabled(!dontKnowChecked);
    if (value > 0 && group->button(value))
        group->button(value)->setChecked(true);
}

void DetailPane::clearGroup(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void DetailPane::VisaFilm() {
    const QScopedValueRollback<bool> quiet(m_aktivera, false);
    Film& f = *m_film;
    txt(12)->setText(QString::number(f.FilmNr()));
    txt(1)->setText(f.FilmNamn());
    txt(24)->setText(f.UPC());
    const QString custom[] = {f.Custom1(), f.Custom2(), f.Custom3(), f.Custom4(), f.Custom5(), f.Custom6()};
    const int customBoxes[] = {25, 26, 27, 28, 29, 30};
    for (int i = 0; i < 6; ++i)
        txt(customBoxes[i])->setText(custom[i]);
    txt(0)->setText(f.BandNr() == u"0" ? QString() : f.BandNr());

    setGrade(m_betyg, chk(6), f.Betyg(), f.VetEjBetyg());
    setGrade(m_kvalitet, chk(7), f.Kvalitet(), f.VetEjKvalitet());
    setGrade(m_ljudkvalitet, chk(8), f.LjudKvalitet(), f.VetEjLjudKvalitet());

    txt(9)->setText(f.FilmLängd());
    selectById(cbo(1), f.BandLängdID());
    selectById(cbo(2), f.BandTypID());
    selectById(cbo(18), f.MediaTypID());
    const QString media = mediaTypeName();
    loadMediaFil(MediaRules::hasFileType(media));
    loadMediaCodec(MediaRules::hasCodec(media));
    if (cbo(19)->count())
        selectById(cbo(19), f.MediaFilID());
    if (cbo(20)->count())
        selectById(cbo(20), f.MediaCodecID());
    selectById(cbo(4), f.PersonID());
    selectById(cbo(9), f.RegionID(), false);
    selectById(cbo(10), f.BildformatID());
    selectById(cbo(11), f.LjudformatID());
    selectById(cbo(5), f.ÅldersgränsID());
    selectById(cbo(7), f.DubbadID());
    chk(13)->setChecked(f.EnhancedForWidescreenTVs());
    chk(14)->setChecked(f.DigitallyMastered());
    chk(3)->setChecked(f.Utlånad());
    chk(1)->setChecked(f.Oklippt());
    chk(0)->setChecked(f.Original());
    chk(2)->setChecked(f.Recommended());
    chk(5)->setChecked(f.SettFilmen());
    const QString rec = f.Inspelning();
    m_recording->button(rec == u"K" ? 0 : rec == u"T" ? 1 : 2)->setChecked(true);
    chk(4)->setChecked(f.PausVidReklam());
    onRecordingChanged();
    txt(4)->setText(f.Ordning() == 0 ? QString() : QString::number(f.Ordning()));
    txt(11)->setText(f.ProduktionsÅr());
    txt(8)->setText(f.OriginalTitel());
    txt(10)->setText(f.Tagline());
    const QString format = f.Format();
    m_format->button(format == u"P" ? 0 : format == u"S" ? 2 : 1)->setChecked(true);
    txt(6)->setText(f.UtlåningsDatum());
    const QString color = f.Färg();
    m_color->button(color == u"F" ? 0 : color == u"S" ? 1 : 2)->setChecked(true);
    txt(5)->setText(f.InköpsPris());
    txt(7)->setText(f.InförskDatum());
    chk(9)->setChecked(f.Gåva());
    txt(15)->setText(f.Rum());
    txt(13)->setText(f.Plats());
    txt(14)->setText(f.Hylla());
    chk(10)->setChecked(f.ÖverspKlar());
    chk(11)->setChecked(f.ÖverspEv());
    chk(12)->setChecked(f.ÖverspIgen());
    memo(16)->setPlainText(f.Kommentar());
    memo(18)->setPlainText(f.SpecialFeatures());

    HandleRecordingSpeed();
    txt(2)->setText(f.IMDbID());
    txt(31)->setText(f.ZEMAbID());
    chk(15)->setChecked(f.Online());
    chk(16)->setChecked(f.NewFlag());
    if (cbo(0)->count())
        selectById(cbo(0), f.EditionID());
    if (cbo(6)->count())
        selectById(cbo(6), f.Discs());
    onLentToggled(false);
    applyMediaEnabling();
    showChildLists();
    m_originalOnTitleFocus = f.OriginalTitel().trimmed();
    rememberShown();
}

void DetailPane::showChildLists() {
    Filmer lists(m_db);
    const qint32 nr = m_film->FilmNr();

    m_actors = std::make_unique<Actors>(m_db);
    const QueryResult cast = lists.HämtaSkådespelare(nr);
    for (int r = 0; r < cast.rowCount(); ++r) {
        if (cast.text(1, r).isEmpty())
            continue;
        const qint32 id = qint32(cast.number(0, r));
        if (holds(*m_actors, id))
            continue;
        m_actors->Add(id, cast.text(1, r), cast.text(2, r), QString::number(id));
    }

    m_credits = std::make_unique<Credits>(m_db);
    const QueryResult credits = lists.GetCredits(nr);
    for (int r = 0; r < credits.rowCount(); ++r)
        m_credits->Add(qint32(credits.number(0, r)), qint32(credits.number(1, r)), qint32(credits.number(2, r)),
                       qint32(credits.number(3, r)), credits.text(4, r), credits.text(5, r), credits.text(6, r),
                       credits.text(7, r), credits.text(8, r));

    m_subtitles = std::make_unique<Undertexter>(m_db);
    const QueryResult subs = lists.HämtaUndertexterna(nr);
    for (int r = 0; r < subs.rowCount(); ++r) {
        if (subs.text(1, r).isEmpty())
            continue;
        const qint32 id = qint32(subs.number(0, r));
        if (holds(*m_subtitles, id))
            continue;
        m_subtitles->Add(id, subs.text(1, r), false, QString::number(id));
    }

    m_spoken = std::make_unique<SpokenLanguages>(m_db);
    const QueryResult spoken = lists.HämtaSpokenLanguages(nr);
    for (int r = 0; r < spoken.rowCount(); ++r) {
        if (spoken.text(1, r).isEmpty())
            continue;
        const qint32 id = qint32(spoken.number(0, r));
        if (holds(*m_spoken, id))
            continue;
        m_spoken->Add(id, spoken.text(1, r), false, QString::number(id));
    }
    showCast();
    showCredits();
    showSubtitles();
    showSpokenLanguages();
    showGenres();
}

void DetailPane::showCast() {
    m_lvwActors->clear();
    for (const Actor& a : *m_actors) {
        auto* item = new QTreeWidgetItem(m_lvwActors, {a.ActNamn, a.RoleText});
        item->setData(0, Qt::UserRole, a.ActID);
    }
}

void DetailPane::showCredits() {
    m_lvwCredits->clear();
    for (const Credit& c : *m_credits) {
        auto* item = new QTreeWidgetItem(m_lvwCredits,
                                         {c.CreditTypeName + QStringLiteral(" ") + c.CreditedPeopleName, c.Comment});
        item->setData(0, Qt::UserRole, c.ID);
    }
}

void DetailPane::lookupEdited(int kind) {
    const QScopedValueRollback<bool> quiet(m_aktivera, false);
    const struct {
        int kind, combo;
        const LookupTable* table;
    } combos[] = {{1, 4, &LookupTables::Personer},      {3, 2, &LookupTables::Bandtyper},
                  {4, 1, &LookupTables::Bandlangder},   {6, 5, &LookupTables::Aldersgranser},
                  {7, 7, &LookupTables::Dubbningar},    {10, 9, &LookupTables::Regioner},
                  {11, 10, &LookupTables::Bildformat},  {12, 11, &LookupTables::Ljudformat}};
    for (const auto& c : combos) {
        if (c.kind != kind)
            continue;
        QComboBox* combo = cbo(c.combo);
        const QString shown = combo->currentText();
        const bool atShown = combo->currentIndex() == combo->property("shownIndex").toInt();
        loadLookup(combo, *c.table, c.combo != 9);
        if (!shown.trimmed().isEmpty()) {
            const int i = combo->findText(shown, Qt::MatchExactly);
            combo->setCurrentIndex(i >= 0 ? i : (combo->count() ? 0 : -1));
        } else if (c.combo == 9) {
            combo->setCurrentIndex(-1);
        }
        if (atShown)
            combo->setProperty("shownIndex", combo->currentIndex());
    }
    if (kind == 8) {
        for (int i = m_actors->Count() - 1; i >= 0; --i) {
            Actor& a = m_actors->Item(i);
            Actor stored(m_db);
            if (stored.FinnsID(a.ActID))
                a.ActNamn = a.ActNyttNamn = stored.ActNamn;
            else
                m_actors->Remove(i);
        }
        showCast();
    } else if (kind == 2 || kind == 7) {
        const auto refresh = [&](auto& list, auto stored) {
            for (int i = list.Count() - 1; i >= 0; --i) {
                auto& r = list.Item(i);
                if (stored.FinnsID(r.ID))
                    r.Namn = r.NyttNamn = stored.Namn;
                else
                    list.Remove(i);
            }
        };
        if (kind == 2) {
            refresh(*m_subtitles, Undertext(m_db));
            showSubtitles();
        } else {
            refresh(*m_spoken, Dubbning(m_db));
            showSpokenLanguages();
        }
    } else if (kind == 13) {
        m_credits->RefreshCollection();
        showCredits();
    }
}

void DetailPane::setCredits(std::unique_ptr<Credits> credits) {
    m_credits = std::move(credits);
    showCredits();
}

void DetailPane::showSubtitles() {
    QStringList names;
    for (const Undertext& u : *m_subtitles)
        names << u.Namn;
    memo(17)->setPlainText(names.join(u'\n'));
}

void DetailPane::showSpokenLanguages() {
    QStringList names;
    for (const SpokenLanguage& l : *m_spoken)
        names << l.Namn;
    memo(20)->setPlainText(names.join(u'\n'));
}

void DetailPane::showGenres() {
    m_lvwGenres->clear();
    QStringList genres;
    for (const Genre& g : m_film->GenreCollection()) {
        auto* item = new QTreeWidgetItem(m_lvwGenres, {g.Name});
        item->setData(0, Qt::UserRole, g.ID);
        genres << g.Name;
    }
    m_film->setGenreText(genres.join(QStringLiteral(", ")));
}

void DetailPane::RensaForm() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_film = std::make_unique<Film>(m_db);
    m_film->setNy(true);
    std::optional<QScopedValueRollback<bool>> quiet(std::in_place, m_aktivera, false);
    for (QLineEdit* e : std::as_const(m_txt))
        e->clear();
    for (QPlainTextEdit* m : std::as_const(m_memo))
        m->clear();
    m_imdbSearch->clear();
    for (QComboBox* c : std::as_const(m_cbo)) {
        if (c->count() && !c->itemText(0).isEmpty())
            c->setCurrentIndex(0);
        else
            c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(c->currentIndex() >= 0 && c->currentText().trimmed().isEmpty() ? QString()
                                                                                         : c->currentText());
    }
    // The region list has no blank entry; its first row is a real region.
    cbo(9)->setCurrentIndex(-1);
    for (QCheckBox* c : std::as_const(m_chk))
        c->setChecked(false);
    for (QButtonGroup* g : {m_format, m_speed, m_recording, m_color, m_betyg, m_kvalitet, m_ljudkvalitet})
        clearGroup(g);
    m_lvwActors->clear();
    m_lvwCredits->clear();
    m_lvwGenres->clear();
    m_lastFocusedTextBox = -1;
    m_actors = std::make_unique<Actors>(m_db);
    m_credits = std::make_unique<Credits>(m_db);
    m_subtitles = std::make_unique<Undertexter>(m_db);
    m_spoken = std::make_unique<SpokenLanguages>(m_db);
    loadMediaFil(false);
    loadMediaCodec(false);
    SättDefaultVärden();
    onLentToggled(false);
    onRecordingChanged();
    applyMediaEnabling();
    m_originalOnTitleFocus.clear();
    rememberShown();
    quiet.reset();
    showTab(TabFilm);
}

void DetailPane::SättDefaultVärden() {
    if (m_db.isOpen())
        txt(12)->setText(QString::number(m_film->CalculateNextAvailableMovieNr()));
    const QString format = setting("FormatPAL", "P");
    m_format->button(format == u"N" ? 1 : format == u"S" ? 2 : 0)->setChecked(true);
    setGrade(m_betyg, chk(6), 0, true);
    setGrade(m_kvalitet, chk(7), 0, true);
    setGrade(m_ljudkvalitet, chk(8), 0, true);
    m_color->button(0)->setChecked(true);
    chk(0)->setChecked(true);
    HandleRecordingSpeed();
    const auto selectText = [](QComboBox* c, const QString& text) {
        if (text.isEmpty())
            return;
        for (int i = 1; i < c->count(); ++i) {
            if (c->itemText(i) == text) {
                c->setCurrentIndex(i);
                return;
            }
        }
    };
    selectText(cbo(18), setting("DefaultMedia", ""));
    selectText(cbo(10), setting("DefaultPictureFormat", ""));
    chk(15)->setChecked(true);
    chk(16)->setChecked(false);
}

// Copying back

void DetailPane::OverforInfoTillObjektet() {
    const QScopedValueRollback<bool> quiet(m_aktivera, false);
    Film& f = *m_film;
    f.setFilmNr(txt(12)->text().toInt());
    f.setFilmNamn(txt(1)->text());
    const QString nr = txt(0)->text().trimmed();
    f.setBandNr(nr.isEmpty() ? QStringLiteral("0") : nr);
    f.setUPC(txt(24)->text());
    f.setProduktionsÅr(txt(11)->text());
    f.setFilmLängd(txt(9)->text());
    const QString index = txt(4)->text().trimmed();
    f.setOrdning(index.isEmpty() ? 0 : index.toInt());
    f.setOriginalTitel(txt(8)->text());
    f.setTagline(txt(10)->text());
    f.setZEMAbID(txt(31)->text());
    f.setIMDbID(txt(2)->text());
    f.setOnline(chk(15)->isChecked());
    f.setNewFlag(chk(16)->isChecked());
    f.setEditionID(chosenId(cbo(0)));
    f.setEditionName(f.EditionID() ? cbo(0)->currentText() : QString());
    f.setDiscs(chosenId(cbo(6)));
    f.setMediaTypID(chosenId(cbo(18)));
    if (cbo(19)->currentIndex() >= 0)
        f.setMediaFilID(chosenId(cbo(19)));
    if (cbo(20)->currentIndex() >= 0)
        f.setMediaCodecID(chosenId(cbo(20)));
    f.setRegionID(chosenId(cbo(9)));
    f.setBandLängdID(chosenId(cbo(1)));
    f.setBandTypID(lookupIdFor(cbo(2), LookupTables::Bandtyper));
    f.setPersonID(lookupIdFor(cbo(4), LookupTables::Personer));
    f.setBildformatID(lookupIdFor(cbo(10), LookupTables::Bildformat));
    f.setLjudformatID(lookupIdFor(cbo(11), LookupTables::Ljudformat));
    f.setÅldersgränsID(lookupIdFor(cbo(5), LookupTables::Aldersgranser));
    f.setDubbadID(lookupIdFor(cbo(7), LookupTables::Dubbningar));
    f.setCustom1(txt(25)->text());
    f.setCustom2(txt(26)->text());
    f.setCustom3(txt(27)->text());
    f.setCustom4(txt(28)->text());
    f.setCustom5(txt(29)->text());
    f.setCustom6(txt(30)->text());
    f.setOriginal(chk(0)->isChecked());
    f.setOklippt(chk(1)->isChecked());
    f.setEnhancedForWidescreenTVs(chk(13)->isChecked());
    f.setDigitallyMastered(chk(14)->isChecked());
    f.setÖverspKlar(chk(10)->isChecked());
    f.setÖverspEv(chk(11)->isChecked());
    f.setÖverspIgen(chk(12)->isChecked());
    static const char* const formats[] = {"P", "N", "S"};
    f.setFormat(m_format->checkedId() >= 0 ? QString::fromLatin1(formats[m_format->checkedId()]) : QString());
    if (m_speed->buttons().first()->isEnabled())
        f.setShortPlay(m_speed->checkedId() == 0);
    static const char* const recordings[] = {"K", "T", "R"};
    f.setInspelning(m_recording->checkedId() >= 0 ? QString::fromLatin1(recordings[m_recording->checkedId()])
                                                  : QString());
    f.setPausVidReklam(chk(4)->isChecked());
    f.setRecommended(chk(2)->isChecked());
    f.setSettFilmen(chk(5)->isChecked());
    f.setBetyg(std::max(0, m_betyg->checkedId()));
    f.setVetEjBetyg(chk(6)->isChecked());
    f.setKvalitet(std::max(0, m_kvalitet->checkedId()));
    f.setVetEjKvalitet(chk(7)->isChecked());
    f.setLjudKvalitet(std::max(0, m_ljudkvalitet->checkedId()));
    f.setVetEjLjudKvalitet(chk(8)->isChecked());
    f.setKommentar(memo(16)->toPlainText());
    f.setUtlånad(chk(3)->isChecked());
    f.setUtlåningsDatum(txt(6)->text());
    f.setRum(txt(15)->text());
    f.setPlats(txt(13)->text());
    f.setHylla(txt(14)->text());
    static const char* const colors[] = {"F", "S", "E"};
    f.setFärg(m_color->checkedId() >= 0 ? QString::fromLatin1(colors[m_color->checkedId()]) : QString());
    f.setGåva(chk(9)->isChecked());
    f.setInköpsPris(txt(5)->text());
    f.setInförskDatum(txt(7)->text());
    f.setSpecialFeatures(memo(18)->toPlainText());
    OverforInfoTillObjektet_ForUtskrift();
}

void DetailPane::OverforInfoTillObjektet_ForUtskrift() {
    QStringList cast;
    for (const Actor& a : *m_actors)
        cast << a.ActNamn;
    m_film->setSkådespelare(cast.join(QStringLiteral(", ")));
    const auto byType = [this](qint32 type) {
        QStringList names;
        for (const Credit& c : *m_credits) {
            if (c.CreditTypeID == type)
                names << c.CreditedPeopleName;
        }
        return names.join(QStringLiteral(", "));
    };
    m_film->setRegissör(byType(1));
    m_film->setProducent(byType(2));
    m_film->setCret3(byType(3));
    m_film->setCret10(byType(10));
}

bool DetailPane::KollaFält() {
    txt(0)->setText(txt(0)->text().trimmed());
    if (setting("RequireTapeNr", "0") == u"1" && txt(0)->text().isEmpty()) {
        Prompter::current().message(HämtaText(185));
        showTab(TabFilm);
        txt(0)->setFocus();
        return false;
    }
    txt(4)->setText(txt(4)->text().trimmed());
    bool numeric = true;
    if (!txt(4)->text().isEmpty())
        txt(4)->text().toInt(&numeric);
    if (!numeric) {
        Prompter::current().message(QStringLiteral("Index must be numeric"));
        showTab(TabFilm);
        txt(4)->setFocus();
        return false;
    }
    return true;
}

// Names for the list row

QString DetailPane::borrowerName() const { return cbo(4)->currentText().trimmed(); }
QString DetailPane::regionName() const { return cbo(9)->currentIndex() >= 0 ? cbo(9)->currentText() : QString(); }
QString DetailPane::mediaTypeName() const { return cbo(18)->currentText().trimmed(); }
QString DetailPane::mediaFileName() const { return cbo(19)->currentText().trimmed(); }
QString DetailPane::mediaCodecName() const { return cbo(20)->currentText().trimmed(); }

// Tabs

void DetailPane::showTab(int i, bool focusField) {
    m_tabs->setCurrentIndex(i);
    if (!focusField)
        return;
    QWidget* first = nullptr;
    switch (i) {
    case TabFilm:
        first = txt(1);
        break;
    case TabInfo:
        first = m_recording->button(0);
        break;
    case TabBetyg:
        first = chk(2);
        break;
    case TabLoan:
        first = chk(3);
        break;
    case TabDiverse:
        first = txt(15);
        break;
    case TabSpecial:
        first = memo(18);
        break;
    default:
        break;
    }
    if (first && first->isEnabled())
        first->setFocus();
}

void DetailPane::focusTitle() {
    showTab(TabFilm);
    txt(1)->setFocus();
}

// Edit tracking and field behaviours

void DetailPane::markEdited() {
    if (m_aktivera && !txt(1)->text().trimmed().isEmpty())
        emit edited();
}

bool DetailPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (const QVariant n = watched->property("txtIndex"); n.isValid())
            m_lastFocusedTextBox = n.toInt();
    }
    if (watched == txt(1) && event->type() == QEvent::FocusIn)
        m_originalOnTitleFocus = txt(8)->text().trimmed();
    return QWidget::eventFilter(watched, event);
}

void DetailPane::onTitleEdited(const QString& text) {
    emit titleChanged(text);
    m_imdbSearch->setText(text);
    if (m_aktivera && m_originalOnTitleFocus.isEmpty() && setting("OrgtitelFranFilmnamn", "1") != u"0")
        txt(8)->setText(text);
}

void DetailPane::updateLinkPicture(QLabel* picture, const QString& text) {
    const bool active = text.size() == 7 && allDigits(text);
    picture->setProperty("active", active);
    picture->setPixmap(Icons::linkIcon(active).pixmap(16, 16));
}

void DetailPane::onIMDbLeft() {
    QString t = txt(2)->text();
    if (t.contains(QStringLiteral("tt")))
        txt(2)->setText(t.remove(QStringLiteral("tt")));
}

void DetailPane::onZEMAbLeft() {
    const QString t = txt(31)->text();
    if (t.isEmpty()) {
        updateLinkPicture(m_imgZEMAb, t);
        return;
    }
    if (allDigits(t) && t.size() < 7) {
        txt(31)->setText(t.rightJustified(7, u'0'));
    } else if (allDigits(t) && t.size() >= 8) {
        Prompter::current().message(QStringLiteral("ZEMAb ID must not exceed 7 digits"));
    } else if (!allDigits(t)) {
        Prompter::current().message(QStringLiteral("ZEMAb ID must be either blank or a 7 digit value"));
        updateLinkPicture(m_imgZEMAb, QString());
    }
}

void DetailPane::onUPCLeft() {
    QString t = txt(24)->text();
    t.remove(u'-').remove(u' ');
    t = t.trimmed();
    if (t != txt(24)->text())
        txt(24)->setText(t);
    if (!t.isEmpty() && !allDigits(t))
        Prompter::current().message(QStringLiteral("UPC-code must be a numeric value"));
}

QString DetailPane::tidyDate(const QString& input) {
    if (input.isEmpty() ||
        !std::all_of(input.begin(), input.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; }))
        return input;
    QString out;
    if (input.size() == 6 && allDigits(input)) {
        const int yy = input.left(2).toInt();
        const QString century = yy > 80 ? QStringLiteral("19") : QStringLiteral("20");
        out = century + input.left(2) + u'-' + input.mid(2, 2) + u'-' + input.mid(4, 2);
    } else if (input.size() == 8 && input.at(2) == u'-' && input.at(5) == u'-' && allDigits(input.left(2)) &&
               allDigits(input.mid(3, 2)) && allDigits(input.mid(6, 2))) {
        const int yy = input.left(2).toInt();
        out = (yy <= 80 ? QStringLiteral("20") : QStringLiteral("19")) + input;
    } else if (input.size() == 8 && allDigits(input)) {
        out = input.left(4) + u'-' + input.mid(4, 2) + u'-' + input.mid(6, 2);
    } else {
        return input;
    }
    return QDate::fromString(out, QStringLiteral("yyyy-MM-dd")).isValid() ? out : input;
}

void DetailPane::onDateLeft(int n) {
    const QString tidied = tidyDate(txt(n)->text());
    if (tidied != txt(n)->text())
        txt(n)->setText(tidied);
}

void DetailPane::onLentToggled(bool userAction) {
    const bool lent = chk(3)->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(cbo(4)), static_cast<QWidget*>(txt(6))}) {
        w->setEnabled(lent);
        if (QLabel* l = m_labels.value(w))
            l->setEnabled(lent);
    }
    if (!userAction)
        return;
    if (!lent) {
        cbo(4)->setCurrentIndex(0);
        cbo(4)->setEditText(QString());
        txt(6)->clear();
    } else if (m_film->PersonID() != 0) {
        const QScopedValueRollback<bool> quiet(m_aktivera, false);
        selectById(cbo(4), m_film->PersonID());
        txt(6)->setText(m_film->UtlåningsDatum());
    }
}

void DetailPane::onDontKnowToggled(QButtonGroup* group, QCheckBox* box, qint32 recordValue) {
    const bool dontKnow = box->isChecked();
    clearGroup(group);
    for (QAbstractButton* b : group->buttons())
        b->setEnabled(!dontKnow);
    if (dontKnow)
        return;
    const qint32 value = recordValue != 0 ? recordValue : (m_aktivera ? m_defaultGrade : 0);
    if (value > 0 && group->button(value))
        group->button(value)->setChecked(true);
}

void DetailPane::onReplacementClicked(int n) {
    if (!chk(n)->isChecked())
        return;
    for (int other : {10, 11, 12}) {
        if (other != n)
            chk(other)->setChecked(false);
    }
}

void DetailPane::onRecordingChanged() {
    const bool commercial = m_recording->checkedId() == 2;
    chk(4)->setEnabled(commercial);
}

void DetailPane::HandleRecordingSpeed() {
    const bool vhs = mediaTypeName() == MediaRules::VHS && !chk(0)->isChecked();
    clearGroup(m_speed);
    for (QAbstractButton* b : m_speed->buttons())
        b->setEnabled(vhs);
    if (vhs)
        m_speed->button(m_film->Ny() || m_film->ShortPlay() ? 0 : 1)->setChecked(true);
}

void DetailPane::applyMediaEnabling() {
    const QString media = mediaTypeName();
    const bool region = MediaRules::hasRegion(media);
    cbo(9)->setEnabled(region);
    if (QLabel* l = m_labels.value(cbo(9)))
        l->setEnabled(region);
    const bool tape = media == MediaRules::VHS || MediaRules::keepsTapeFields(media) || media.isEmpty();
    for (int n : {1, 2}) {
        cbo(n)->setEnabled(tape);
        if (QLabel* l = m_labels.value(cbo(n)))
            l->setEnabled(tape);
    }
}

void DetailPane::onMediaActivated() {
    const QString media = mediaTypeName();
    const QScopedValueRollback<bool> quiet(m_aktivera, false);
    if (media == MediaRules::VHS) {
        HandleRecordingSpeed();
        selectById(cbo(1), m_film->BandLängdID());
        selectById(cbo(2), m_film->BandTypID());
    } else if (!MediaRules::keepsTapeFields(media)) {
        HandleRecordingSpeed();
        cbo(1)->setCurrentIndex(0);
        cbo(2)->setCurrentIndex(0);
        cbo(2)->setEditText(QString());
    }
    loadMediaFil(MediaRules::hasFileType(media));
    loadMediaCodec(MediaRules::hasCodec(media));
    applyMediaEnabling();
}
