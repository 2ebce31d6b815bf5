#include "mainwindow/MainCommands.h"

#include "exchange/ui/ExportDialog.h"
#include "exchange/ui/frmImportCSV.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/Icons.h"
#include "mainwindow/MovieListView.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmUnderhall.h"
#include "mainwindow/frmWorking.h"
#include "online/ui/frmZEMAContributorSettings.h"
#include "store/Felrapport.h"
#include "store/Settings.h"
#include "store/TextTable.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

struct MainCommands::Row {
    enum Kind { Menu, Command, Separator, RecentFiles, ListColumns };
    enum Flag { Disabled = 1, Hidden = 2, Checkable = 4, Checked = 8, Grouped = 16 };
    Kind kind;
    const char* menu; // the menu it sits in by object name; nullptr: the menu bar
    const char* name; // the object name
    int text;         // the caption's number in the text table; -1: the caption below
    const char* caption;
    QKeySequence key;
    void (MainCommands::*handler)(); // nullptr: its window is not part of this program yet
    int flags;
    const char* theme; // the picture's freedesktop name; ours stands in where the theme has none
    const char* own;   // our own picture; with no theme name it is always used
};

namespace {

using Row = MainCommands::Row;
using M = MainCommands;
using K = QKeySequence;
constexpr auto Menu = Row::Menu;
constexpr auto Cmd = Row::Command;
constexpr auto Sep = Row::Separator;

// The menu bar in order. Commands without a window of their own yet are shown disabled, so the menus
// keep their shape.
const Row kMenuRows[] = {
    {Menu, nullptr, "mnuArkiv", 0, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuArkiv", "mnuArkiv_Ny", 10, nullptr, K(Qt::Key_F2), &M::newCollection, 0, "document-new", "document-new"},
    {Cmd, "mnuArkiv", "mnuArkiv_Öppna", 11, nullptr, K(Qt::Key_F3), &M::openCollection, 0, "document-open",
     "document-open"},
    {Cmd, "mnuArkiv", "mnuArkiv_SparaProjekt", 12, nullptr, K(Qt::Key_F4), &M::saveCollection, Row::Disabled,
     "document-save", "document-save"},
    {Cmd, "mnuArkiv", "mnuArkiv_SparaProjektSom", 13, nullptr, K(Qt::Key_F5), &M::saveCollectionAs, 0, nullptr,
     nullptr},
    {Sep, "mnuArkiv", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuArkiv", "mnuFilm_Print", 41, nullptr, K(Qt::CTRL | Qt::Key_P), nullptr, 0, "document-print",
     "document-print"},
    {Cmd, "mnuArkiv", "mnuPrintDVDCover", -1, "Print DVD cover", {}, nullptr, 0, "media-optical", "disc"},
    {Menu, "mnuArkiv", "mnuExportera", 52, nullptr, {}, nullptr, 0, "document-export", "export"},
    {Cmd, "mnuExportera", "mnuExporteraXML", -1, "XML", {}, &M::exportXML, 0, nullptr, nullptr},
    {Cmd, "mnuExportera", "mnuExporteraCSV", -1, "CSV", {}, &M::exportCSV, 0, nullptr, nullptr},
    {Menu, "mnuArkiv", "mnuImportera", -1, "Import", {}, nullptr, 0, "document-import", "import"},
    {Cmd, "mnuImportera", "mnuImporteraCSV", -1, "CSV", {}, &M::importCSV, 0, nullptr, nullptr},
    {Sep, "mnuArkiv", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuArkiv", "mnuProjekt_Språk", 44, nullptr, {}, nullptr, Row::Hidden, nullptr, nullptr},
    {Cmd, "mnuArkiv", "mnuDatabaseMaintenance", -1, "Database maintenance", {}, nullptr, Row::Hidden, nullptr,
     nullptr},
    {Cmd, "mnuArkiv", "mnuProjekt_Inställningar", 28, nullptr, K(Qt::Key_F6), nullptr, 0, "preferences-system",
     "preferences"},
    {Sep, "mnuArkiv", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Row::RecentFiles, "mnuArkiv", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuArkiv", "mnuArkiv_Avsluta", 14, nullptr, {}, &M::exit, 0, "application-exit", "exit"},

    {Menu, nullptr, "mnuZEMA", -1, "Z&EMAb", {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuZEMA", "mnuZEMA_DownloadMovieData", -1, "ZEMAb Downloader", K(Qt::Key_F7), nullptr, 0, "go-down",
     "service-download"},
    {Cmd, "mnuZEMA", "mnuZEMA_SendMovieData", -1, "ZEMAb Administrator", K(Qt::Key_F8), nullptr, 0, "go-up",
     "service-upload"},
    {Cmd, "mnuZEMA", "mnuZEMAbThumbnails", -1, "ZEMAb Thumbnails", K(Qt::Key_F9), nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuZEMA", "mnuZEMA_ContributorSettings", -1, "ZEMAb User Manager", {}, &M::contributorSettings, 0,
     nullptr, nullptr},
    {Menu, "mnuZEMA", "mnuZEMAbOnlineMovieCollection", -1, "ZEMAb Online Movie Collection", {}, nullptr, 0, nullptr,
     nullptr},
    {Cmd, "mnuZEMAbOnlineMovieCollection", "mnuUploadMovieList", -1, "Upload your movie list to ZEMAb", {}, nullptr,
     0, nullptr, nullptr},
    {Cmd, "mnuZEMAbOnlineMovieCollection", "mnuDeleteMovieList", -1, "Delete your movie list from ZEMAb", {},
     nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuZEMAbOnlineMovieCollection", "mnuViewMovieList", -1, "View your movie collection online", {}, nullptr,
     0, nullptr, nullptr},
    {Menu, "mnuZEMA", "mnuZEMAbOnlineBackup", -1, "ZEMAb Online Backup", {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuZEMAbOnlineBackup", "mnuOnlineBackup", -1, "Backup your KSV-file online", {}, nullptr, 0, nullptr,
     nullptr},
    {Cmd, "mnuZEMAbOnlineBackup", "mnuOnlineRestore", -1, "Restore your KSV-file from online backup", {}, nullptr, 0,
     nullptr, nullptr},
    {Menu, "mnuZEMA", "mnuZEMAbTools", -1, "ZEMAb Tools", {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuZEMAbTools", "mnuThumbnailGenerator", -1, "Thumbnail generator", {}, nullptr, 0, nullptr, nullptr},
    {Menu, "mnuZEMA", "mnuZEMAbStats", -1, "ZEMAb Statistics", {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuZEMAbStats", "mnuTop100_0", -1, "Top 100 collected movies", {}, &M::top100Collected, 0, nullptr,
     nullptr},
    {Cmd, "mnuZEMAbStats", "mnuTop100_1", -1, "Top 100 movie collectors", {}, &M::top100Collectors, 0, nullptr,
     nullptr},
    {Cmd, "mnuZEMAbStats", "mnuTop100_2", -1, "Top 100 movie uploaders", {}, &M::top100Uploaders, 0, nullptr,
     nullptr},
    {Cmd, "mnuZEMAbStats", "mnuTop100_3", -1, "Top 100 movie updaters", {}, &M::top100Updaters, 0, nullptr, nullptr},
    {Cmd, "mnuZEMAbStats", "mnuTop100_4", -1, "Top 100 UPC uploaders", {}, &M::top100UPCUploaders, 0, nullptr,
     nullptr},
    {Cmd, "mnuZEMAbStats", "mnuTop100_5", -1, "Top 100 Image Uploaders", {}, &M::top100ImageUploaders, 0, nullptr,
     nullptr},
    {Cmd, "mnuZEMA", "mnuZEMAb_VisitOnTheWeb", -1, "www.zemab.org", {}, &M::visitService, 0, nullptr, nullptr},
    {Cmd, "mnuZEMA", "mnuZEMAbSupporter", -1, "Become a ZEMAb Supporter", {}, &M::becomeSupporter, 0, nullptr,
     nullptr},

    {Menu, nullptr, "mnuRedigera", 1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuRedigera", "mnuEditCredits", -1, "Edit credits", K(Qt::Key_F11), &M::editCredits, 0, nullptr, nullptr},
    {Sep, "mnuRedigera", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_0", 47, nullptr, K(Qt::CTRL | Qt::Key_F1), &M::editActors, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_1", 51, nullptr, K(Qt::CTRL | Qt::Key_F2), &M::editAudioFormats, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_2", 36, nullptr, K(Qt::CTRL | Qt::Key_F3), &M::editBorrowers, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_3", -1, "Edit genres", K(Qt::CTRL | Qt::Key_F4), &M::editGenres, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_4", 33, nullptr, K(Qt::CTRL | Qt::Key_F5), &M::editLanguages, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_5", 48, nullptr, K(Qt::CTRL | Qt::Key_F6), nullptr, Row::Hidden, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_6", 50, nullptr, K(Qt::CTRL | Qt::Key_F7), &M::editPictureFormats, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_7", 32, nullptr, K(Qt::CTRL | Qt::Key_F8), &M::editAgeRatings, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_8", 49, nullptr, K(Qt::CTRL | Qt::Key_F9), &M::editRegions, Row::Hidden,
     nullptr, nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_9", 31, nullptr, K(Qt::CTRL | Qt::Key_F11), &M::editSubtitles, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_10", 35, nullptr, K(Qt::CTRL | Qt::Key_F12), &M::editTapeLengths, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_11", 34, nullptr, K(Qt::SHIFT | Qt::Key_F1), &M::editTapeTypes, 0, nullptr,
     nullptr},
    {Cmd, "mnuRedigera", "mnuUnderhåll_12", -1, "Edit credited people", K(Qt::SHIFT | Qt::Key_F2),
     &M::editCreditedPeople, 0, nullptr, nullptr},
    {Sep, "mnuRedigera", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuRedigera", "mnuRedigera_KlippUt", 16, nullptr, K(Qt::CTRL | Qt::Key_X), &M::cut, 0, "edit-cut",
     "edit-cut"},
    {Cmd, "mnuRedigera", "mnuRedigera_Kopiera", 15, nullptr, K(Qt::CTRL | Qt::Key_C), &M::copy, 0, "edit-copy",
     "edit-copy"},
    {Cmd, "mnuRedigera", "mnuRedigera_KlistraIn", 17, nullptr, K(Qt::CTRL | Qt::Key_V), &M::paste, 0, "edit-paste",
     "edit-paste"},

    {Menu, nullptr, "mnuVisa", 2, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Menu, "mnuVisa", "mnuListColumns", -1, "List columns", {}, nullptr, 0, nullptr, nullptr},
    {Row::ListColumns, "mnuListColumns", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Menu, "mnuVisa", "mnuVisa_Listikoner", 18, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuVisa_Listikoner", "mnuVisa_Listikoner_Utlånade", 20, nullptr, {}, &M::iconsLentOut,
     Row::Grouped | Row::Checked, nullptr, nullptr},
    {Cmd, "mnuVisa_Listikoner", "mnuVisa_Listikoner_Överspelning", 21, nullptr, {}, &M::iconsReplacement,
     Row::Grouped, nullptr, nullptr},
    {Cmd, "mnuVisa_Listikoner", "mnuVisa_Listikoner_Inga", 22, nullptr, {}, &M::iconsNone, Row::Grouped, nullptr,
     nullptr},
    {Cmd, "mnuVisa", "mnuVisa_Sökalternativ_VisaAllaFilmer", -1, "Show all movies", K(Qt::CTRL | Qt::Key_M),
     &M::showAllMovies, 0, "view-list-details", "view-list"},
    {Menu, "mnuVisa", "mnuShowMovies", -1, "Show movies...", {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuShowMovies", "mnuShowMovies_Recommended", -1, "Recommended", K(Qt::CTRL | Qt::Key_R),
     &M::showRecommended, 0, nullptr, nullptr},
    {Cmd, "mnuShowMovies", "mnuVisa_Sökalternativ_VisaUtlånadeFilmer", -1, "Lent out", K(Qt::CTRL | Qt::Key_O),
     &M::showLentOut, 0, nullptr, nullptr},
    {Cmd, "mnuShowMovies", "mnuVisa_Sökalternativ_MarkeradeFörÖverspelning", -1, "Marked for replacement",
     K(Qt::CTRL | Qt::Key_Q), &M::showReplacement, 0, nullptr, nullptr},
    {Menu, "mnuShowMovies", "mnuShowMedia", -1, "With media...", {}, nullptr, 0, nullptr, nullptr},

    {Menu, nullptr, "mnuFilm", 4, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuFilm", "mnuFilm_Rensa", 37, nullptr, K(Qt::CTRL | Qt::Key_E), &M::clearMovie, 0, "list-add",
     "movie-new"},
    {Cmd, "mnuFilm", "mnuFilm_TaBort", 38, nullptr, K(Qt::CTRL | Qt::Key_D), &M::deleteMovie, 0, "edit-delete",
     "movie-delete"},
    {Cmd, "mnuFilm", "mnuFilm_Spara", 39, nullptr, K(Qt::CTRL | Qt::Key_S), &M::saveMovie, 0, "document-save-as",
     "movie-save"},
    {Sep, "mnuFilm", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuFilm", "mnuAvanceradSökning", 53, nullptr, K(Qt::CTRL | Qt::Key_A), &M::advancedSearch, 0,
     "view-filter", "search-advanced"},
    {Cmd, "mnuFilm", "mnuSnabbSökning", 54, nullptr, K(Qt::CTRL | Qt::Key_F), &M::quickSearch, 0, "edit-find",
     "edit-find"},
    {Cmd, "mnuFilm", "mnuRandomMovie", -1, "Random movie", K(Qt::CTRL | Qt::Key_W), &M::randomMovie, 0, nullptr,
     "random"},
    {Cmd, "mnuFilm", "mnuKopieraFilm", -1, "Duplicate movie", K(Qt::CTRL | Qt::Key_K), &M::duplicateMovie,
     Row::Disabled, nullptr, "duplicate"},
    {Sep, "mnuFilm", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuFilm", "mnuEditPathToMovie", -1, "Edit path to movie", {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuFilm", "mnuPlayMovie", -1, "Play movie", {}, nullptr, 0, nullptr, nullptr},

    {Menu, nullptr, "mnuHjälp", 5, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuHjälp", "mnuHjälp_Hjälp", 216, nullptr, K(Qt::Key_F1), &M::help, 0, "help-browser", "help"},
    {Cmd, "mnuHjälp", "mnuHjälp_DagensTips", 215, nullptr, {}, &M::tipOfTheDay, 0, "help-hint", "tip"},
    {Cmd, "mnuHjälp", "mnuCheckForNewVersion", -1, "Check for new version on startup", {}, &M::checkForNewVersion,
     Row::Checkable, nullptr, nullptr},
    {Cmd, "mnuHjälp", "mnuPleaseDonate", -1, "Please donate", {}, &M::donate, 0, nullptr, nullptr},
    {Cmd, "mnuHjälp", "mnuNewsletter", -1, "Join newsletter", {}, &M::newsletter, Row::Hidden, nullptr, nullptr},
    {Menu, "mnuHjälp", "mnuHjälp_SurfaTill", 190, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuHjälp_SurfaTill", "mnuSurfaTill_Produkt", -1, "www.kestrova.org", {}, &M::visitProduct, 0, nullptr,
     nullptr},
    {Cmd, "mnuHjälp_SurfaTill", "mnuSurfaTill_Tillverkare", -1, "www.qelsoftware.org", {}, &M::visitMaker, 0, nullptr,
     nullptr},
    {Sep, "mnuHjälp_SurfaTill", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuHjälp_SurfaTill", "mnuSurfaTill_ZEMAb", -1, "www.zemab.org", {}, &M::visitServiceFromHelp, 0, nullptr,
     nullptr},
    {Sep, "mnuHjälp", nullptr, -1, nullptr, {}, nullptr, 0, nullptr, nullptr},
    {Cmd, "mnuHjälp", "mnuHjälp_Om", 43, nullptr, K(Qt::Key_F12), &M::about, 0, "help-about", "about"},
};

// The toolbar in order: a command by its object name with its tip; nullptr: a separator.
const struct {
    const char* name;
    const char* tip;
} kToolbar[] = {
    {"mnuArkiv_Avsluta", "Exit  (ALT+F4)"},
    {nullptr, nullptr},
    {"mnuArkiv_Ny", "Start a new database  (F2)"},
    {"mnuArkiv_Öppna", "Open database  (F3)"},
    {"mnuArkiv_SparaProjekt", "Save database  (F4)"},
    {nullptr, nullptr},
    {"mnuRedigera_KlippUt", "Cut to clipboard  (CTRL+X)"},
    {"mnuRedigera_Kopiera", "Copy to clipboard  (CTRL+C)"},
    {"mnuRedigera_KlistraIn", "Paste from clipboard  (CTRL+V)"},
    {nullptr, nullptr},
    {"mnuFilm_Rensa", "Enter new movie  (CTRL+E)"},
    {"mnuFilm_TaBort", "Delete movie from database  (CTRL+D)"},
    {"mnuFilm_Spara", "Save movie to database  (CTRL+S)"},
    {"mnuSnabbSökning", "Perform a fast search  (CTRL+F)"},
    {"mnuAvanceradSökning", "Advanced search  (CTRL+A)"},
    {"mnuFilm_Print", "Print  (CTRL+P)"},
    {nullptr, nullptr},
    {"mnuZEMA_DownloadMovieData", "ZEMAb Downloader (F7)"},
    {"mnuZEMA_SendMovieData", "ZEMAb Administrator (F8)"},
    {nullptr, nullptr},
    {"mnuProjekt_Inställningar", "Options  (F6)"},
    {nullptr, nullptr},
    {"mnuHjälp_Hjälp", "Help  (F1)"},
};

QString captionOf(const Row& row) {
    return row.text >= 0 ? HämtaText(row.text) : QString::fromUtf8(row.caption);
}

QIcon iconOf(const Row& row) { return row.theme ? Icons::themed(row.theme, row.own) : Icons::own(row.own); }

} // namespace

MainCommands::MainCommands(frmMain& window) : QObject(&window), w(window) {}

// Menus and toolbar

void MainCommands::buildMenus() {
    for (const Row& row : kMenuRows) {
        QMenu* menu = row.menu ? m_menus.value(QString::fromUtf8(row.menu)) : nullptr;
        switch (row.kind) {
        case Row::Menu:
            m_menus.insert(QString::fromUtf8(row.name), addMenu(menu, row));
            break;
        case Row::Command:
            addCommand(menu, row);
            break;
        case Row::Separator:
            menu->addSeparator();
            break;
        case Row::RecentFiles:
            addRecentFiles(menu);
            break;
        case Row::ListColumns:
            addListColumns(menu);
            break;
        }
    }
    w.m_mediaMenu = m_menus.value(QStringLiteral("mnuShowMedia"));
}

QMenu* MainCommands::addMenu(QMenu* parent, const Row& row) {
    QMenu* m = parent ? parent->addMenu(captionOf(row)) : w.menuBar()->addMenu(captionOf(row));
    m->setObjectName(QString::fromUtf8(row.name));
    if (row.own)
        m->menuAction()->setIcon(iconOf(row));
    return m;
}

QAction* MainCommands::addCommand(QMenu* menu, const Row& row) {
    QAction* a = menu->addAction(captionOf(row));
    const QString name = QString::fromUtf8(row.name);
    a->setObjectName(name);
    if (!row.key.isEmpty())
        a->setShortcut(row.key);
    if (row.handler)
        connectReported(a, &QAction::triggered, this, QStringLiteral("frmMain_") + name + QStringLiteral("_Click"),
                        row.handler);
    else
        a->setEnabled(false);
    if (row.flags & Row::Disabled)
        a->setEnabled(false);
    if (row.flags & Row::Hidden)
        a->setVisible(false);
    if (row.flags & (Row::Checkable | Row::Grouped))
        a->setCheckable(true);
    if (row.flags & Row::Checked)
        a->setChecked(true);
    if (row.flags & Row::Grouped) {
        auto* group = menu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
        (group ? group : new QActionGroup(menu))->addAction(a);
    }
    if (row.own)
        a->setIcon(iconOf(row));
    w.m_actions.insert(name, a);
    return a;
}

void MainCommands::addRecentFiles(QMenu* menu) {
    for (int i = 0; i < 8; ++i) {
        QAction* a = w.m_recent[i] = menu->addAction(QString());
        a->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        a->setVisible(false);
        connectReported(a, &QAction::triggered, this, QStringLiteral("frmMain_mnuRecent_Click"),
                        [this, i] { openRecent(i); });
    }
    w.m_recentSeparator = menu->addSeparator();
    w.m_recentSeparator->setObjectName(QStringLiteral("mnuSeparator7"));
    w.m_recentSeparator->setVisible(false);
}

void MainCommands::addListColumns(QMenu* menu) {
    for (int i = 0; i < ListColumn::Count; ++i) {
        QAction* a = menu->addAction(QString::fromUtf8(ListColumn::info(i).caption));
        a->setObjectName(QStringLiteral("mnuListColumnItem_%1").arg(i));
        a->setCheckable(true);
        a->setChecked(true);
        connectReported(a, &QAction::triggered, this, QStringLiteral("frmMain_mnuListColumnItem_Click"),
                        [this, i](bool checked) { w.setColumnShown(i, checked); });
        w.m_columnItems << a;
    }
    menu->addSeparator();
    QAction* all = menu->addAction(QStringLiteral("Show all"));
    all->setObjectName(QStringLiteral("mnuListColumnItems_ShowAll"));
    connectReported(all, &QAction::triggered, this, QStringLiteral("frmMain_mnuListColumnItems_ShowAll_Click"),
                    &MainCommands::showAllColumns);
    QAction* none = menu->addAction(QStringLiteral("Show none"));
    none->setObjectName(QStringLiteral("mnuListColumnItems_ShowNone"));
    connectReported(none, &QAction::triggered, this, QStringLiteral("frmMain_mnuListColumnItems_ShowNone_Click"),
                    &MainCommands::showNoColumns);
}

void MainCommands::buildToolbar() {
    QToolBar* bar = w.m_toolbar = w.addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tlbStd"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    for (const auto& b : kToolbar) {
        if (!b.name) {
            bar->addSeparator();
            continue;
        }
        QAction* a = w.action(QString::fromUtf8(b.name));
        a->setToolTip(QString::fromLatin1(b.tip));
        bar->addAction(a);
    }
}

// File

void MainCommands::newCollection() {
    if (!w.KollaOmSparaFilm())
        return;
    w.m_collection.New();
}

void MainCommands::openCollection() {
    if (!w.KollaOmSparaFilm())
        return;
    w.m_collection.Open();
    w.m_pane->RensaForm();
    w.FixaKnappar(false, false);
    w.clearSelection();
    w.showCount();
}

void MainCommands::saveCollection() { w.m_collection.Save(); }

void MainCommands::saveCollectionAs() { w.m_collection.SaveAs(); }

void MainCommands::exportXML() {
    frmExportXML dialog(w.m_collection.db(), &w);
    dialog.exec();
}

void MainCommands::exportCSV() {
    frmExportCSV dialog(w.m_collection.db(), &w);
    dialog.exec();
}

void MainCommands::importCSV() {
    // The import ends by clearing the pane.
    if (!w.KollaOmSparaFilm())
        return;
    // No parent: a window of the main window would be greyed out while the import disables it.
    WorkingWindowProgress working;
    frmImportCSV::MainWindowHooks hooks;
    hooks.reload = [this] {
        w.reloadCollection();
        w.clearForNewCollection();
    };
    hooks.movieAdded = [this](qint32) {
        ++w.mintAntalFilmer;
        w.m_panels[1]->setText(QStringLiteral("%1 / %2").arg(w.m_model->rowCount()).arg(w.mintAntalFilmer));
    };
    frmImportCSV wizard(w.m_collection, working, hooks, &w);
    wizard.exec();
}

void MainCommands::openRecent(int index) {
    if (!w.KollaOmSparaFilm())
        return;
    // The entry's own stored slot: after an emptied entry the visible places move up.
    w.m_collection.mnuRecent(w.m_recent[index]->data().toInt());
    w.m_pane->RensaForm();
    w.FixaKnappar(false, false);
    w.clearSelection();
    w.showCount();
}

void MainCommands::exit() { w.close(); }

// ZEMAb

void MainCommands::contributorSettings() {
    frmZEMAContributorSettings dlg(&w);
    dlg.exec();
}

void MainCommands::top100(int view) {
    w.openPage(WebPages::serviceSite() + QStringLiteral("/stats.asp?viewall=%1").arg(view));
}

void MainCommands::top100Collected() { top100(6); }
void MainCommands::top100Collectors() { top100(5); }
void MainCommands::top100Uploaders() { top100(1); }
void MainCommands::top100Updaters() { top100(2); }
void MainCommands::top100UPCUploaders() { top100(3); }
void MainCommands::top100ImageUploaders() { top100(4); }

void MainCommands::visitService() { w.openPage(WebPages::serviceSite()); }

void MainCommands::becomeSupporter() { w.openPage(WebPages::serviceSite() + QStringLiteral("/supporter.asp")); }

// Edit

void MainCommands::editCredits() { w.editCredits(); }
void MainCommands::editActors() { w.openLookupEditor(frmUnderhall::Actors); }
void MainCommands::editAudioFormats() { w.openLookupEditor(frmUnderhall::AudioFormats); }
void MainCommands::editBorrowers() { w.openLookupEditor(frmUnderhall::Borrowers); }
void MainCommands::editGenres() { w.openGenreEditor(); }
void MainCommands::editLanguages() { w.openLookupEditor(frmUnderhall::Languages); }
void MainCommands::editPictureFormats() { w.openLookupEditor(frmUnderhall::PictureFormats); }
void MainCommands::editAgeRatings() { w.openLookupEditor(frmUnderhall::AgeRatings); }
void MainCommands::editRegions() { w.openLookupEditor(frmUnderhall::Regions); }
void MainCommands::editSubtitles() { w.openLookupEditor(frmUnderhall::Subtitles); }
void MainCommands::editTapeLengths() { w.openLookupEditor(frmUnderhall::TapeLengths); }
void MainCommands::editTapeTypes() { w.openLookupEditor(frmUnderhall::TapeTypes); }
void MainCommands::editCreditedPeople() { w.openLookupEditor(frmUnderhall::CreditedPeopleKind); }

void MainCommands::cut() { w.clipboardCommand(0); }
void MainCommands::copy() { w.clipboardCommand(1); }
void MainCommands::paste() { w.clipboardCommand(2); }

// View

void MainCommands::setIconMode(MovieListModel::IconMode mode) {
    w.m_model->setIconMode(mode);
    w.clearSelection();
}

void MainCommands::iconsLentOut() { setIconMode(MovieListModel::IconMode::LentOut); }
void MainCommands::iconsReplacement() { setIconMode(MovieListModel::IconMode::Replacement); }
void MainCommands::iconsNone() { setIconMode(MovieListModel::IconMode::None); }

void MainCommands::showAllMovies() { w.VisaAllaFilmer(); }
void MainCommands::showRecommended() { w.runFilter(frmMain::Filter::Recommended); }
void MainCommands::showLentOut() { w.runFilter(frmMain::Filter::LentOut); }
void MainCommands::showReplacement() { w.runFilter(frmMain::Filter::Replacement); }

// "Show all" and "Show none" leave the New and Online columns as they are.
void MainCommands::showAllColumns() {
    for (int i = 0; i <= ListColumn::Online - 2; ++i)
        w.setColumnShown(i, true);
}

void MainCommands::showNoColumns() {
    for (int i = 0; i <= ListColumn::Online - 2; ++i)
        w.setColumnShown(i, i == 0);
}

// Movie

void MainCommands::clearMovie() { w.RensaFilm(); }
void MainCommands::deleteMovie() { w.TaBortFilm(); }
void MainCommands::saveMovie() { w.SparaFilm(false); }
void MainCommands::advancedSearch() { w.AdvancedSearch(); }
void MainCommands::quickSearch() { w.Sök(); }
void MainCommands::randomMovie() { w.RandomMovie(); }
void MainCommands::duplicateMovie() { w.KopieraFilm(); }

// Help

void MainCommands::help() { w.openPage(WebPages::helpPage()); }

void MainCommands::tipOfTheDay() { w.showTips(true); }

void MainCommands::checkForNewVersion() {
    Settings::save(QStringLiteral("Settings"), QStringLiteral("AutoUpgrade"),
                   w.action(QStringLiteral("mnuCheckForNewVersion"))->isChecked() ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
}

void MainCommands::donate() { w.openPage(WebPages::productSite() + QStringLiteral("/donate.asp")); }
void MainCommands::newsletter() { w.openPage(WebPages::productSite() + QStringLiteral("/newsletter.asp")); }
void MainCommands::visitProduct() { w.openPage(WebPages::productSite()); }
void MainCommands::visitMaker() { w.openPage(WebPages::makerSite()); }
void MainCommands::visitServiceFromHelp() { w.openPage(WebPages::serviceSite()); }

void MainCommands::about() {
    frmAbout about(&w);
    about.exec();
}
