/*
 * Search dialog for movies on the online service and IMDb. It has four search boxes (UPC, title,
 * name, id), option check boxes kept in the "Settings" section, a hit list with an AKA list beside
 * it, and the image choice for the movie to add. Moving the focus into a box sets m_kind through
 * eventFilter and setKind, which also renames the search button and allows the IMDb option only
 * for title searches. Check boxes write their setting on each user click, except while
 * m_focusGuard is raised during setKind's own changes. start fills the boxes from a movie and
 * picks the box, and so the kind, to search with first.
 */
#include "online/ui/frmZEMAGetMovie.h"

#include "mainwindow/Icons.h"
#include "mainwindow/WebPages.h"
#include "model/Film.h"
#include "model/MediaTyp.h"
#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/ui/ReportedButton.h"
#include "online/ui/ThumbnailDownload.h"
#include "online/ui/frmZEMAContributorSettings.h"
#include "store/Felrapport.h"
#include "store/KestrovaError.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova {

namespace {

const QString kSection = QStringLiteral("Settings");

QString setting(const char* key, const char* fallback) {
    return Settings::read(kSection, QString::fromLatin1(key), QString::fromLatin1(fallback));
}

// toLongLong must succeed and every character must be a digit. "", "+5", " 5" and values beyond
// long long are refused, while "0042" passes.
bool isNumber(const QString& s) {
    bool ok = false;
    s.toLongLong(&ok);
    return ok && !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

void setColour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

// "Kalle, The" as "The Kalle".
QString theInFront(const QString& title) {
    // Only a trailing ", The" in any case is moved. "Kalle, The" (10 characters) loses its last 5
    // and becomes "The Kalle"; a bare ", The" of five characters stays as it is.
    if (title.size() > 5 && title.right(5).compare(QLatin1String(", THE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("The ") + title.left(title.size() - 5);
    return title;
}

} // namespace

frmZEMAGetMovie::frmZEMAGetMovie(Database& db, Host host, QWidget* parent)
    : QDialog(parent), m_db(db), m_host(std::move(host)) {
    setObjectName(QStringLiteral("frmZEMAGetMovie"));
    setWindowTitle(QStringLiteral("ZEMAb Downloader (F7)"));
    setMinimumSize(866, 423);
    resize(1000, 600);
    // Controls come first because readSettings sets the image radios and list and showCurrentUser
    // sets the user label, all made by buildControls.
    buildControls();
    readSettings();
    showCurrentUser();
}

// Closing hides the window and moves the focus, which ends the edit of the id box: that must not
// reach this window once its own part is gone.
frmZEMAGetMovie::~frmZEMAGetMovie() {
    m_id->disconnect(this);
}

void frmZEMAGetMovie::buildControls() {
    auto* top = new QHBoxLayout;
    // The search boxes take the spare width of the top row, and the lists below take the spare
    // height.
    top->addLayout(buildSearchBoxes(), 1);
    top->addLayout(buildOptions());
    top->addLayout(buildLinks());
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(buildLists(), 1);
    root->addLayout(buildButtons());
}

QLayout* frmZEMAGetMovie::buildSearchBoxes() {
    auto* grid = new QGridLayout;
    const auto box = [&](QLineEdit*& edit, const char* name, const QString& caption, int row) {
        edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->installEventFilter(this);
        // This trim is connected before idBoxLeft below, so for the id box it runs first.
        connect(edit, &QLineEdit::editingFinished, edit, [edit] { edit->setText(edit->text().trimmed()); });
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(edit, row, 1);
    };
    box(m_upc, "txtUPC", QStringLiteral("UPC code"), 0);
    box(m_title, "txtTitle", QStringLiteral("Movie title"), 1);
    box(m_name, "txtName", QStringLiteral("Name (actor, director etc)"), 2);
    box(m_id, "txtZEMAbID", QStringLiteral("ZEMAb ID"), 3);
    // Leaving the id box also runs idBoxLeft, under its reported name, to check and rewrite the
    // id.
    connectReported(m_id, &QLineEdit::editingFinished, this,
                    QStringLiteral("frmZEMAGetMovie_txtZEMAbID_LostFocus"), &frmZEMAGetMovie::idBoxLeft);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblZEMAbStatus"));
    m_imdbStatus = new QLabel;
    m_imdbStatus->setObjectName(QStringLiteral("lblIMDbStatus"));
    grid->addWidget(m_status, 4, 0, 1, 2);
    grid->addWidget(m_imdbStatus, 5, 0, 1, 2);
    return grid;
}

QCheckBox* frmZEMAGetMovie::settingBox(const char* name, const QString& caption, const char* key,
                                       const char* fallback) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QString::fromLatin1(name));
    // Only the text "1" checks the box. A missing key takes the fallback, and any other value
    // reads as off.
    c->setChecked(setting(key, fallback) == QLatin1String("1"));
    const QString k = QString::fromLatin1(key);
    connect(c, &QCheckBox::clicked, this, [this, c, k] {
        // setKind raises m_focusGuard, so the IMDb box it changes does not overwrite the saved
        // choice.
        if (!m_focusGuard)
            Settings::save(kSection, k, c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    return c;
}

QLayout* frmZEMAGetMovie::buildOptions() {
    auto* checks = new QVBoxLayout;
    m_searchZEMAb = new QCheckBox(QStringLiteral("Search ZEMAb"));
    m_searchZEMAb->setObjectName(QStringLiteral("chkSearchZEMAb"));
    // The service search is always on and disabled, so it cannot be turned off.
    m_searchZEMAb->setChecked(true);
    m_searchZEMAb->setEnabled(false);
    m_searchIMDb = settingBox("chkSearchIMDb", QStringLiteral("Search IMDb"), "IMDBSearchEnabled", "1");
    m_exact = settingBox("chkExact", QStringLiteral("Exact search"), "ZEMAbExactSearch", "0");
    m_autoUpc = settingBox("chkAutoAddUPC", QStringLiteral("Auto-add UPC match"), "ZEMAbAutoAddUPC", "0");
    m_autoId =
        settingBox("chkAutoAddID", QStringLiteral("Auto-add ZEMAb ID match"), "ZEMAbAutoAddZEMAbID", "0");
    m_closeAfterAdd =
        settingBox("chkCloseAfterAdd", QStringLiteral("Close after adding movie"), "ZEMAbCloseAfterAdd", "1");
    for (QCheckBox* c : {m_searchZEMAb, m_searchIMDb, m_exact, m_autoUpc, m_autoId, m_closeAfterAdd})
        checks->addWidget(c);

    const QString captions[3] = {QStringLiteral("Download image with index"),
                                 QStringLiteral("View all images and select"),
                                 QStringLiteral("Don't download images")};
    auto* images = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_imageOptions[i] = new QRadioButton(captions[i]);
        m_imageOptions[i]->setObjectName(QStringLiteral("optImage_%1").arg(i));
        // Each radio saves its index as ZEMAbSelectThumb and resets the image list; only index 0
        // uses that list.
        connect(m_imageOptions[i], &QRadioButton::clicked, this, [this, i] { imageOptionChosen(i); });
        images->addWidget(m_imageOptions[i], i, 0);
    }
    m_images = new QComboBox;
    m_images->setObjectName(QStringLiteral("cboImage"));
    // The image number list sits beside the first radio, the only option that uses it.
    images->addWidget(m_images, 0, 1);
    checks->addLayout(images);
    m_currentUser = new QLabel;
    m_currentUser->setObjectName(QStringLiteral("lblCurrentUser"));
    auto* user = new QHBoxLayout;
    user->addWidget(new QLabel(QStringLiteral("Current user:")));
    user->addWidget(m_currentUser, 1);
    checks->addLayout(user);
    return checks;
}

// The pictures that lead to the service's page and to IMDb's.
QLayout* frmZEMAGetMovie::buildLinks() {
    const auto link = [this](const char* name, const QString& caption, const QString& address) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(Icons::linkIcon(true));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(address);
        // Each picture opens its own address, which also serves as the tooltip.
        connectReported(b, &QToolButton::clicked, this,
                        QStringLiteral("frmZEMAGetMovie_") + b->objectName() + QStringLiteral("_Click"),
                        [address] { WebPages::open(address); });
        return b;
    };
    auto* links = new QVBoxLayout;
    links->addWidget(link("imgZEMAb", QStringLiteral("ZEMAb"), WebPages::servicePage()));
    links->addWidget(link("imgIMDb", QStringLiteral("IMDb"), WebPages::imdbHome()));
    links->addStretch();
    return links;
}

QLayout* frmZEMAGetMovie::buildLists() {
    m_hits = new QTreeWidget;
    m_hits->setObjectName(QStringLiteral("lvwMovies"));
    m_hits->setRootIsDecorated(false);
    m_hits->setColumnCount(ColumnCount);
    m_hits->setHeaderLabels({QStringLiteral("Movie title"), QStringLiteral("Year"), QStringLiteral("UPC(s)"),
                             QStringLiteral("Source"), QStringLiteral("Image(s)"), QStringLiteral("Coll(s)"),
                             QStringLiteral("ZEMAb ID"), QStringLiteral("IMDb ID"), QStringLiteral("AKA"),
                             QStringLiteral("Director"), QStringLiteral("Genre")});
    // Widths in twips of the original, scaled for today's larger fonts.
    const int widths[ColumnCount] = {2400, 600, 700, 800, 800, 700, 1000, 900, 1600, 1600, 2400};
    m_hits->header()->setSectionsClickable(true);
    m_hits->header()->setSortIndicatorShown(true);
    for (int c = 0; c < ColumnCount; ++c)
        m_hits->setColumnWidth(c, std::max(widths[c] / 12, m_hits->header()->sectionSizeHint(c)));
    connect(m_hits->header(), &QHeaderView::sectionClicked, this, &frmZEMAGetMovie::sortBy);
    connectReported(m_hits, &QTreeWidget::itemClicked, this,
                    QStringLiteral("frmZEMAGetMovie_lvwMovies_ItemClick"),
                    [this](QTreeWidgetItem* item) { hitChosen(item); });
    connectReported(m_hits, &QTreeWidget::itemDoubleClicked, this,
                    QStringLiteral("frmZEMAGetMovie_lvwMovies_DblClick"), [this] { cmdAdd_Click(); });
    m_akas = new QTreeWidget;
    m_akas->setObjectName(QStringLiteral("lvwAKA"));
    m_akas->setRootIsDecorated(false);
    m_akas->setHeaderLabels({QStringLiteral("AKA")});
    // The AKA list keeps a fixed 2800/12 = 233 pixels, so the hit list takes the rest.
    m_akas->setFixedWidth(2800 / 12);
    // AKA clicks go to akaChosen without the reported wrapper that the double click uses.
    connect(m_akas, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { akaChosen(item); });
    connectReported(m_akas, &QTreeWidget::itemDoubleClicked, this,
                    QStringLiteral("frmZEMAGetMovie_lvwAKA_DblClick"), [this] { cmdAdd_Click(); });
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_hits, 1);
    lists->addWidget(m_akas);

    m_movieTitle = new QLineEdit;
    m_movieTitle->setObjectName(QStringLiteral("txtMovieTitle"));
    m_originalTitle = new QLineEdit;
    m_originalTitle->setObjectName(QStringLiteral("txtOriginalTitle"));
    auto* titles = new QHBoxLayout;
    titles->addWidget(new QLabel(QStringLiteral("Movie title")));
    titles->addWidget(m_movieTitle, 1);
    titles->addWidget(new QLabel(QStringLiteral("Original title")));
    titles->addWidget(m_originalTitle, 1);
    auto* box = new QVBoxLayout;
    box->addLayout(lists, 1);
    box->addLayout(titles);
    return box;
}

QPushButton* frmZEMAGetMovie::button(const char* name, const QString& caption,
                                     void (frmZEMAGetMovie::*handler)()) {
    return reportedButton(this, QStringLiteral("frmZEMAGetMovie"), name, caption, handler);
}

QLayout* frmZEMAGetMovie::buildButtons() {
    m_search = button("cmdSearch", QStringLiteral("Search title"), &frmZEMAGetMovie::cmdSearch_Click);
    m_clear = button("cmdClear", QStringLiteral("Clear"), &frmZEMAGetMovie::cmdClear_Click);
    m_add = button("cmdAdd", QStringLiteral("Add movie"), &frmZEMAGetMovie::cmdAdd_Click);
    // Add stays off until a hit is current; setBusy keeps to the same rule.
    m_add->setEnabled(false);
    QPushButton* manager =
        button("cmdManager", QStringLiteral("ZEMAb Manager"), &frmZEMAGetMovie::cmdManager_Click);
    auto* exit = new QPushButton(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    connectReported(help, &QPushButton::clicked, this, QStringLiteral("frmZEMAGetMovie_cmdHelp_Click"),
                    [] { WebPages::open(WebPages::helpArticle("downloader")); });
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {m_search, m_clear, m_add})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(manager);
    row->addWidget(help);
    row->addWidget(exit);
    return row;
}

void frmZEMAGetMovie::readSettings() {
    // The saved choice is clamped to 0..2, so "7" picks the last radio and a non-number reads as
    // 0.
    const int thumb = std::clamp(setting("ZEMAbSelectThumb", "0").toInt(), 0, 2);
    m_imageOptions[thumb]->setChecked(true);
    // Viewing all images needs a user code, so that radio is off without one. cmdManager checks
    // again after the manager closes.
    m_imageOptions[1]->setEnabled(!OnlineAccount::userCode().isEmpty());
    m_images->setEnabled(thumb == 0);
    // When index download is chosen, the list starts with a single "Image 1" entry until a hit
    // gives a count.
    if (thumb == 0)
        refillImages(1);
}

void frmZEMAGetMovie::showCurrentUser() {
    const OnlineAccount::Stored stored = OnlineAccount::ReadUserLogin();
    // Without a stored login the label reads "Anonymous" in dark red; a stored login shows in
    // green.
    m_currentUser->setText(stored.exists ? stored.login : QStringLiteral("Anonymous"));
    setColour(m_currentUser, stored.exists ? QColor(0, 128, 0) : QColor(128, 0, 0));
}

void frmZEMAGetMovie::start(const QString& movieTitle, const QString& zemabId, const QString& upc) {
    m_title->setText(theInFront(movieTitle));
    m_id->setText(zemabId.trimmed());
    m_upc->setText(upc);
    // A given UPC takes the focus and the UPC kind; otherwise the title box does.
    QLineEdit* first = upc.trimmed().isEmpty() ? m_title : m_upc;
    first->setFocus();
    setKind(first == m_upc ? Kind::Upc : Kind::Title);
    if (!m_id->text().isEmpty())
        QTimer::singleShot(0, this, [this] {
            m_id->setFocus();
            setKind(Kind::Id);
        });
}

bool frmZEMAGetMovie::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Only FocusIn on the four search boxes matters here; every event still goes on to
        // QDialog's filter.
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            if (edit == m_upc)
                setKind(Kind::Upc);
            else if (edit == m_title)
                setKind(Kind::Title);
            else if (edit == m_name)
                setKind(Kind::Name);
            else if (edit == m_id)
                setKind(Kind::Id);
            // Selection is deferred so it follows the focus change, where the mouse click that
            // gave focus could otherwise clear it.
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmZEMAGetMovie::setKind(Kind kind) {
    m_kind = kind;
    static const QString captions[] = {QStringLiteral("Search UPC"), QStringLiteral("Search title"),
                                       QStringLiteral("Search name"), QStringLiteral("Search ZEMAb ID")};
    // Captions are picked by the kind's value, so their order must follow Kind.
    m_search->setText(captions[int(kind)]);
    // Signals are blocked and m_focusGuard is raised so these programmatic changes are not saved
    // as the user's choice. Both return to their old state when the function ends.
    const QSignalBlocker quiet(m_searchIMDb);
    const QScopedValueRollback<bool> guard(m_focusGuard, true);
    if (kind == Kind::Title) {
        m_searchIMDb->setEnabled(true);
        // A title search restores the box to the saved choice. Other kinds switch IMDb off without
        // touching that setting.
        m_searchIMDb->setChecked(setting("IMDBSearchEnabled", "1") == QLatin1String("1"));
    } else {
        m_searchIMDb->setChecked(false);
        m_searchIMDb->setEnabled(false);
    }
}

void frmZEMAGetMovie::idBoxLeft() {
    const QString id = m_id->text().trimmed();
    if (id.isEmpty())
        return;
    // A non-number, or more than seven characters, is refused with a message, and the box takes
    // the focus back after this handler ends.
    if (!isNumber(id) || id.size() > 7) {
        Prompter::current().message(QStringLiteral("ZEMAb ID must be numeric"));
        QTimer::singleShot(0, m_id, [this] { m_id->setFocus(); });
        return;
    }
    // A valid id is rewritten in place by MovieImport::sevenDigits.
    m_id->setText(MovieImport::sevenDigits(id));
}

void frmZEMAGetMovie::imageOptionChosen(int option) {
    Settings::save(kSection, QStringLiteral("ZEMAbSelectThumb"), QString::number(option));
    m_images->setEnabled(option == 0);
    m_images->clear();
    if (option != 0)
        return;
    const QTreeWidgetItem* hit = m_hits->currentItem();
    // The list gets as many entries as the current hit's Images column, e.g. "5" gives Image 1 to
    // Image 5. No hit, or text that is no number, gives one entry.
    refillImages(hit ? hit->text(Images).toInt() : 1);
}

void frmZEMAGetMovie::refillImages(int count) {
    // The old choice is kept if its text is still in the new list. Image 3 survives a refill to 5
    // but falls back to Image 1 on a refill to 2; after imageOptionChosen's clear, the first entry
    // is always chosen.
    const QString remembered = m_images->currentText();
    m_images->clear();
    // The count is clamped to 1..kThumbsPerMovie, so there is always at least one entry.
    for (int k = 1; k <= std::clamp(count, 1, Protocol::kThumbsPerMovie); ++k)
        m_images->addItem(QStringLiteral("Image %1").arg(k));
    const int again = m_images->findText(remembered);
    m_images->setCurrentIndex(again >= 0 ? again : 0);
}

void frmZEMAGetMovie::setStatus(const QString& text) {
    m_status->setText(text);
    // repaint draws at once instead of waiting for the event loop, so the text shows while a long
    // call still blocks it.
    m_status->repaint();
}

void frmZEMAGetMovie::setBusy(bool busy) {
    for (QLineEdit* e : {m_upc, m_title, m_name, m_id})
        e->setReadOnly(busy);
    m_search->setEnabled(!busy);
    // Add needs both an idle dialog and a current hit.
    m_add->setEnabled(!busy && m_hits->currentItem());
}

void frmZEMAGetMovie::cmdManager_Click() {
    // The manager runs modally. On return the login may have changed, so the user label and the
    // view-all radio are refreshed.
    frmZEMAContributorSettings dlg(this);
    dlg.exec();
    showCurrentUser();
    m_imageOptions[1]->setEnabled(!OnlineAccount::userCode().isEmpty());
}

} // namespace kestrova
