/*
 * The main window: a sortable movie list above a detail pane, plus menus, a toolbar and a status
 * bar. Selecting a row loads that movie into the pane. Before the pane changes movie, or the
 * window closes, KollaOmSparaFilm asks whether to keep unsaved edits. m_shownId names the movie
 * the pane holds, and m_programmaticSelection mutes the selection handler while code moves the
 * selection itself. The enabled state of the menu actions doubles as the window's flags: the
 * pane's Save marks unsaved movie edits, and the project's Save marks unsaved collection changes.
 * Column widths, positions and window geometry are read from settings at start and written back at
 * close, in units of 15 per pixel.
 */
#include "mainwindow/frmMain.h"

#include "TextIds.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/Icons.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/MovieListView.h"
#include "mainwindow/PaneToolTips.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/detail/CoverPanel.h"
#include "mainwindow/frmAskQuestion.h"
#include "mainwindow/frmOptions.h"
#include "mainwindow/frmWorking.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/SpokenLanguage.h"
#include "model/System.h"
#include "model/Undertext.h"
#include "store/Felrapport.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "store/TextTable.h"
#include "store/Version.h"
#include "upgrade/UpgradeCollection.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kColumns = QStringLiteral("Columns");
const QString kForm = QStringLiteral("frmMain");
// Settings keep sizes and positions in units of 15 per pixel. For example, a stored width of 1500
// becomes 100 pixels, and a 100-pixel column is saved as 1500.
constexpr int kTwipsPerPixel = 15;
constexpr int kMinWidth = 850;
constexpr int kMinHeight = 650;

using Icon = Prompter::Icon;

// True for plain text edits and for line edits, except the line edit inside a combo box. Those
// combos are left to handle their own keys and clipboard.
bool isTextBox(QWidget* w) {
    if (qobject_cast<QPlainTextEdit*>(w))
        return true;
    auto* e = qobject_cast<QLineEdit*>(w);
    return e && !qobject_cast<QComboBox*>(e->parentWidget());
}

} // namespace

// The build order matters. The list and pane exist before the layout holds them, and the menus
// exist before the cover commands and columns use their actions and m_columnItems. The
// application-wide event filter set here is removed again in the destructor.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent), m_collection(*this) {
    setObjectName(QStringLiteral("frmMain"));
    TextTable::setBase(TextTable::English);
    setWindowIcon(Icons::windowIcon());
    // The collection's upgrade converter reports back through three window callbacks: progress
    // display, the working state, and a full reload of the collection once it is done.
    m_collection.setConverter(
        upgradeConverter({.progress = [this](const UpgradeProgress& p) { showWorking(p); },
                          .working = [this](bool on) { setWorking(on); },
                          .reload = [this] { reloadCollection(); }}));

    buildList();
    buildPane();

    auto* central = new QWidget;
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 2, 4, 2);
    v->addWidget(m_list, 1);
    v->addWidget(m_pane, 0);
    m_pane->setFixedHeight(340);
    setCentralWidget(central);

    m_commands = new MainCommands(*this);
    m_commands->buildMenus();
    m_commands->buildToolbar();
    connectCoverCommands();
    buildStatusBar();
    // After the captions, as the language set-up does.
    assignPaneToolTips(*m_pane);
    InitieraKolumner();
    FixaKnappar(false, false);
    qApp->installEventFilter(this);
    // This size is below the 850 by 650 minimum, so applyMinimumSize grows the window to the
    // minimum wherever the screen is large enough.
    resize(654, 560);
    applyMinimumSize();
    startAutoBackup();
}

// The movie list: sorted by a click on a column caption, the pane following the user's selection.
void frmMain::buildList() {
    m_model = new MovieListModel(this);
    m_list = new MovieListView;
    m_list->setModel(m_model);
    m_list->setFillColumn(ListColumn::MovieTitle);
    m_list->setShowGrid(Settings::read(kSettings, QStringLiteral("UseGridlines"), QStringLiteral("1")) !=
                        u"0");
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setSortIndicatorShown(true);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setStretchLastSection(false);
    connectReported(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
                    QStringLiteral("frmMain_lvwStd_ColumnClick"), [this](int c) {
                        // Clicking the sorted column again flips its order. Clicking another
                        // column keeps the current order: if column 2 is sorted descending, a
                        // click on column 3 sorts it descending too.
                        if (c == m_sortColumn)
                            m_sortOrder =
                                m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
                        m_sortColumn = c;
                        sortList();
                    });
    // The pane follows the selection as the user makes it: a mouse press selects after it moved the
    // current row, and focus entering the list moves the current row without selecting anything.
    connectReported(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    QStringLiteral("frmMain_lvwStd_ItemClick"), &frmMain::onUserSelection);
}

// The detail pane under the list: its edits enable Save, its title fills the first status panel.
void frmMain::buildPane() {
    m_pane = new DetailPane(m_collection.db());
    connectReported(m_pane, &DetailPane::edited, this, QStringLiteral("frmMain_DetailPane_Change"),
                    [this] { FixaKnappar({}, true); });
    connectReported(m_pane, &DetailPane::titleChanged, this, QStringLiteral("frmMain_DetailPane_TitleChange"),
                    [this](const QString& t) { m_panels[0]->setText(t); });
    connectReported(m_pane, &DetailPane::lookupsChanged, this,
                    QStringLiteral("frmMain_DetailPane_LookupsChange"), &frmMain::refreshListNames);
    // The pane marks the collection as changed through this handler, which turns on the project's
    // Save.
    m_pane->setChangedHandler([this] { m_collection.setChanged(); });
    connectReported(m_pane->findChild<QPushButton*>(QStringLiteral("cmdCredits")), &QPushButton::clicked,
                    this, QStringLiteral("frmMain_cmdCredits_Click"), &frmMain::editCredits);
    // The credits button is enabled here once and its click is wired to editCredits.
    m_pane->findChild<QPushButton*>(QStringLiteral("cmdCredits"))->setEnabled(true);
}

void frmMain::connectCoverCommands() {
    CoverPanel& covers = m_pane->coverPanel();
    QAction* play = action(QStringLiteral("mnuPlayMovie"));
    // Each menu action is wired to a slot on the cover panel, and its report name is built from
    // the action's object name, for example "frmMain_mnuPlayMovie_Click".
    const auto wire = [this](QAction* a, CoverPanel* panel, void (CoverPanel::*slot)()) {
        connectReported(a, &QAction::triggered, panel,
                        QStringLiteral("frmMain_") + a->objectName() + QStringLiteral("_Click"), slot);
    };
    wire(play, &covers, &CoverPanel::playMovie);
    wire(action(QStringLiteral("mnuEditPathToMovie")), &covers, &CoverPanel::editMoviePath);
    wire(action(QStringLiteral("mnuZEMAbThumbnails")), &covers, &CoverPanel::editThumbnail);
    action(QStringLiteral("mnuEditPathToMovie"))->setEnabled(true);
    action(QStringLiteral("mnuZEMAbThumbnails"))->setEnabled(true);
    // Play starts with the panel's current state and then follows playableChanged, so it is only
    // enabled while the panel can play.
    play->setEnabled(covers.canPlay());
    connect(&covers, &CoverPanel::playableChanged, play, &QAction::setEnabled);
}

frmMain::~frmMain() {
    qApp->removeEventFilter(this);
}

QTableView* frmMain::list() const {
    return m_list;
}

// Menus, toolbar and status bar

void frmMain::setColumnShown(int column, bool shown) {
    QHeaderView* h = m_list->horizontalHeader();
    if (shown) {
        h->showSection(column);
        h->resizeSection(column, std::max(ListColumn::info(column).shownWidth / kTwipsPerPixel,
                                          h->sectionSizeHint(column)));
    } else {
        h->hideSection(column);
    }
    m_columnItems[column]->setChecked(shown);
}

void frmMain::buildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("staStd"));
    // There are four panels. Panel 0 stretches on the left, and the other three sit at the right
    // as permanent widgets.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("staStd_%1").arg(i + 1));
        m_panels[i]->setTextFormat(Qt::PlainText);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i == 0)
            statusBar()->addWidget(m_panels[i], 1);
        else
            statusBar()->addPermanentWidget(m_panels[i]);
    }
    m_panels[0]->setMinimumWidth(200);
    // Panel 1 holds "shown / total", and showCount fills it.
    m_panels[1]->setText(QStringLiteral("0 / 0"));
    // The NUM and CAPS panels: Qt offers no portable way to read those key states on Linux, and a
    // panel that never fills only looks broken.
    m_panels[2]->hide();
    m_panels[3]->hide();
}

// Columns

void frmMain::InitieraKolumner() {
    QHeaderView* h = m_list->horizontalHeader();
    // A stored width is read for each column, and an empty setting falls back to the column's
    // default. A width of zero or less hides the column. For example, a stored "1200" shows the
    // column at 80 pixels, and a stored "0" hides it.
    for (int i = 0; i < ListColumn::Count; ++i) {
        const ListColumn::Info& info = ListColumn::info(i);
        const QString stored =
            Settings::read(kColumns, QStringLiteral("Width_") + QString::fromLatin1(info.key));
        const int width = stored.isEmpty() ? info.storedWidth : stored.toInt();
        if (width > 0) {
            h->showSection(i);
            // A default width never clips its caption; a width the user dragged stays as it was.
            const int pixels = width / kTwipsPerPixel;
            h->resizeSection(i, stored.isEmpty() ? std::max(pixels, h->sectionSizeHint(i))
                                                 : std::max(1, pixels));
        } else {
            h->hideSection(i);
        }
        // The column's menu item is checked exactly when the column is shown.
        m_columnItems[i]->setChecked(width > 0);
    }
    // Positions are applied in order of their stored visual place, so each move lands where it was kept.
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < ListColumn::Count; ++i) {
        const int pos =
            Settings::read(kColumns, QStringLiteral("Pos_") + QString::fromLatin1(ListColumn::info(i).key),
                           QString::number(i + 1))
                .toInt();
        // Stored places are 1-based and are clamped into range, so a bad value still lands on the
        // first or last place.
        places.emplace_back(std::clamp(pos, 1, int(ListColumn::Count)) - 1, i);
    }
    // Sorting by visual place, then by logical index, moves the columns from left to right. If two
    // columns share a stored place, the later move takes that place and pushes the earlier column
    // one step right.
    std::sort(places.begin(), places.end());
    for (const auto& [visual, logical] : places)
        h->moveSection(h->visualIndex(logical), visual);
    // The sort is reset to the first column, ascending, however the list was sorted before.
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    h->setSortIndicator(0, Qt::AscendingOrder);
}

// Geometry is saved only for a normal window, so a maximized or minimized window leaves the last
// normal position and size in the settings. Column widths and places are saved in the form
// InitieraKolumner reads: a hidden column as width 0, and places as 1-based visual indices.
void frmMain::SparaFormInstallningar() {
    const bool maximized = isMaximized();
    if (!maximized && !isMinimized()) {
        const QRect g(pos(), size());
        Settings::save(kForm, QStringLiteral("FormPosition"),
                       QStringLiteral("%1,%2").arg(g.x() * kTwipsPerPixel).arg(g.y() * kTwipsPerPixel));
        Settings::save(kForm, QStringLiteral("FormWidth"), QString::number(g.width() * kTwipsPerPixel));
        Settings::save(kForm, QStringLiteral("FormHeight"), QString::number(g.height() * kTwipsPerPixel));
    }
    QHeaderView* h = m_list->horizontalHeader();
    for (int i = 0; i < ListColumn::Count; ++i) {
        const QString key = QString::fromLatin1(ListColumn::info(i).key);
        // The title's own width, without the spare share a wide window lends it.
        const int pixels = i == ListColumn::MovieTitle ? m_list->fillColumnBaseWidth() : h->sectionSize(i);
        // A hidden column is written as 0, which InitieraKolumner reads back as hidden.
        const int width = h->isSectionHidden(i) ? 0 : pixels * kTwipsPerPixel;
        Settings::save(kColumns, QStringLiteral("Width_") + key, QString::number(width));
        Settings::save(kColumns, QStringLiteral("Pos_") + key, QString::number(h->visualIndex(i) + 1));
    }
    Settings::save(kSettings, QStringLiteral("WindowStateMaximized"),
                   maximized ? QStringLiteral("1") : QStringLiteral("0"));
}

// Reads "x,y" in settings units. For example, "1500,300" moves the window to 100, 20. A missing
// width or height keeps the current size.
void frmMain::restoreWindowPosition() {
    const QString pos = Settings::read(kForm, QStringLiteral("FormPosition"));
    // A position saved while minimized has negative coordinates: such a window would be off screen.
    if (pos.isEmpty() || pos.startsWith(u'-') || pos.contains(QStringLiteral(",-"))) {
        move(0, 0);
    } else {
        const QStringList parts = pos.split(u',');
        // A value without a comma gives 0 for the missing coordinate.
        move(parts.value(0).toInt() / kTwipsPerPixel, parts.value(1).toInt() / kTwipsPerPixel);
    }
    const QString w = Settings::read(kForm, QStringLiteral("FormWidth"));
    const QString h = Settings::read(kForm, QStringLiteral("FormHeight"));
    if (!w.isEmpty() && !h.isEmpty())
        resize(w.toInt() / kTwipsPerPixel, h.toInt() / kTwipsPerPixel);
}

// Warns once per window if the screen is below 800 by 600. Without any screen, the minimum itself
// is used as the available area.
void frmMain::applyMinimumSize() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kMinWidth, kMinHeight);
    if ((available.width() < 800 || available.height() < 600) && !m_screenWarned) {
        m_screenWarned = true;
        Prompter::current().message(
            QStringLiteral("The resolution must be at least 800x600 to be able to run Kestrova"),
            Icon::Error);
    }
    // A small screen caps the minimum instead of ending the program.
    setMinimumSize(std::min(kMinWidth, available.width()), std::min(kMinHeight, available.height()));
}

// Start-up and the collection

void frmMain::startUp(const QString& file) {
    // If the lock is not taken, the exit is queued. Called here, before the event loop runs, a
    // direct exit would have no effect; queued, it ends the program as soon as the loop starts.
    if (!m_collection.acquireInstanceLock()) {
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::exit(1); }, Qt::QueuedConnection);
        return;
    }
    runReported(QStringLiteral("frmMain_Form_Load"), [&] {
        restoreWindowPosition();
        applyMinimumSize();
        QDir covers(Paths::inProgramFolder(QStringLiteral("Covers")));
        // Files matching vb*.tmp in the Covers folder are deleted on every start.
        for (const QString& f : covers.entryList({QStringLiteral("vb*.tmp")}, QDir::Files))
            covers.remove(f);
        QDir().mkpath(Paths::inProgramFolder(QStringLiteral("Thumbs")));
        Settings::save(kSettings, QStringLiteral("AppPath"), Paths::programFolder());
        Settings::save(kSettings, QStringLiteral("Ver"), Version::current());
        m_pane->showTab(DetailPane::TabFilm);
        m_collection.UpdateRecentMenu();
        m_initNy = false;
        // Starts as Refused, so no attempt to open counts as failure and leads to a new collection
        // below.
        int status = CollectionFile::Refused;
        bool autoloaded = false;
        const bool autoStart =
            Settings::read(kSettings, QStringLiteral("AutoStartProjekt"), QStringLiteral("0")) != u"0";
        if (!file.isEmpty()) {
            // A file named at start is opened in place of the last one; it reports its own failure.
            autoloaded = true;
            status = m_collection.OpenChosenFile(file);
        } else if (autoStart && m_recent[0]->isVisible()) {
            autoloaded = true;
            // The newest entry the menu shows, by its stored slot (an emptied "Recent1" leaves it elsewhere).
            status = m_collection.mnuRecent(m_recent[0]->data().toInt());
            // A declined open is the user's own choice and shows no warning.
            if (status != CollectionFile::Opened && status != CollectionFile::Declined)
                Prompter::current().message(
                    QStringLiteral("The file path has probably been altered.\nKestrova "
                                   "failed autoloading last project."));
        }
        // A new empty collection is started unless a file really opened and is connected. m_initNy
        // was cleared before the open, and if the open sets it, that also forces a new collection.
        if (!autoloaded || status != CollectionFile::Opened || m_initNy || !m_collection.isConnected())
            m_collection.New();
        m_pane->RensaForm();
        FixaKnappar(false, false);
        showCount();
        action(QStringLiteral("mnuCheckForNewVersion"))
            ->setChecked(Settings::read(kSettings, QStringLiteral("AutoUpgrade"), QStringLiteral("1")) ==
                         u"1");
        // Maximizing is applied last, after the saved normal geometry, so un-maximizing returns to
        // that geometry.
        if (Settings::read(kSettings, QStringLiteral("WindowStateMaximized"), QStringLiteral("0")) == u"1")
            setWindowState(windowState() | Qt::WindowMaximized);
        m_pane->focusTitle();
    });
    if (qEnvironmentVariableIsSet("KESTROVA_SCREENSHOT"))
        QTimer::singleShot(300, this, &frmMain::takeScreenshots);
    // The benchmark's hook: end as soon as the window with its list has been drawn once.
    if (qEnvironmentVariableIsSet("KESTROVA_EXIT_WHEN_SHOWN"))
        QTimer::singleShot(0, this, [this] {
            grab();
            m_collection.closeAtExit();
            QApplication::exit(0);
        });
}

// The screenshot script's hook: the first movie shown, one picture per page, then the program ends.
void frmMain::takeScreenshots() {
    const QString prefix = qEnvironmentVariable("KESTROVA_SCREENSHOT");
    // An empty list skips the click, so the pictures show an empty pane.
    if (m_model->rowCount())
        clickRow(0);
    for (int tab = 0; tab < m_pane->tabs()->count(); ++tab) {
        m_pane->showTab(tab);
        // Processing events lets the new tab paint before it is grabbed. Pages are saved as
        // prefix-1.png, prefix-2.png and so on.
        QApplication::processEvents();
        grab().save(QStringLiteral("%1-%2.png").arg(prefix).arg(tab + 1));
    }
    // The options, one picture per page.
    frmOptions options(m_collection.db(), {}, this);
    options.show();
    auto* pages = options.findChild<QTabWidget*>(QStringLiteral("tabOptions"));
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        options.grab().save(QStringLiteral("%1-options-%2.png").arg(prefix).arg(page + 1));
    }
    options.close();
    m_collection.closeAtExit();
    QApplication::exit(0);
}

// The project Save action's enabled state is itself the collection's unsaved flag; no separate
// field holds it.
bool frmMain::saveEnabled() const {
    return action(QStringLiteral("mnuArkiv_SparaProjekt"))->isEnabled();
}

void frmMain::setSaveEnabled(bool enabled) {
    action(QStringLiteral("mnuArkiv_SparaProjekt"))->setEnabled(enabled);
}

// Lookups and media load first, then captions and name tables, and the movie rows come last.
void frmMain::reloadCollection() {
    m_pane->loadLookups();
    LaddaMedia();
    applyCustomCaptions();
    refreshListNames();
    LaddaFilmer();
}

void frmMain::clearForNewCollection() {
    m_pane->RensaForm();
    FixaKnappar(false, false);
    clearSelection();
    showCount();
}

void frmMain::applyCustomCaptions() {
    System system(m_collection.db());
    system.GetSystemParams();
    const std::array<QString, 6> captions{system.Custom1Caption(), system.Custom2Caption(),
                                          system.Custom3Caption(), system.Custom4Caption(),
                                          system.Custom5Caption(), system.Custom6Caption()};
    m_pane->setCustomCaptions(captions);
    m_model->setCustomCaptions(captions);
    // The six custom columns are taken to be consecutive, starting at Custom1, and their menu
    // items get the same captions.
    for (int i = 0; i < 6; ++i)
        m_columnItems[ListColumn::Custom1 + i]->setText(captions[size_t(i)]);
}

void frmMain::refreshListNames() {
    ListNames names;
    // Loads every id and name pair of one table into a hash keyed by id. The table and column
    // names are fixed literals from the three calls below.
    const auto read = [&](const char* table, const char* id, const char* name, QHash<qint32, QString>& into) {
        const QueryResult r =
            m_collection.db().query(QStringLiteral("SELECT %1,%2 FROM %3")
                                        .arg(QLatin1String(id), QLatin1String(name), QLatin1String(table)));
        for (int row = 0; row < r.rowCount(); ++row)
            into.insert(qint32(r.number(0, row)), r.text(1, row));
    };
    read("Bildformat", "BifID", "BifNamn", names.pictureFormats);
    read("Ljudformat", "LjfID", "LjfNamn", names.audioFormats);
    read("Aldersgranser", "AlgID", "AlgNamn", names.ageRatings);
    m_model->setNames(names);
}

void frmMain::showRecentMenu(const QList<RecentEntry>& entries) {
    // Shows up to eight entries, and entries beyond eight are ignored. Each item's data holds the
    // stored slot that startUp passes to mnuRecent.
    for (int i = 0; i < 8; ++i) {
        const bool visible = i < entries.size();
        m_recent[i]->setVisible(visible);
        if (visible) {
            m_recent[i]->setText(entries[i].caption);
            m_recent[i]->setData(entries[i].slot);
        }
    }
    // The separator is hidden when there are no recent entries at all.
    m_recentSeparator->setVisible(!entries.isEmpty());
}

// Override cursors stack, so each setBusy(true) needs its own setBusy(false).
void frmMain::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmMain::showCount() {
    runReported(QStringLiteral("frmMain_VisaAntal"), [&] {
        // Reads "rows listed / movies in the collection", for example "12 / 340". With no
        // connection, the total is 0.
        mintAntalFilmer = 0;
        if (m_collection.isConnected()) {
            Film counter(m_collection.db());
            mintAntalFilmer = counter.AntalFilmer();
        }
        m_panels[1]->setText(QStringLiteral("%1 / %2").arg(m_model->rowCount()).arg(mintAntalFilmer));
    });
}

// The list

void frmMain::LaddaFilmer() {
    // Replaces all rows, re-sorts them by the current column, and forgets the shown movie, so no
    // row is marked afterwards.
    Filmer filmer(m_collection.db());
    m_model->setResult(filmer.HämtaFilmer());
    sortList();
    m_shownId = 0;
    clearSelection();
    showCount();
    if (m_model->rowCount())
        m_list->scrollToTop();
}

void frmMain::sortList() {
    m_list->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_model->sort(m_sortColumn, m_sortOrder);
}

// While the rollback is alive, m_programmaticSelection is true and the selection handler ignores
// what this call does. The old value comes back when the function ends. A negative row clears the
// selection.
void frmMain::selectRow(int row) {
    const QScopedValueRollback<bool> quiet(m_programmaticSelection, true);
    if (row < 0) {
        m_list->selectionModel()->clear();
    } else {
        const QModelIndex index = m_model->index(row, 0);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        m_list->scrollTo(index);
    }
}

void frmMain::clearSelection() {
    selectRow(-1);
    // Forgetting the id means the empty-selection branch of onUserSelection no longer restores a
    // row.
    m_shownId = 0;
}

// It is not muted, so onUserSelection runs and loads the movie, including the save question.
void frmMain::clickRow(int row) {
    // Selected as the user selects: the selection handler shows it.
    m_list->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
}

void frmMain::onUserSelection() {
    if (m_programmaticSelection)
        return;
    // Only the first selected row is used when several are selected.
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        // Ctrl+click took the highlight off the shown movie: the list keeps showing which one the pane
        // holds, so Delete never acts on a movie the user cannot see marked.
        if (m_shownId)
            selectRow(m_model->rowOfMovie(m_shownId));
        return;
    }
    onCurrentRowChanged(selected.first().row());
}

void frmMain::onCurrentRowChanged(int row) {
    runReported(QStringLiteral("frmMain_lvwStd_ItemClick"), [&] {
        // Picking the shown movie again does nothing, unless the pane holds a new, unsaved movie.
        // In that case the row is treated as a fresh choice.
        const qint32 id = m_model->movieId(row);
        if (id == m_shownId && !m_pane->film().Ny())
            return;
        const qint32 previous = m_shownId;
        // If the user cancels the save question, the selection goes back to the previous movie's
        // row, or is cleared when there was none.
        if (!KollaOmSparaFilm()) {
            // The pane keeps its edits, and the list the row they belong to.
            selectRow(previous ? m_model->rowOfMovie(previous) : -1);
            return;
        }
        // The row is looked up again by id, because saving a new movie in KollaOmSparaFilm inserts
        // a row and can shift the index first passed in.
        const int now = m_model->rowOfMovie(id);
        selectRow(now);
        // A movie that cannot be loaded leaves the pane unchanged, turns Delete and Save off, and
        // clears the selection and shown id.
        if (!m_pane->loadFilm(id)) {
            Prompter::current().message(HämtaText(Txt::CouldntFindTheMovie), Icon::Warning,
                                        HämtaText(Txt::Error));
            FixaKnappar(false, false);
            clearSelection();
            return;
        }
        m_shownId = id;
        m_pane->VisaFilm();
        // A front cover found under a corrected path leaves Save on, so the new path can be kept.
        FixaKnappar(true, m_pane->coverPathCorrected());
        action(QStringLiteral("mnuKopieraFilm"))->setEnabled(true);
    });
}

// Builds the list row's values from the pane's film and the names the pane holds for its lookups.
static ListValues valuesOf(DetailPane& pane) {
    return ListValues::fromFilm(pane.film(), pane.borrowerName(), pane.regionName(), pane.mediaTypeName(),
                                pane.mediaFileName(), pane.mediaCodecName());
}

void frmMain::addListRow() {
    // The model puts the row at its sorted place: no sort of the whole list per new movie. The insert
    // moves the selection along; that move is not the user choosing another movie.
    int row = -1;
    {
        const QScopedValueRollback<bool> quiet(m_programmaticSelection, true);
        row = m_model->addRow(valuesOf(*m_pane));
    }
    // This runs outside the scope block, and selectRow mutes the handler on its own.
    selectRow(row);
}

void frmMain::updateListRow() {
    // The row is found by the film's number. A movie that is not in the list is not updated.
    const int row = m_model->rowOfMovie(m_pane->film().FilmNr());
    if (row >= 0)
        m_model->updateRow(row, valuesOf(*m_pane));
}

// The movie commands

void frmMain::FixaKnappar(std::optional<bool> tabort, std::optional<bool> spara) {
    // An empty optional leaves that action as it is. For example, FixaKnappar({}, true) only
    // enables the movie's Save.
    if (tabort)
        action(QStringLiteral("mnuFilm_TaBort"))->setEnabled(*tabort);
    // "Save database" follows the collection's own changes, never the pane's.
    if (spara)
        action(QStringLiteral("mnuFilm_Spara"))->setEnabled(*spara);
}

bool frmMain::paneChanged() const {
    // The movie Save action's enabled state is the pane's unsaved-edits flag.
    return action(QStringLiteral("mnuFilm_Spara"))->isEnabled();
}

// Returns true when the caller may go on and change or close the pane. No edits means no question.
// Yes returns the result of the save, so a failed check or save keeps the caller where it is. No
// turns Save off and lets the caller go on. Cancel, or closing the box, returns false.
bool frmMain::KollaOmSparaFilm() {
    if (!paneChanged())
        return true;
    // The title box names a new movie. A shown movie is named by its stored title from the list
    // row instead.
    QString name = m_pane->txt(1)->text();
    if (m_shownId) {
        const int row = m_model->rowOfMovie(m_shownId);
        if (row >= 0)
            name = m_model->cell(row, ListColumn::MovieTitle);
    }
    switch (Prompter::current().ask(
        QStringLiteral("Do you want to save changes to ") + name + QStringLiteral("?"),
        Prompter::defaultTitle(), Prompter::Buttons::YesNoCancel, Icon::Question)) {
    case Prompter::Answer::Yes:
        return SparaFilm(true);
    case Prompter::Answer::No:
        FixaKnappar({}, false);
        return true;
    default:
        return false;
    }
}

void frmMain::RensaFilm() {
    if (!KollaOmSparaFilm())
        return;
    m_pane->RensaForm();
    FixaKnappar(false, false);
    action(QStringLiteral("mnuKopieraFilm"))->setEnabled(false);
    clearSelection();
    m_pane->focusTitle();
}

bool frmMain::SparaFilm(bool savePrevious) {
    bool saved = false;
    runReported(QStringLiteral("frmMain_SparaFilm"), [&] {
        Q_UNUSED(savePrevious);
        // A failed field check ends here with saved still false, and nothing is written.
        if (!m_pane->KollaFält())
            return;
        Film& film = m_pane->film();
        // Read before the pane's fields are copied into the object, since Ny is what decides
        // between adding a row and updating one.
        const bool isNew = film.Ny();
        m_pane->OverforInfoTillObjektet();
        if (isNew) {
            // The number shown was free when the pane was cleared; another save may have taken it since.
            Film probe(m_collection.db());
            // For example, if the pane was cleared showing 41 and another save has taken 41 since,
            // the next free number is used instead.
            if (film.FilmNr() <= 0 || probe.FinnsFilmNr(QString::number(film.FilmNr())))
                film.setFilmNr(probe.CalculateNextAvailableMovieNr());
        }
        // The pane's actor, credit, subtitle and language lists are saved together with the film.
        FilmChildren children;
        children.cast = &m_pane->actors();
        children.credits = &m_pane->credits();
        children.subtitles = &m_pane->subtitles();
        children.spokenLanguages = &m_pane->spokenLanguages();
        if (!film.Save(children)) {
            Prompter::current().message(HämtaText(Txt::CouldntFindTheMovie), Icon::Warning,
                                        HämtaText(Txt::Error));
            return;
        }
        saved = true;
        film.setNy(false);
        m_collection.setChanged();
        // A new movie gets its own list row, and then the pane is cleared for the next entry. An
        // existing movie has its row updated and stays shown, with Delete on and Save off.
        if (isNew) {
            addListRow();
            showCount();
            m_pane->RensaForm();
            clearSelection();
            FixaKnappar(false, false);
            action(QStringLiteral("mnuKopieraFilm"))->setEnabled(false);
            m_pane->focusTitle();
        } else {
            updateListRow();
            FixaKnappar(true, false);
            m_list->setFocus();
        }
    });
    return saved;
}

void frmMain::TaBortFilm() {
    // The movie the pane shows, which is the one selected in the list; a new movie has nothing to delete.
    const qint32 id = m_shownId;
    if (!id)
        return;
    if (Prompter::current().ask(HämtaText(Txt::DoYouWantToDeleteThis), Prompter::defaultTitle(),
                                Prompter::Buttons::OkCancel, Icon::Question) != Prompter::Answer::Ok)
        return;
    // The stored record is removed first. The list row is then removed with the handler muted, so
    // the selection moving off that row does not load another movie.
    Film film(m_collection.db());
    film.TaBort(id);
    const int row = m_model->rowOfMovie(id);
    if (row >= 0) {
        const QScopedValueRollback<bool> quiet(m_programmaticSelection, true);
        m_model->removeMovieRow(row);
    }
    m_collection.setChanged();
    showCount();
    m_pane->RensaForm();
    clearSelection();
    FixaKnappar(false, false);
    action(QStringLiteral("mnuKopieraFilm"))->setEnabled(false);
    m_pane->focusTitle();
}

void frmMain::KopieraFilm() {
    // Copying needs a shown movie and a non-empty new name; cancelling the question gives an empty
    // name and ends here.
    if (!m_shownId)
        return;
    const QString name = frmAskQuestion::ask(this, QStringLiteral("Duplicate Movie"),
                                             QStringLiteral("Duplicate movie to the following name"));
    if (name.isEmpty())
        return;
    Database& db = m_collection.db();
    // The record as stored: edits not yet saved stay out of the copy.
    Film copy(db);
    // The copy is loaded from the stored record; if the shown id is no longer stored, nothing is
    // copied.
    if (!copy.Finns(m_shownId))
        return;
    const qint32 nr = copy.CalculateNextAvailableMovieNr();
    copy.setNy(true);
    copy.setFilmNr(nr);
    copy.setFilmNamn(name);
    Credits credits(db);
    Credit probe(db);
    // The credits are re-created under the new movie number with fresh, consecutive ids. For
    // example, with 500 available and three credits, they become 500, 501 and 502.
    qint32 creditId = probe.GetAvailableID();
    for (const Credit& c : m_pane->credits())
        credits.Add(creditId++, nr, c.CreditTypeID, c.CreditedPeopleID, c.Comment, c.CreditTypeName,
                    c.CreditedPeopleName);
    FilmChildren children;
    children.cast = &m_pane->actors();
    children.credits = &credits;
    children.subtitles = &m_pane->subtitles();
    children.spokenLanguages = &m_pane->spokenLanguages();
    if (!copy.Save(children))
        return;
    m_collection.setChanged();
    // After the save, the pane shows the copy, and its new row is added to the list and selected.
    m_pane->loadFilm(nr);
    m_pane->VisaFilm();
    m_shownId = nr;
    addListRow();
    showCount();
    FixaKnappar(true, false);
    m_list->setFocus();
}

void frmMain::RandomMovie() {
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    // bounded(n) gives a row from 0 to n - 1. clickRow then loads that movie, with the usual save
    // question.
    const int row = int(QRandomGenerator::global()->bounded(n));
    clickRow(row);
    m_list->scrollTo(m_model->index(row, 0));
    m_list->setFocus();
}

// 0 cuts, 1 copies and 2 pastes; any other value does nothing. Read-only boxes allow only copy,
// and a focus widget that is not a text box is left alone.
void frmMain::clipboardCommand(int which) {
    QWidget* w = QApplication::focusWidget();
    if (!isTextBox(w))
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (which == 0 && !e->isReadOnly())
            e->cut();
        else if (which == 1)
            e->copy();
        else if (which == 2 && !e->isReadOnly())
            e->paste();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (which == 0 && !m->isReadOnly())
            m->cut();
        else if (which == 1)
            m->copy();
        else if (which == 2 && !m->isReadOnly())
            m->paste();
    }
}

void frmMain::openPage(const QString& url) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = Prompter::current().openUrl(url);
    QApplication::restoreOverrideCursor();
    // Told with the normal pointer back.
    if (!opened)
        WebPages::cannotOpen(url);
}

// Switching to another tab is a plain showTab. Pressing the key of the tab already showing passes
// true as the second argument.
void frmMain::hotKey(int tab) {
    if (m_pane->tabs()->currentIndex() != tab)
        m_pane->showTab(tab);
    else
        m_pane->showTab(tab, true);
}

// Keys: Enter as Tab, the access keys of tabs 1 to 5, and the Ctrl keys text boxes would keep.

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key presses and shortcut overrides in widgets of this window are handled. Every other
    // event, and every event in other windows, passes through unchanged.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped, so the keypad's Enter counts as a plain Enter and keypad digits
    // match like the main keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;

    static const struct {
        Qt::Key key;
        int tab;
    } hotKeys[] = {{Qt::Key_M, 0}, {Qt::Key_N, 1}, {Qt::Key_G, 2}, {Qt::Key_L, 3}, {Qt::Key_U, 4}};
    if (mods == Qt::AltModifier) {
        for (const auto& h : hotKeys) {
            if (key->key() == h.key) {
                // Accepting the override stops the Alt key from acting as a shortcut and makes Qt
                // deliver it as a key press, which the branch below then turns into the tab
                // switch.
                if (type == QEvent::ShortcutOverride)
                    event->accept();
                else
                    hotKey(h.tab);
                return true;
            }
        }
    }
    if (type == QEvent::ShortcutOverride) {
        // A text box claims Ctrl keys for itself (Ctrl+E: end of line, Ctrl+A: select all); here they
        // belong to the menu commands. The editable combos keep their own clipboard keys.
        if ((mods & Qt::ControlModifier) && (isTextBox(w) || qobject_cast<QLineEdit*>(w))) {
            const QKeySequence pressed(key->keyCombination());
            for (QAction* a : std::as_const(m_actions)) {
                if (!a->isEnabled() || !a->isVisible() || a->shortcut() != pressed)
                    continue;
                const QString name = a->objectName();
                if (!isTextBox(w) && name.startsWith(QStringLiteral("mnuRedigera_")))
                    continue;
                // Returning true without accepting the override means the text box does not claim
                // the key, so the shortcut goes to the matching action. Edit-menu actions are not
                // let through from a combo's line edit.
                return true;
            }
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
        m_pane->isAncestorOf(w) && !qobject_cast<QPlainTextEdit*>(w) &&
        !qobject_cast<QPlainTextEdit*>(w->parentWidget())) {
        // An open combo drop-down keeps Enter to pick its item. Elsewhere in the pane, Enter moves
        // focus like Tab. Multi-line edits, and their viewport, are left alone, so Enter there
        // still starts a new line.
        if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->view()->isVisible())
            return QMainWindow::eventFilter(watched, event);
        focusNextChild();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Shutdown

void frmMain::closeEvent(QCloseEvent* event) {
    // Closing goes ahead only if the pane's save question lets it and the collection's save check
    // then agrees. Otherwise the close event is ignored and the window stays open.
    bool close = false;
    runReported(QStringLiteral("frmMain_Form_QueryUnload"), [&] {
        if (!KollaOmSparaFilm())
            return;
        close = m_collection.KollaOmSparaProjekt(HämtaText(Txt::DoYouWantToSaveChanges));
    });
    if (!close) {
        event->ignore();
        return;
    }
    runReported(QStringLiteral("frmMain_Form_Unload"), [&] {
        // Settings are saved only on a close that goes ahead, and closeAtExit runs after them.
        QFile::remove(Paths::inProgramFolder(QStringLiteral("imdb.htm")));
        SparaFormInstallningar();
    });
    m_collection.closeAtExit();
    event->accept();
}

} // namespace kestrova
