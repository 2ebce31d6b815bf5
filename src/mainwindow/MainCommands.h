#pragma once

#include "mainwindow/MovieListModel.h"

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace kestrova {

class frmMain;

// The main window's menu and toolbar commands. The menus and the toolbar are described by tables
// (MainCommands.cpp) and built from them; every command runs through the error report under the
// procedure name "frmMain_<object name>_Click".
class MainCommands : public QObject {
    Q_OBJECT
public:
    explicit MainCommands(frmMain& window);

    // The menu bar, then the toolbar and the pictures of the menu commands.
    void buildMenus();
    void buildToolbar();

    // File
    void newCollection();
    void openCollection();
    void saveCollection();
    void saveCollectionAs();
    void exportXML();
    void exportCSV();
    void importCSV();
    void print();
    void printDVDCover();
    void openRecent(int index);
    void options();
    void databaseMaintenance();
    void exit();
    // ZEMAb
    void contributorSettings();
    void downloadMovieData();
    void movieStoredOnline(qint32 filmNr, bool added);
    void sendMovieData();
    void onlineIdStored(qint32 filmNr, const QString& id);
    void thumbnailGenerator();
    void uploadMovieList();
    void deleteMovieList();
    void viewMovieList();
    void onlineBackup();
    void onlineRestore();
    void top100Collected();
    void top100Collectors();
    void top100Uploaders();
    void top100Updaters();
    void top100UPCUploaders();
    void top100ImageUploaders();
    void visitService();
    void becomeSupporter();
    // Edit
    void editCredits();
    void editActors();
    void editAudioFormats();
    void editBorrowers();
    void editGenres();
    void editLanguages();
    void editPictureFormats();
    void editAgeRatings();
    void editRegions();
    void editSubtitles();
    void editTapeLengths();
    void editTapeTypes();
    void editCreditedPeople();
    void cut();
    void copy();
    void paste();
    // View
    void iconsLentOut();
    void iconsReplacement();
    void iconsNone();
    void showAllMovies();
    void showRecommended();
    void showLentOut();
    void showReplacement();
    void showAllColumns();
    void showNoColumns();
    // Movie
    void clearMovie();
    void deleteMovie();
    void saveMovie();
    void advancedSearch();
    void quickSearch();
    void randomMovie();
    void duplicateMovie();
    // Help
    void help();
    void tipOfTheDay();
    void checkForNewVersion();
    void donate();
    void newsletter();
    void visitProduct();
    void visitMaker();
    void visitServiceFromHelp();
    void about();

    struct Row;

private:
    QMenu* addMenu(QMenu* parent, const Row& row);
    QAction* addCommand(QMenu* menu, const Row& row);
    void addRecentFiles(QMenu* menu);
    void addListColumns(QMenu* menu);
    void setIconMode(MovieListModel::IconMode mode);
    void top100(int view);
    void openOnlineBackup(int tab);

    frmMain& w;
    QHash<QString, QMenu*> m_menus;
};

} // namespace kestrova
