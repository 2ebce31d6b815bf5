/*
 * Builds the first detail page: a grid of captioned title, media, number, link and tagline fields
 * takes three parts of the width, and the genre, credits and cast lists with their buttons take
 * two. Each field control is made through the shared PaneControls with the number that matches its
 * txtStd_, cboStd_ or chkStd_ name in the header, then kept in a public member that other code
 * fills and reads. connectBehaviours then wires the id and UPC boxes: typing refreshes the link
 * pictures, leaving a box tidies its text and reports bad input through the Prompter, and a click
 * on the active IMDb picture opens its title page. loadMediaLists refills the file-type and codec
 * combos for the chosen media.
 */
#include "mainwindow/detail/FilmPage.h"

#include "TextIds.h"
#include "mainwindow/IMDbSearch.h"
#include "mainwindow/Icons.h"
#include "mainwindow/MediaRules.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/detail/PaneControls.h"
#include "mainwindow/frmUPCExamples.h"
#include "model/Media.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace kestrova {

using namespace PaneWidgets;

// The fields get three stretch parts and the lists two. connectBehaviours must run after both
// builds, because the boxes, pictures, cast list and role button it connects are still null until
// then.
FilmPage::FilmPage(PaneControls& controls) {
    auto* h = new QHBoxLayout(this);
    h->addLayout(buildFields(controls), 3);
    h->addLayout(buildLists(), 2);
    connectBehaviours();
}

QLayout* FilmPage::buildFields(PaneControls& c) {
    auto* g = new QGridLayout;
    g->setVerticalSpacing(3);
    int row = 0;
    // Puts the caption at column col and its control at col + 1, spanning span columns. The grid
    // has four columns, so a span of 3 fills a row; a call at column 0 that does not advance row
    // leaves the row open for a second pair at column 2.
    const auto pair = [&](int r, int col, const QString& caption, QWidget* w, int span = 1) {
        g->addWidget(c.makeLabel(caption, w), r, col);
        g->addWidget(w, r, col + 1, 1, span);
    };
    pair(row++, 0, HämtaText(Txt::MovieTitle), title = c.makeTxt(1, 100), 3);
    pair(row++, 0, HämtaText(Txt::OriginalTitle), originalTitle = c.makeTxt(8, 100), 3);
    // Edition and Discs share a row: only the second call moves row on.
    pair(row, 0, QStringLiteral("Edition"), edition = c.makeCbo(0, false));
    pair(row++, 2, QStringLiteral("Discs"), discs = c.makeCbo(6, false));
    // File type and codec share columns 2 and 3 in one box with no caption of their own, so they
    // are made apart from pair and get tooltips instead.
    media = c.makeCbo(18, false);
    mediaFile = c.makeCbo(19, false);
    mediaCodec = c.makeCbo(20, false);
    mediaFile->setToolTip(QStringLiteral("Media file type"));
    mediaCodec->setToolTip(QStringLiteral("Media codec"));
    pair(row, 0, HämtaText(Txt::Media), media);
    auto* fileCodec = new QHBoxLayout;
    fileCodec->addWidget(mediaFile);
    fileCodec->addWidget(mediaCodec);
    g->addLayout(fileCodec, row++, 2, 1, 2);
    pair(row, 0, HämtaText(Txt::Movie_102), movieNo = c.makeTxt(0, 10));
    // Only the UPC caption goes in column 2; the box itself goes into upcRow in column 3, beside
    // the examples link.
    g->addWidget(c.makeLabel(QStringLiteral("UPC code"), upc = c.makeTxt(24, 15)), row, 2);
    // The examples show which digits of a barcode make the code; the link never takes the focus, so
    // Enter and Tab still go from box to box.
    auto* upcExamples = new QLabel(QStringLiteral("<a href=\"#\">Examples</a>"));
    upcExamples->setObjectName(QStringLiteral("lblUPCExamples"));
    upcExamples->setToolTip(QStringLiteral("UPC Code Examples"));
    upcExamples->setFocusPolicy(Qt::NoFocus);
    upcExamples->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connectReported(upcExamples, &QLabel::linkActivated, this, QStringLiteral("frmMain_lblUPCExamples_Click"),
                    [this] { frmUPCExamples::showExamples(this); });
    auto* upcRow = new QHBoxLayout;
    upcRow->addWidget(upc, 1);
    upcRow->addWidget(upcExamples);
    g->addLayout(upcRow, row++, 3);
    pair(row, 0, QStringLiteral("Year"), year = c.makeTxt(11, 4));
    pair(row++, 2, QStringLiteral("Runtime"), runtime = c.makeTxt(9, 10));
    pair(row, 0, QStringLiteral("Index"), index = c.makeTxt(4, 2));
    // Falls back to a fixed caption when the text table gives an empty one for Region.
    pair(row++, 2, HämtaText(Txt::Region).isEmpty() ? QStringLiteral("Region") : HämtaText(Txt::Region),
         region = c.makeCbo(9, false));
    pair(row, 0, HämtaText(Txt::Rating), ageLimit = c.makeCbo(5, true));
    auto* flags = new QHBoxLayout;
    flags->addWidget(online = c.makeChk(15, QStringLiteral("Online")));
    flags->addWidget(newFlag = c.makeChk(16, QStringLiteral("New")));
    flags->addStretch();
    g->addLayout(flags, row++, 2, 1, 2);

    // Each id box shares its cell with its link picture, so the captions and layouts are placed by
    // hand rather than through pair.
    imgZEMAb = new QLabel;
    imgZEMAb->setObjectName(QStringLiteral("imgZEMAb"));
    imgIMDb = new QLabel;
    imgIMDb->setObjectName(QStringLiteral("imgIMDb"));
    auto* zemab = new QHBoxLayout;
    zemab->addWidget(zemabId = c.makeTxt(31, 9));
    zemab->addWidget(imgZEMAb);
    auto* imdb = new QHBoxLayout;
    imdb->addWidget(imdbId = c.makeTxt(2, 9));
    imdb->addWidget(imgIMDb);
    g->addWidget(c.makeLabel(QStringLiteral("ZEMAb ID"), zemabId), row, 0);
    g->addLayout(zemab, row, 1);
    g->addWidget(c.makeLabel(QStringLiteral("IMDb ID"), imdbId), row, 2);
    g->addLayout(imdb, row++, 3);
    pair(row++, 0, QStringLiteral("Tagline"), tagline = c.makeTxt(10, 250), 3);
    // The empty row below the tagline takes all spare height, so the fields stay packed at the
    // top.
    g->setRowStretch(row, 1);
    return g;
}

// Genres, credits and cast: shown here, edited in their dialogs.
QLayout* FilmPage::buildLists() {
    auto* lists = new QGridLayout;
    lists->setVerticalSpacing(2);
    genres = listView(QStringLiteral("lvwGenres"), {QStringLiteral("Genre")}, {2710});
    genres->setHeaderHidden(true);
    genres->setSelectionMode(QAbstractItemView::NoSelection);
    credits = listView(QStringLiteral("lvwCredits"), {QStringLiteral("Credits"), QStringLiteral("Comment")},
                       {2400, 2400});
    cast = listView(QStringLiteral("lvwActors"), {QStringLiteral("Actor"), QStringLiteral("Role")},
                    {1950, 1950});
    // The genre and credits lists are narrower than their columns' old widths: the columns share the
    // list's width, so neither the second caption nor a sideways scroll bar gets in the way.
    // Their columns always fit, so a sideways scroll bar would only take a row's height.
    for (QTreeWidget* l : {genres, credits}) {
        l->header()->setSectionResizeMode(QHeaderView::Stretch);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Builds a caption row: the caption at the left, a stretch, then the buttons pushed to the
    // right.
    const auto head = [](const QString& caption, std::initializer_list<QPushButton*> buttons) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(caption));
        h->addStretch();
        for (QPushButton* b : buttons)
            h->addWidget(b);
        return h;
    };
    editGenres = button(QStringLiteral("cmdGenres"), QStringLiteral("Edit genres"));
    editCredits = button(QStringLiteral("cmdCredits"), QStringLiteral("Edit credits"));
    addActor = button(QStringLiteral("cmdActorAdd"), QStringLiteral("+"), QStringLiteral("Add actor(s)"));
    removeActor =
        button(QStringLiteral("cmdActorRemove"), QStringLiteral("-"), QStringLiteral("Remove actor(s)"));
    editRole = button(QStringLiteral("cmdActorRole"), QStringLiteral("R"), QStringLiteral("Edit role"));
    // Genres sit in column 0 and credits in column 1, with cast spanning both below; the 1 : 2
    // column stretch makes the credits list twice as wide as the genres list.
    lists->addLayout(head(QStringLiteral("Genre"), {editGenres}), 0, 0);
    lists->addWidget(genres, 1, 0);
    lists->addLayout(head(QStringLiteral("Credits"), {editCredits}), 0, 1);
    lists->addWidget(credits, 1, 1);
    lists->addLayout(head(QStringLiteral("Cast"), {addActor, removeActor, editRole}), 2, 0, 1, 2);
    lists->addWidget(cast, 3, 0, 1, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 2);
    return lists;
}

void FilmPage::connectBehaviours() {
    // Only the IMDb picture passes longer, so ids of more than seven digits can make it active;
    // ZEMAb ids must be exactly seven.
    connectReported(imdbId, &QLineEdit::textChanged, this, QStringLiteral("frmMain_txtStd_Change"),
                    [this](const QString& t) { updateLinkPicture(imgIMDb, t, true); });
    // A QLabel has no click signal, so clicks on the IMDb picture are caught in eventFilter.
    imgIMDb->installEventFilter(this);
    connectReported(zemabId, &QLineEdit::textChanged, this, QStringLiteral("frmMain_txtStd_Change"),
                    [this](const QString& t) { updateLinkPicture(imgZEMAb, t); });
    connectReported(imdbId, &QLineEdit::editingFinished, this, QStringLiteral("frmMain_txtStd_LostFocus"),
                    &FilmPage::onIMDbLeft);
    connectReported(zemabId, &QLineEdit::editingFinished, this, QStringLiteral("frmMain_txtStd_LostFocus"),
                    &FilmPage::onZEMAbLeft);
    connectReported(upc, &QLineEdit::editingFinished, this, QStringLiteral("frmMain_txtStd_LostFocus"),
                    &FilmPage::onUPCLeft);
    // The role button follows the chosen cast row.
    connect(cast, &QTreeWidget::currentItemChanged, editRole,
            [this](QTreeWidgetItem* item) { editRole->setEnabled(item != nullptr); });
}

// The "active" property is what eventFilter reads before opening a page. Example: "1234567" has
// seven characters, so both pictures can turn active; "12345678" has eight, so only the IMDb
// picture can, and "tt1234567" fails allDigits, so neither does.
void FilmPage::updateLinkPicture(QLabel* picture, const QString& text, bool longer) {
    // Newer IMDb ids have more than seven digits.
    const bool active = (text.size() == 7 || (longer && text.size() > 7)) && allDigits(text);
    picture->setProperty("active", active);
    picture->setPixmap(Icons::linkIcon(active).pixmap(16, 16));
    picture->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Only a mouse release on the picture while it is active opens a page, and an empty title page
// address opens nothing. The event is always passed on to the base filter, so nothing is
// swallowed.
bool FilmPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgIMDb && event->type() == QEvent::MouseButtonRelease &&
        imgIMDb->property("active").toBool())
        runReported(QStringLiteral("frmMain_imgIMDb_Click"), [this] {
            const QString page = IMDbSearch::titlePage(imdbId->text());
            if (!page.isEmpty())
                WebPages::open(page);
        });
    return QWidget::eventFilter(watched, event);
}

// Every "tt" is removed, so "tt0111161" becomes "0111161"; setText fires textChanged, which
// refreshes the link picture.
void FilmPage::onIMDbLeft() {
    QString t = imdbId->text();
    if (t.contains(QStringLiteral("tt")))
        imdbId->setText(t.remove(QStringLiteral("tt")));
}

// An empty box only refreshes the picture. Digits short of seven are padded with leading zeros, so
// "42" becomes "0000042" and its picture turns active through textChanged. Exactly seven digits
// are left as they are. Eight or more digits are reported but kept. Any other text is reported and
// the picture is forced inactive by passing empty text.
void FilmPage::onZEMAbLeft() {
    const QString t = zemabId->text();
    if (t.isEmpty()) {
        updateLinkPicture(imgZEMAb, t);
        return;
    }
    if (allDigits(t) && t.size() < 7) {
        zemabId->setText(t.rightJustified(7, u'0'));
    } else if (allDigits(t) && t.size() >= 8) {
        Prompter::current().message(QStringLiteral("ZEMAb ID must not exceed 7 digits"));
    } else if (!allDigits(t)) {
        Prompter::current().message(QStringLiteral("ZEMAb ID must be either blank or a 7 digit value"));
        updateLinkPicture(imgZEMAb, QString());
    }
}

// Dashes and spaces go first, so "0 12345-67890 5" becomes "012345678905". The box is only
// rewritten when the text changed, so an unchanged value fires no textChanged. An empty code
// passes silently; a non-numeric one is reported and kept.
void FilmPage::onUPCLeft() {
    QString t = upc->text();
    t.remove(u'-').remove(u' ');
    t = t.trimmed();
    if (t != upc->text())
        upc->setText(t);
    if (!t.isEmpty() && !allDigits(t))
        Prompter::current().message(QStringLiteral("UPC-code must be a numeric value"));
}

// Trimmed so that stray spaces around the media name do not change what MediaRules decides.
QString FilmPage::mediaName() const {
    return media->currentText().trimmed();
}

// Media without a file type or codec get an empty combo, so a choice left from the media shown
// before is not kept.
void FilmPage::loadMediaLists(Database& db) {
    const QString name = mediaName();
    Medium lists(db);
    if (MediaRules::hasFileType(name))
        fillCombo(mediaFile, lists.HämtaMediaFil(), 0, 1, true);
    else
        mediaFile->clear();
    if (MediaRules::hasCodec(name))
        fillCombo(mediaCodec, lists.HämtaMediaCodec(), 0, 1, true);
    else
        mediaCodec->clear();
}

} // namespace kestrova
