/*
 * Builds the main window's menus and toolbar from static tables and holds the slots they trigger.
 * buildMenus walks kMenuRows in order, creating each menu before the rows that name it as parent
 * and registering every command action in the window by object name; buildToolbar then looks those
 * actions up by name, so it must run after buildMenus. Most handlers forward to frmMain or open a
 * dialog on the collection's database, and some pass hooks so that a dialog can reload or update
 * the window. The online commands first check for a stored user code.
 */
#include "mainwindow/MainCommands.h"

#include "TextIds.h"
#include "exchange/ui/ExportDialog.h"
#include "exchange/ui/frmImportCSV.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/Icons.h"
#include "mainwindow/MovieListView.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmOptions.h"
#include "mainwindow/frmUnderhall.h"
#include "mainwindow/frmWorking.h"
#include "model/System.h"
#include "online/OnlineAccount.h"
#include "online/ui/frmZEMAContributorSettings.h"
#include "online/ui/frmZEMAbBackup.h"
#include "online/ui/frmZEMAbUploadCollection.h"
#include "printing/ui/frmDVDCoverPrint.h"
#include "printing/ui/frmPrintOut.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "store/TextTable.h"
#include "store/ui/frmDatabaseMaintenance.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace kestrova {

// One row of the menu table. Separator, recent-files and list-column rows use only their kind and
// the menu they go in.
struct MainCommands::Row {
    enum Kind { Menu, Command, Separator, RecentFiles, ListColumns };
    // Flags combine bitwise. Grouped also makes the action checkable and puts it into the single
    // action group of its menu.
    enum Flag { Disabled = 1, Hidden = 2, Checkable = 4, Checked = 8, Grouped = 16 };
    // A caption: its number in the text table, or the text itself.
    struct Caption {
        // An int is taken as a text-table number and a string literal as the caption itself;
        // captionOf prefers the literal when one is set.
        constexpr Caption(int number = -1) : text(number) {}
        constexpr Caption(const char* caption) : literal(caption) {}
        int text = -1;
        const char* literal = nullptr;
    };
    struct Icon {
        const char* theme = nullptr; // the freedesktop name; ours stands in where the theme has none
        const char* own = nullptr;   // our own picture; with no theme name it is always used
    };
    Kind kind;
    const char* menu = nullptr; // the menu it sits in by object name; nullptr: the menu bar
    const char* name = nullptr; // the object name
    Caption caption;
    QKeySequence key;
    void (MainCommands::*handler)() = nullptr; // nullptr: its window is not part of this program yet
    Icon icon;
    int flags = 0;
};

namespace {

using Row = MainCommands::Row;
using M = MainCommands;
using K = QKeySequence;

// The rows of the table.
Row menu(const char* parent, const char* name, Row::Caption caption, Row::Icon icon = {}) {
    // Menus carry no shortcut, handler or flags.
    return Row{Row::Menu, parent, name, caption, {}, nullptr, icon, 0};
}

// With the defaults, a command has no shortcut, no handler (so it is shown disabled), no icon and
// no flags.
Row command(const char* menu, const char* name, Row::Caption caption, const QKeySequence& key = {},
            void (MainCommands::*handler)() = nullptr, Row::Icon icon = {}, int flags = 0) {
    return Row{Row::Command, menu, name, caption, key, handler, icon, flags};
}

Row separator(const char* menu) {
    return Row{Row::Separator, menu, nullptr, {}, {}, nullptr, {}, 0};
}

Row recentFiles(const char* menu) {
    return Row{Row::RecentFiles, menu, nullptr, {}, {}, nullptr, {}, 0};
}

Row listColumns(const char* menu) {
    return Row{Row::ListColumns, menu, nullptr, {}, {}, nullptr, {}, 0};
}

// The menu bar in order. Commands without a window of their own yet are shown disabled, so the menus
// keep their shape.
// clang-format off
const Row kMenuRows[] = {
    menu(nullptr, "mnuArkiv", Txt::File),
    command("mnuArkiv", "mnuArkiv_Ny", Txt::NewDatabase, K(Qt::Key_F2), &M::newCollection, {"document-new", "document-new"}),
    command("mnuArkiv", "mnuArkiv_Öppna", Txt::OpenDatabase, K(Qt::Key_F3), &M::openCollection, {"document-open", "document-open"}),
    command("mnuArkiv", "mnuArkiv_SparaProjekt", Txt::SaveDatabase, K(Qt::Key_F4), &M::saveCollection, {"document-save", "document-save"}, Row::Disabled),
    command("mnuArkiv", "mnuArkiv_SparaProjektSom", Txt::SaveDatabaseAs, K(Qt::Key_F5), &M::saveCollectionAs),
    separator("mnuArkiv"),
    command("mnuArkiv", "mnuFilm_Print", Txt::Print, K(Qt::CTRL | Qt::Key_P), &M::print, {"document-print", "document-print"}),
    command("mnuArkiv", "mnuPrintDVDCover", "Print DVD cover", {}, &M::printDVDCover, {"media-optical", "disc"}),
    menu("mnuArkiv", "mnuExportera", Txt::Export, {"document-export", "export"}),
    command("mnuExportera", "mnuExporteraXML", "XML", {}, &M::exportXML),
    command("mnuExportera", "mnuExporteraCSV", "CSV", {}, &M::exportCSV),
    menu("mnuArkiv", "mnuImportera", "Import", {"document-import", "import"}),
    command("mnuImportera", "mnuImporteraCSV", "CSV", {}, &M::importCSV),
    separator("mnuArkiv"),
    command("mnuArkiv", "mnuProjekt_Språk", Txt::Language, {}, nullptr, {}, Row::Hidden),
    command("mnuArkiv", "mnuDatabaseMaintenance", "Database maintenance", {}, &M::databaseMaintenance),
    command("mnuArkiv", "mnuProjekt_Inställningar", Txt::Options, K(Qt::Key_F6), &M::options, {"preferences-system", "preferences"}),
    separator("mnuArkiv"),
    recentFiles("mnuArkiv"),
    command("mnuArkiv", "mnuArkiv_Avsluta", Txt::Exit, {}, &M::exit, {"application-exit", "exit"}),

    menu(nullptr, "mnuZEMA", "Z&EMAb"),
    command("mnuZEMA", "mnuZEMA_DownloadMovieData", "ZEMAb Downloader", K(Qt::Key_F7), &M::downloadMovieData, {"go-down", "service-download"}),
    command("mnuZEMA", "mnuZEMA_SendMovieData", "ZEMAb Administrator", K(Qt::Key_F8), &M::sendMovieData, {"go-up", "service-upload"}),
    command("mnuZEMA", "mnuZEMAbThumbnails", "ZEMAb Thumbnails", K(Qt::Key_F9)),
    command("mnuZEMA", "mnuZEMA_ContributorSettings", "ZEMAb User Manager", {}, &M::contributorSettings),
    menu("mnuZEMA", "mnuZEMAbOnlineMovieCollection", "ZEMAb Online Movie Collection"),
    command("mnuZEMAbOnlineMovieCollection", "mnuUploadMovieList", "Upload your movie list to ZEMAb", {}, &M::uploadMovieList),
    command("mnuZEMAbOnlineMovieCollection", "mnuDeleteMovieList", "Delete your movie list from ZEMAb", {}, &M::deleteMovieList),
    command("mnuZEMAbOnlineMovieCollection", "mnuViewMovieList", "View your movie collection online", {}, &M::viewMovieList),
    menu("mnuZEMA", "mnuZEMAbOnlineBackup", "ZEMAb Online Backup"),
    command("mnuZEMAbOnlineBackup", "mnuOnlineBackup", "Backup your KSV-file online", {}, &M::onlineBackup),
    command("mnuZEMAbOnlineBackup", "mnuOnlineRestore", "Restore your KSV-file from online backup", {}, &M::onlineRestore),
    menu("mnuZEMA", "mnuZEMAbTools", "ZEMAb Tools"),
    command("mnuZEMAbTools", "mnuThumbnailGenerator", "Thumbnail generator", {}, &M::thumbnailGenerator),
    menu("mnuZEMA", "mnuZEMAbStats", "ZEMAb Statistics"),
    command("mnuZEMAbStats", "mnuTop100_0", "Top 100 collected movies", {}, &M::top100Collected),
    command("mnuZEMAbStats", "mnuTop100_1", "Top 100 movie collectors", {}, &M::top100Collectors),
    command("mnuZEMAbStats", "mnuTop100_2", "Top 100 movie uploaders", {}, &M::top100Uploaders),
    command("mnuZEMAbStats", "mnuTop100_3", "Top 100 movie updaters", {}, &M::top100Updaters),
    command("mnuZEMAbStats", "mnuTop100_4", "Top 100 UPC uploaders", {}, &M::top100UPCUploaders),
    command("mnuZEMAbStats", "mnuTop100_5", "Top 100 Image Uploaders", {}, &M::top100ImageUploaders),
    command("mnuZEMA", "mnuZEMAb_VisitOnTheWeb", "www.zemab.org", {}, &M::visitService),
    command("mnuZEMA", "mnuZEMAbSupporter", "Become a ZEMAb Supporter", {}, &M::becomeSupporter),

    menu(nullptr, "mnuRedigera", Txt::Edit),
    command("mnuRedigera", "mnuEditCredits", "Edit credits", K(Qt::Key_F11), &M::editCredits),
    separator("mnuRedigera"),
    command("mnuRedigera", "mnuUnderhåll_0", Txt::EditActors, K(Qt::CTRL | Qt::Key_F1), &M::editActors),
    command("mnuRedigera", "mnuUnderhåll_1", Txt::EditAudioFormat, K(Qt::CTRL | Qt::Key_F2), &M::editAudioFormats),
    command("mnuRedigera", "mnuUnderhåll_2", Txt::EditBorrowers, K(Qt::CTRL | Qt::Key_F3), &M::editBorrowers),
    command("mnuRedigera", "mnuUnderhåll_3", "Edit genres", K(Qt::CTRL | Qt::Key_F4), &M::editGenres),
    command("mnuRedigera", "mnuUnderhåll_4", Txt::EditLanguages, K(Qt::CTRL | Qt::Key_F5), &M::editLanguages),
    command("mnuRedigera", "mnuUnderhåll_5", Txt::EditMedia, K(Qt::CTRL | Qt::Key_F6), nullptr, {}, Row::Hidden),
    command("mnuRedigera", "mnuUnderhåll_6", Txt::EditPictureFormat, K(Qt::CTRL | Qt::Key_F7), &M::editPictureFormats),
    command("mnuRedigera", "mnuUnderhåll_7", Txt::EditRatings, K(Qt::CTRL | Qt::Key_F8), &M::editAgeRatings),
    command("mnuRedigera", "mnuUnderhåll_8", Txt::EditRegions, K(Qt::CTRL | Qt::Key_F9), &M::editRegions, {}, Row::Hidden),
    command("mnuRedigera", "mnuUnderhåll_9", Txt::EditSubtitles, K(Qt::CTRL | Qt::Key_F11), &M::editSubtitles),
    command("mnuRedigera", "mnuUnderhåll_10", Txt::EditTapeLengths, K(Qt::CTRL | Qt::Key_F12), &M::editTapeLengths),
    command("mnuRedigera", "mnuUnderhåll_11", Txt::EditTapeTypes, K(Qt::SHIFT | Qt::Key_F1), &M::editTapeTypes),
    command("mnuRedigera", "mnuUnderhåll_12", "Edit credited people", K(Qt::SHIFT | Qt::Key_F2), &M::editCreditedPeople),
    separator("mnuRedigera"),
    command("mnuRedigera", "mnuRedigera_KlippUt", Txt::Cut, K(Qt::CTRL | Qt::Key_X), &M::cut, {"edit-cut", "edit-cut"}),
    command("mnuRedigera", "mnuRedigera_Kopiera", Txt::Copy, K(Qt::CTRL | Qt::Key_C), &M::copy, {"edit-copy", "edit-copy"}),
    command("mnuRedigera", "mnuRedigera_KlistraIn", Txt::Paste, K(Qt::CTRL | Qt::Key_V), &M::paste, {"edit-paste", "edit-paste"}),

    menu(nullptr, "mnuVisa", Txt::View),
    menu("mnuVisa", "mnuListColumns", "List columns"),
    listColumns("mnuListColumns"),
    menu("mnuVisa", "mnuVisa_Listikoner", Txt::Listicons),
    command("mnuVisa_Listikoner", "mnuVisa_Listikoner_Utlånade", Txt::MoviesLentOut, {}, &M::iconsLentOut, {}, Row::Grouped | Row::Checked),
    command("mnuVisa_Listikoner", "mnuVisa_Listikoner_Överspelning", Txt::MarkedForReplacement, {}, &M::iconsReplacement, {}, Row::Grouped),
    command("mnuVisa_Listikoner", "mnuVisa_Listikoner_Inga", Txt::NoIcons, {}, &M::iconsNone, {}, Row::Grouped),
    command("mnuVisa", "mnuVisa_Sökalternativ_VisaAllaFilmer", "Show all movies", K(Qt::CTRL | Qt::Key_M), &M::showAllMovies, {"view-list-details", "view-list"}),
    menu("mnuVisa", "mnuShowMovies", "Show movies..."),
    command("mnuShowMovies", "mnuShowMovies_Recommended", "Recommended", K(Qt::CTRL | Qt::Key_R), &M::showRecommended),
    command("mnuShowMovies", "mnuVisa_Sökalternativ_VisaUtlånadeFilmer", "Lent out", K(Qt::CTRL | Qt::Key_O), &M::showLentOut),
    command("mnuShowMovies", "mnuVisa_Sökalternativ_MarkeradeFörÖverspelning", "Marked for replacement", K(Qt::CTRL | Qt::Key_Q), &M::showReplacement),
    menu("mnuShowMovies", "mnuShowMedia", "With media..."),

    menu(nullptr, "mnuFilm", Txt::Movie),
    command("mnuFilm", "mnuFilm_Rensa", Txt::Clear, K(Qt::CTRL | Qt::Key_E), &M::clearMovie, {"list-add", "movie-new"}),
    command("mnuFilm", "mnuFilm_TaBort", Txt::Delete, K(Qt::CTRL | Qt::Key_D), &M::deleteMovie, {"edit-delete", "movie-delete"}),
    command("mnuFilm", "mnuFilm_Spara", Txt::Save, K(Qt::CTRL | Qt::Key_S), &M::saveMovie, {"document-save-as", "movie-save"}),
    separator("mnuFilm"),
    command("mnuFilm", "mnuAvanceradSökning", Txt::AdvancedSearch, K(Qt::CTRL | Qt::Key_A), &M::advancedSearch, {"view-filter", "search-advanced"}),
    command("mnuFilm", "mnuSnabbSökning", Txt::FastSearch, K(Qt::CTRL | Qt::Key_F), &M::quickSearch, {"edit-find", "edit-find"}),
    command("mnuFilm", "mnuRandomMovie", "Random movie", K(Qt::CTRL | Qt::Key_W), &M::randomMovie, {nullptr, "random"}),
    command("mnuFilm", "mnuKopieraFilm", "Duplicate movie", K(Qt::CTRL | Qt::Key_K), &M::duplicateMovie, {nullptr, "duplicate"}, Row::Disabled),
    separator("mnuFilm"),
    command("mnuFilm", "mnuEditPathToMovie", "Edit path to movie"),
    command("mnuFilm", "mnuPlayMovie", "Play movie"),

    menu(nullptr, "mnuHjälp", Txt::Help),
    command("mnuHjälp", "mnuHjälp_Hjälp", Txt::Help_216, K(Qt::Key_F1), &M::help, {"help-browser", "help"}),
    command("mnuHjälp", "mnuHjälp_DagensTips", Txt::TipOfTheDay, {}, &M::tipOfTheDay, {"help-hint", "tip"}),
    command("mnuHjälp", "mnuCheckForNewVersion", "Check for new version on startup", {}, &M::checkForNewVersion, {}, Row::Checkable),
    command("mnuHjälp", "mnuPleaseDonate", "Please donate", {}, &M::donate),
    command("mnuHjälp", "mnuNewsletter", "Join newsletter", {}, &M::newsletter, {}, Row::Hidden),
    menu("mnuHjälp", "mnuHjälp_SurfaTill", Txt::SurfTo),
    command("mnuHjälp_SurfaTill", "mnuSurfaTill_Produkt", "www.kestrova.org", {}, &M::visitProduct),
    command("mnuHjälp_SurfaTill", "mnuSurfaTill_Tillverkare", "www.qelsoftware.org", {}, &M::visitMaker),
    separator("mnuHjälp_SurfaTill"),
    command("mnuHjälp_SurfaTill", "mnuSurfaTill_ZEMAb", "www.zemab.org", {}, &M::visitServiceFromHelp),
    separator("mnuHjälp"),
    command("mnuHjälp", "mnuHjälp_Om", Txt::AboutKestrova, K(Qt::Key_F12), &M::about, {"help-about", "about"}),
};
// clang-format on

// The toolbar in order: a command by its object name with its tip; nullptr: a separator.
const struct {
    // The object name of a command row in kMenuRows.
    const char* name;
    // The tooltip text, which includes the shortcut shown to the user.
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

// Literal captions are taken as UTF-8; numbered captions are looked up in the text table.
QString captionOf(const Row& row) {
    return row.caption.literal ? QString::fromUtf8(row.caption.literal) : HämtaText(row.caption.text);
}

// With a theme name, the theme's icon is used and our own picture stands in when the theme lacks
// one; without a theme name, our own picture is used.
QIcon iconOf(const Row& row) {
    return row.icon.theme ? Icons::themed(row.icon.theme, row.icon.own) : Icons::own(row.icon.own);
}

} // namespace

// A child QObject of the window, so it is deleted with the window, while w keeps a reference to
// that window.
MainCommands::MainCommands(frmMain& window) : QObject(&window), w(window) {}

// Menus and toolbar

void MainCommands::buildMenus() {
    for (const Row& row : kMenuRows) {
        // A row that names a parent menu depends on that menu already being in m_menus, so each
        // menu row must come before the rows that name it.
        QMenu* parent = row.menu ? m_menus.value(QString::fromUtf8(row.menu)) : nullptr;
        switch (row.kind) {
        case Row::Menu:
            // Menus are kept by object name for the rows that follow.
            m_menus.insert(QString::fromUtf8(row.name), addMenu(parent, row));
            break;
        case Row::Command:
            addCommand(parent, row);
            break;
        case Row::Separator:
            // Every separator row in the table names a menu, so parent is set here.
            parent->addSeparator();
            break;
        case Row::RecentFiles:
            addRecentFiles(parent);
            break;
        case Row::ListColumns:
            addListColumns(parent);
            break;
        }
    }
    // The "With media..." menu has no rows in the table; the window receives it as m_mediaMenu.
    w.m_mediaMenu = m_menus.value(QStringLiteral("mnuShowMedia"));
}

QMenu* MainCommands::addMenu(QMenu* parent, const Row& row) {
    // A null parent puts the menu on the menu bar.
    QMenu* m = parent ? parent->addMenu(captionOf(row)) : w.menuBar()->addMenu(captionOf(row));
    m->setObjectName(QString::fromUtf8(row.name));
    // Only rows with their own picture get an icon; a theme name on its own is ignored.
    if (row.icon.own)
        m->menuAction()->setIcon(iconOf(row));
    return m;
}

QAction* MainCommands::addCommand(QMenu* menu, const Row& row) {
    QAction* a = menu->addAction(captionOf(row));
    const QString name = QString::fromUtf8(row.name);
    a->setObjectName(name);
    if (!row.key.isEmpty())
        a->setShortcut(row.key);
    // Rows with a handler are connected under the name frmMain_<object name>_Click; rows without
    // one stay disabled.
    if (row.handler)
        connectReported(a, &QAction::triggered, this,
                        QStringLiteral("frmMain_") + name + QStringLiteral("_Click"), row.handler);
    else
        a->setEnabled(false);
    // Flags are applied after the handler check, so Disabled turns off even a connected command;
    // mnuArkiv_SparaProjekt and mnuKopieraFilm start disabled this way.
    if (row.flags & Row::Disabled)
        a->setEnabled(false);
    if (row.flags & Row::Hidden)
        a->setVisible(false);
    if (row.flags & (Row::Checkable | Row::Grouped))
        a->setCheckable(true);
    if (row.flags & Row::Checked)
        a->setChecked(true);
    // The first grouped row of a menu creates the group, and later grouped rows of that menu find
    // it as a direct child. So the three list-icon rows share one group, with the first one
    // checked.
    if (row.flags & Row::Grouped) {
        auto* group = menu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
        (group ? group : new QActionGroup(menu))->addAction(a);
    }
    if (row.icon.own)
        a->setIcon(iconOf(row));
    // Every command is stored by object name, which buildToolbar and w.action rely on.
    w.m_actions.insert(name, a);
    return a;
}

void MainCommands::addRecentFiles(QMenu* menu) {
    // Eight hidden placeholder actions stored in w.m_recent; slot i calls openRecent(i).
    for (int i = 0; i < 8; ++i) {
        QAction* a = w.m_recent[i] = menu->addAction(QString());
        a->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        a->setVisible(false);
        connectReported(a, &QAction::triggered, this, QStringLiteral("frmMain_mnuRecent_Click"),
                        [this, i] { openRecent(i); });
    }
    // The separator after the recent files starts hidden too.
    w.m_recentSeparator = menu->addSeparator();
    w.m_recentSeparator->setObjectName(QStringLiteral("mnuSeparator7"));
    w.m_recentSeparator->setVisible(false);
}

void MainCommands::addListColumns(QMenu* menu) {
    // One checkable item per list column, starting checked, named by its column index; toggling it
    // shows or hides that column through setColumnShown.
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
    // Show all and Show none sit after a separator and act on a range of columns.
    QAction* all = menu->addAction(QStringLiteral("Show all"));
    all->setObjectName(QStringLiteral("mnuListColumnItems_ShowAll"));
    connectReported(all, &QAction::triggered, this,
                    QStringLiteral("frmMain_mnuListColumnItems_ShowAll_Click"),
                    &MainCommands::showAllColumns);
    QAction* none = menu->addAction(QStringLiteral("Show none"));
    none->setObjectName(QStringLiteral("mnuListColumnItems_ShowNone"));
    connectReported(none, &QAction::triggered, this,
                    QStringLiteral("frmMain_mnuListColumnItems_ShowNone_Click"),
                    &MainCommands::showNoColumns);
}

void MainCommands::buildToolbar() {
    // A fixed toolbar with 16-pixel icons.
    QToolBar* bar = w.m_toolbar = w.addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tlbStd"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    for (const auto& b : kToolbar) {
        if (!b.name) {
            bar->addSeparator();
            continue;
        }
        // w.action must find every name in kToolbar, so each one has to be a command row in
        // kMenuRows.
        QAction* a = w.action(QString::fromUtf8(b.name));
        // The menu and the toolbar share the same QAction, so enabling or disabling it affects
        // both.
        a->setToolTip(QString::fromLatin1(b.tip));
        bar->addAction(a);
    }
}

// File

void MainCommands::newCollection() {
    // If KollaOmSparaFilm returns false, the command stops; the commands that replace the
    // collection or clear the pane all start with this check.
    if (!w.KollaOmSparaFilm())
        return;
    w.m_collection.New();
}

void MainCommands::openCollection() {
    if (!w.KollaOmSparaFilm())
        return;
    // After opening, the pane is cleared, the buttons reset, the selection cleared and the count
    // shown again, in the same order as in openRecent.
    w.m_collection.Open();
    w.m_pane->RensaForm();
    w.FixaKnappar(false, false);
    w.clearSelection();
    w.showCount();
}

void MainCommands::saveCollection() {
    w.m_collection.Save();
}

void MainCommands::saveCollectionAs() {
    w.m_collection.SaveAs();
}

void MainCommands::exportXML() {
    // Both exports are modal dialogs over the window, working on the collection's database.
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
    // Refills the list, then resets the window's state for the new contents.
    hooks.reload = [this] {
        w.reloadCollection();
        w.clearForNewCollection();
    };
    // Counts each imported movie and updates status panel 1 as listed/total; for example, 40
    // listed rows and a new total of 41 read "40 / 41".
    hooks.movieAdded = [this](qint32) {
        ++w.mintAntalFilmer;
        w.m_panels[1]->setText(QStringLiteral("%1 / %2").arg(w.m_model->rowCount()).arg(w.mintAntalFilmer));
    };
    frmImportCSV wizard(w.m_collection, working, hooks, &w);
    wizard.exec();
}

void MainCommands::options() {
    frmOptions::MainWindowHooks hooks;
    // The dialog reaches the window only through these hooks: to confirm pending edits, reload the
    // list, append regions, apply captions, set gridlines and mark the collection changed.
    hooks.confirmPaneEdits = [this] { return w.KollaOmSparaFilm(); };
    hooks.reloadList = [this] { w.VisaAllaFilmer(); };
    hooks.setAppendRegion = [this](bool on) {
        w.m_model->setAppendRegion(on);
        // Sorted by media, the new texts may change the order, as a refill would sort them.
        if (w.m_sortColumn == ListColumn::Media)
            w.sortList();
    };
    hooks.applyCaptions = [this] { w.applyCustomCaptions(); };
    // Gridlines are applied to both the list and the detail pane.
    hooks.setGridlines = [this](bool on) {
        w.m_list->setShowGrid(on);
        w.m_pane->setGridlines(on);
    };
    hooks.collectionChanged = [this] { w.m_collection.setChanged(); };
    frmOptions dialog(w.m_collection.db(), hooks, &w);
    dialog.exec();
}

void MainCommands::print() {
    // The printout gets the list model as well as the database.
    frmPrintOut wizard(w.m_collection.db(), w.m_model, &w);
    wizard.exec();
}

void MainCommands::printDVDCover() {
    // The system parameters are loaded first so that DefaultCoverPath has a value, and an empty
    // chosen path stops the command.
    System system(w.m_collection.db());
    system.GetSystemParams();
    const QString path = frmDVDCoverPrint::askForCover(system.DefaultCoverPath());
    if (path.isEmpty())
        return;
    frmDVDCoverPrint dialog(system.DefaultCoverPath(), &w);
    // The dialog opens only if the cover is loaded.
    if (dialog.setDVDCover(path))
        dialog.exec();
}

// Same gating and pane reset as openCollection, for one of the eight recent-file slots.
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

void MainCommands::databaseMaintenance() {
    frmDatabaseMaintenance dialog(&w);
    dialog.exec();
}

// Closes through the window's normal close path.
void MainCommands::exit() {
    w.close();
}

// ZEMAb

void MainCommands::contributorSettings() {
    frmZEMAContributorSettings dlg(&w);
    dlg.exec();
}

namespace {

// The online commands need the stored user code first.
bool haveUserId() {
    // An empty user code shows the message and stops the command.
    if (!OnlineAccount::userCode().isEmpty())
        return true;
    Prompter::current().message(QStringLiteral(
        "User ID can not be found. Please use the ZEMAb User Manager to add your login information."));
    return false;
}

} // namespace

void MainCommands::uploadMovieList() {
    if (!haveUserId())
        return;
    // The dialog gets a function rather than a list, so it reads the movie ids in the list's row
    // order at the moment it calls the function.
    frmZEMAbUploadCollection dialog(
        w.m_collection.db(),
        [this] {
            QList<qint32> listed;
            for (int row = 0; row < w.m_model->rowCount(); ++row)
                listed.append(w.m_model->movieId(row));
            return listed;
        },
        &w);
    dialog.exec();
}

void MainCommands::deleteMovieList() {
    frmZEMAbUploadCollection::DeleteCollection();
}

void MainCommands::viewMovieList() {
    if (haveUserId())
        frmZEMAbUploadCollection::ViewCollection();
}

void MainCommands::onlineBackup() {
    openOnlineBackup(1);
}

void MainCommands::onlineRestore() {
    openOnlineBackup(2);
}

// tab is 1 for backup and 2 for restore, as passed by onlineBackup and onlineRestore.
void MainCommands::openOnlineBackup(int tab) {
    if (!haveUserId())
        return;
    WindowCollection& c = w.m_collection;
    // The collection's file on disk, built from its folder and file name.
    const QString saved = QDir(c.gstrDatabasePath).filePath(c.gstrDatabaseName);
    // The backup sends the saved file: unsaved changes (or a collection never saved) would be missing.
    if (c.gblnDatabaseChanged || (tab == 1 && !QFileInfo(saved).isFile())) {
        Prompter::current().message(
            QStringLiteral("You need to save your database before entering ZEMAb Online Backup"));
        return;
    }
    frmZEMAbBackup::Hooks hooks;
    // saved is captured by value, so the dialog keeps the path as it was when the dialog opened.
    hooks.savedFile = [saved] { return saved; };
    hooks.openRestored = [this](const QString& path) { return w.openRestored(path); };
    hooks.saveAs = [this] { w.m_collection.SaveAs(); };
    hooks.workingOpen = [this](int mode) { w.setWorking(true, mode); };
    hooks.workingClose = [this] { w.setWorking(false); };
    // Both progress hooks update the working window only while it exists, and they process pending
    // events other than user input, so the window repaints while the user cannot act.
    hooks.progress.phase = [this](const QString& phase) {
        if (w.m_working) {
            w.m_working->setPhase(phase);
            w.m_working->setCounter(QString());
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.progress.step = [this](int value, int maximum, const QString& counter) {
        if (w.m_working) {
            w.m_working->setProgress(0, maximum, value);
            w.m_working->setCounter(counter);
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The hooks are moved into the dialog and not used here afterwards.
    frmZEMAbBackup dialog(std::move(hooks), tab, &w);
    dialog.exec();
}

void MainCommands::top100(int view) {
    // view becomes the viewall value of the statistics page; for example, top100Collected opens
    // stats.asp?viewall=6.
    w.openPage(WebPages::serviceSite() + QStringLiteral("/stats.asp?viewall=%1").arg(view));
}

void MainCommands::top100Collected() {
    top100(6);
}
void MainCommands::top100Collectors() {
    top100(5);
}
void MainCommands::top100Uploaders() {
    top100(1);
}
void MainCommands::top100Updaters() {
    top100(2);
}
void MainCommands::top100UPCUploaders() {
    top100(3);
}
void MainCommands::top100ImageUploaders() {
    top100(4);
}

void MainCommands::visitService() {
    w.openPage(WebPages::serviceSite());
}

void MainCommands::becomeSupporter() {
    w.openPage(WebPages::serviceSite() + QStringLiteral("/supporter.asp"));
}

// Edit

void MainCommands::editCredits() {
    w.editCredits();
}
void MainCommands::editActors() {
    w.openLookupEditor(frmUnderhall::Actors);
}
void MainCommands::editAudioFormats() {
    w.openLookupEditor(frmUnderhall::AudioFormats);
}
void MainCommands::editBorrowers() {
    w.openLookupEditor(frmUnderhall::Borrowers);
}
// Genres use their own editor rather than the shared lookup editor.
void MainCommands::editGenres() {
    w.openGenreEditor();
}
void MainCommands::editLanguages() {
    w.openLookupEditor(frmUnderhall::Languages);
}
void MainCommands::editPictureFormats() {
    w.openLookupEditor(frmUnderhall::PictureFormats);
}
void MainCommands::editAgeRatings() {
    w.openLookupEditor(frmUnderhall::AgeRatings);
}
void MainCommands::editRegions() {
    w.openLookupEditor(frmUnderhall::Regions);
}
void MainCommands::editSubtitles() {
    w.openLookupEditor(frmUnderhall::Subtitles);
}
void MainCommands::editTapeLengths() {
    w.openLookupEditor(frmUnderhall::TapeLengths);
}
void MainCommands::editTapeTypes() {
    w.openLookupEditor(frmUnderhall::TapeTypes);
}
void MainCommands::editCreditedPeople() {
    w.openLookupEditor(frmUnderhall::CreditedPeopleKind);
}

void MainCommands::cut() {
    // The clipboard commands pass 0, 1 or 2 to the window for cut, copy and paste.
    w.clipboardCommand(0);
}
void MainCommands::copy() {
    w.clipboardCommand(1);
}
void MainCommands::paste() {
    w.clipboardCommand(2);
}

// View

void MainCommands::setIconMode(MovieListModel::IconMode mode) {
    // The selection is cleared after the icon mode changes.
    w.m_model->setIconMode(mode);
    w.clearSelection();
}

void MainCommands::iconsLentOut() {
    setIconMode(MovieListModel::IconMode::LentOut);
}
void MainCommands::iconsReplacement() {
    setIconMode(MovieListModel::IconMode::Replacement);
}
void MainCommands::iconsNone() {
    setIconMode(MovieListModel::IconMode::None);
}

void MainCommands::showAllMovies() {
    w.VisaAllaFilmer();
}
void MainCommands::showRecommended() {
    // The three "Show movies" entries run the window's filters; "Show all movies" refills the
    // whole list instead.
    w.runFilter(frmMain::Filter::Recommended);
}
void MainCommands::showLentOut() {
    w.runFilter(frmMain::Filter::LentOut);
}
void MainCommands::showReplacement() {
    w.runFilter(frmMain::Filter::Replacement);
}

// "Show all" and "Show none" leave the New and Online columns as they are.
void MainCommands::showAllColumns() {
    // The loop runs from column 0 to two below ListColumn::Online.
    for (int i = 0; i <= ListColumn::Online - 2; ++i)
        w.setColumnShown(i, true);
}

void MainCommands::showNoColumns() {
    // Column 0 stays shown, so the list always keeps one column.
    for (int i = 0; i <= ListColumn::Online - 2; ++i)
        w.setColumnShown(i, i == 0);
}

// Movie

void MainCommands::clearMovie() {
    w.RensaFilm();
}
void MainCommands::deleteMovie() {
    w.TaBortFilm();
}
void MainCommands::saveMovie() {
    // The menu's save of the current movie passes false to SparaFilm.
    w.SparaFilm(false);
}
void MainCommands::advancedSearch() {
    w.AdvancedSearch();
}
void MainCommands::quickSearch() {
    w.Sök();
}
void MainCommands::randomMovie() {
    w.RandomMovie();
}
void MainCommands::duplicateMovie() {
    w.KopieraFilm();
}

// Help

void MainCommands::help() {
    w.openPage(WebPages::helpPage());
}

void MainCommands::tipOfTheDay() {
    w.showTips(true);
}

void MainCommands::checkForNewVersion() {
    // Stores "1" or "0" under Settings/AutoUpgrade, read from the action's checked state, which
    // the click has already toggled.
    Settings::save(QStringLiteral("Settings"), QStringLiteral("AutoUpgrade"),
                   w.action(QStringLiteral("mnuCheckForNewVersion"))->isChecked() ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
}

void MainCommands::donate() {
    // The web commands open pages through w.openPage, built from the product, maker or service
    // site.
    w.openPage(WebPages::productSite() + QStringLiteral("/donate.asp"));
}
void MainCommands::newsletter() {
    w.openPage(WebPages::productSite() + QStringLiteral("/newsletter.asp"));
}
void MainCommands::visitProduct() {
    w.openPage(WebPages::productSite());
}
void MainCommands::visitMaker() {
    w.openPage(WebPages::makerSite());
}
void MainCommands::visitServiceFromHelp() {
    w.openPage(WebPages::serviceSite());
}

void MainCommands::about() {
    // The About box is shown modally over the window.
    frmAbout about(&w);
    about.exec();
}

} // namespace kestrova
