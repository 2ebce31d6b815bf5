/*
 * Builds the IMDb browsing page: a list of search kinds on the left and, stacked in one grid cell,
 * one frame per kind, of which showKind keeps only the chosen one visible. A frame holds a text
 * box, a choice combo, both, or the day and month combos; the boxes and combos are kept in arrays
 * indexed by kind minus one, with null entries where a kind has none. request gathers the current
 * kind's values, and runSearch either opens the search address in the browser or, for form kinds,
 * writes a page into a temporary folder kept for the page's lifetime and opens that file.
 */
#include "mainwindow/detail/IMDbPage.h"

#include "mainwindow/WebPages.h"
#include "mainwindow/detail/PaneControls.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

using IMDbSearch::Kind;

namespace {

QComboBox* listCombo(const QString& name, const QStringList& entries) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(entries);
    return c;
}

} // namespace

IMDbPage::IMDbPage() {
    auto* h = new QHBoxLayout(this);
    m_list = PaneWidgets::listView(QStringLiteral("lvwIMDb"), {QStringLiteral("Search IMDb for")}, {2400});
    m_list->setFixedWidth(2400 / 15 + 23);
    m_list->header()->setStretchLastSection(true);
    // Kinds are numbered from 1, and each row keeps its number under Qt::UserRole so a click can
    // map back to its frame.
    for (int k = 1; k <= IMDbSearch::kKinds; ++k) {
        auto* row = new QTreeWidgetItem(m_list, {IMDbSearch::caption(Kind(k))});
        row->setData(0, Qt::UserRole, k);
    }
    h->addWidget(m_list);

    auto* right = new QVBoxLayout;
    auto* frames = new QGridLayout;
    for (int k = 1; k <= IMDbSearch::kKinds; ++k)
        frames->addWidget(m_frames[size_t(k - 1)] = buildFrame(Kind(k)), 0, 0);
    right->addLayout(frames);
    m_search = PaneWidgets::button(QStringLiteral("cmdIMDB_0"), QStringLiteral("Search IMDb"));
    m_search->setEnabled(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_search);
    buttonRow->addStretch();
    right->addLayout(buttonRow);
    for (const char* text :
         {"This page is for browsing IMDb. Enter what you want to search for and press Search IMDb.",
          "You must of course be connected to the Internet.",
          "If you want to download movie data into Kestrova, press F7.  (Online/Movie search)"}) {
        auto* note = new QLabel(QString::fromLatin1(text));
        note->setWordWrap(true);
        right->addWidget(note);
    }
    right->addStretch();
    h->addLayout(right, 1);

    connectReported(m_list, &QTreeWidget::currentItemChanged, this,
                    QStringLiteral("frmMain_lvwIMDb_ItemClick"), [this](QTreeWidgetItem* item) {
                        // The current item can become null, in which case the shown frame is left
                        // as it is.
                        if (item)
                            showKind(item->data(0, Qt::UserRole).toInt());
                    });
    connectReported(m_search, &QPushButton::clicked, this, QStringLiteral("frmMain_cmdIMDB_Click"),
                    &IMDbPage::runSearch);
    m_list->setCurrentItem(m_list->topLevelItem(0));
    showKind(1);
}

IMDbPage::~IMDbPage() = default;

QGroupBox* IMDbPage::buildFrame(Kind kind) {
    const int k = int(kind);
    auto* frame = new QGroupBox(IMDbSearch::caption(kind));
    frame->setObjectName(QStringLiteral("fraIMDB_%1").arg(k));
    auto* g = new QGridLayout(frame);
    // The on-this-day frame has only the day and month combos and leaves its m_choices and m_boxes
    // entries null; the recent frame has a combo but no box. The title box is also exposed as the
    // public member search.
    if (kind == Kind::OnThisDay) {
        g->addWidget(new QLabel(QStringLiteral("Find out what happened in movies on")), 0, 0, 1, 3);
        g->addWidget(m_day = listCombo(QStringLiteral("cboIMDbDay"), IMDbSearch::days()), 1, 0);
        g->addWidget(m_month = listCombo(QStringLiteral("cboIMDbMonth"), IMDbSearch::months()), 1, 1);
        g->setColumnStretch(2, 1);
        return frame;
    }
    QComboBox* choice = m_choices[size_t(k - 1)] =
        listCombo(QStringLiteral("cboIMDb_%1").arg(k), IMDbSearch::choices(kind));
    if (kind == Kind::Recent) {
        g->addWidget(choice, 0, 0);
        g->setColumnStretch(1, 1);
        return frame;
    }
    QLineEdit* box = m_boxes[size_t(k - 1)] = new QLineEdit;
    box->setObjectName(kind == Kind::Title ? QStringLiteral("txtIMDbTitle")
                                           : QStringLiteral("txtIMDb_%1").arg(k));
    if (kind == Kind::Title)
        search = box;
    g->addWidget(new QLabel(QStringLiteral("Search for")), 0, 0);
    g->addWidget(box, 0, 1);
    g->addWidget(new QLabel(kind == Kind::Character ? QStringLiteral("-") : QStringLiteral("in")), 0, 2);
    g->addWidget(choice, 0, 3);
    g->setColumnStretch(1, 1);
    return frame;
}

void IMDbPage::showKind(int kind) {
    for (int k = 1; k <= IMDbSearch::kKinds; ++k)
        m_frames[size_t(k - 1)]->setVisible(k == kind);
}

// With no current row, kind 1 is used, so the index k - 1 in request stays in range.
int IMDbPage::currentKind() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : 1;
}

IMDbSearch::Request IMDbPage::request() const {
    const int k = currentKind();
    IMDbSearch::Request r;
    r.kind = Kind(k);
    if (const QLineEdit* box = m_boxes[size_t(k - 1)])
        r.text = box->text();
    if (const QComboBox* choice = m_choices[size_t(k - 1)])
        r.choice = choice->currentText();
    // The day and month are read whatever the kind.
    r.day = m_day->currentText();
    r.month = m_month->currentText();
    return r;
}

// Text boxes are emptied and every combo goes back to its first entry.
void IMDbPage::clear() {
    for (QLineEdit* box : m_boxes) {
        if (box)
            box->clear();
    }
    for (QComboBox* c : m_choices) {
        if (c)
            c->setCurrentIndex(0);
    }
    m_day->setCurrentIndex(0);
    m_month->setCurrentIndex(0);
}

// Empty until runSearch has made the temporary folder.
QString IMDbPage::pagePath() const {
    return m_pages ? m_pages->filePath(QStringLiteral("imdb.htm")) : QString();
}

// The folder is made on the first form search and reused after; when it cannot be made it is
// dropped, so the next search tries again. Any existing page is removed and the new one is opened
// with NewOnly, readable and writable by its owner only. A failed open, permission change, write
// or flush is reported and nothing is opened.
void IMDbPage::runSearch() {
    const IMDbSearch::Request r = request();
    if (!IMDbSearch::isForm(r.kind)) {
        WebPages::open(IMDbSearch::address(r).toString(QUrl::FullyEncoded));
        return;
    }
    if (!m_pages) {
        m_pages = std::make_unique<QTemporaryDir>();
        if (!m_pages->isValid()) {
            m_pages.reset();
            Prompter::current().message(
                QStringLiteral("Kestrova could not make a folder for the IMDb search page."),
                Prompter::Icon::Warning);
            return;
        }
    }
    QFile page(pagePath());
    page.remove();
    if (!page.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !page.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        page.write(IMDbSearch::formPage(r)) < 0 || !page.flush()) {
        Prompter::current().message(QStringLiteral("Kestrova could not write the IMDb search page."),
                                    Prompter::Icon::Warning);
        return;
    }
    page.close();
    WebPages::open(QUrl::fromLocalFile(pagePath()).toString());
}

} // namespace kestrova
