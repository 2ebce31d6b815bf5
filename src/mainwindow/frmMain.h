#pragma once

#include "mainwindow/WindowCollection.h"
#include "search/Criteria.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;

namespace kestrova {

class DetailPane;
class MainCommands;
class MovieListModel;
class QueryResult;
class MovieListView;

// The main window: menus, toolbar, the movie list lvwStd over the detail pane, the status bar; the
// collection commands of the File menu and the movie commands (clear, save, delete, duplicate).
class frmMain : public QMainWindow, public CollectionHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: window position, the recent menu, then `file` when given (the command line), else
    // recent file 1 when "AutoStartProjekt" asks for it; a new collection when neither opens.
    void startUp(const QString& file = QString());
    WindowCollection& collection() { return m_collection; }
    DetailPane& pane() { return *m_pane; }
    QTableView* list() const;
    MovieListModel& listModel() { return *m_model; }
    QAction* action(const QString& name) const { return m_actions.value(name); }

    // CollectionHost
    QString windowTitle() const override { return QMainWindow::windowTitle(); }
    void setWindowTitle(const QString& title) override { QMainWindow::setWindowTitle(title); }
    bool saveEnabled() const override;
    void setSaveEnabled(bool enabled) override;
    void reloadCollection() override;
    void clearForNewCollection() override;
    void showRecentMenu(const QList<RecentEntry>& entries) override;
    void setInitNy() override { m_initNy = true; }
    void setBusy(bool busy) override;

    // The movie commands.
    bool SparaFilm(bool savePrevious);
    void TaBortFilm();
    void KopieraFilm();
    void RandomMovie();
    void RensaFilm();
    // Edit state: each argument on, off or left as it is.
    void FixaKnappar(std::optional<bool> tabort, std::optional<bool> spara);
    // The shown movie has edits that Save would write.
    bool paneChanged() const;
    // Asked before anything clears or replaces the pane: Yes saves, No drops the edits, Cancel (false)
    // keeps them.
    bool KollaOmSparaFilm();
    // The advanced search: the criteria window, then the list of what they find.
    void AdvancedSearch();
    Criterias& criterias() { return m_criterias; }
    void LaddaFilmer();
    // Quick search and the list filters.
    enum class Filter { LentOut, Replacement, Recommended, WithMedia };
    void Sök();
    void VisaAllaFilmer();
    void runFilter(Filter filter, qint32 mediaTypID = 0);
    // The lookup-table editor of one kind, modal; the pane's combo and lists follow its changes.
    void openLookupEditor(int kind);
    void openGenreEditor();
    // Tip of the day: from the Help menu (which turns start-up tips on) or at the first activation.
    void showTips(bool fromMenu);
    // The first activation's offer of the tip of the day (once per run, when "ShowTipsAtStartup" is on).
    void offerTipOfTheDay();
    // The working window of a long operation: shown application-modal with the main window disabled,
    // updated, and closed again.
    void setWorking(bool on, int mode = 1);
    void showWorking(const struct UpgradeProgress& progress);
    // The credits dialog: its credits become the pane's on Exit, and a saved movie's row shows them.
    void editCredits();
    // Rebuilds the "With media..." submenu from the media types.
    void LaddaMedia();
    // Shows the movie of list row n as a click on it does.
    void clickRow(int row);
    // The hourly backup's clock (tests set their own); one tick of tmrAutoBackup.
    void setAutoBackupClock(std::function<QDateTime()> clock) { m_autoBackupClock = std::move(clock); }
    void tmrAutoBackup_Timer();
    // The online restore's checked file, opened as a new, unsaved collection; true when open.
    bool openRestored(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu and toolbar commands work on the window's own state.
    friend class MainCommands;
    void buildList();
    void buildPane();
    // The menu commands of the pane's pictures and movie file.
    void connectCoverCommands();
    void buildStatusBar();
    void InitieraKolumner();
    void SparaFormInstallningar();
    void restoreWindowPosition();
    void applyMinimumSize();
    void showCount();
    // Fills the list from a search or filter result, no row selected, and writes the count.
    void showSearchResult(QueryResult&& result);
    void onCurrentRowChanged(int row);
    void onUserSelection();
    void selectRow(int row);
    void clearSelection();
    void addListRow();
    void updateListRow();
    void applyCustomCaptions();
    void refreshListNames();
    void sortList();
    void setColumnShown(int column, bool shown);
    void hotKey(int tab);
    void clipboardCommand(int which);
    void openPage(const QString& url);
    void takeScreenshots();
    void startAutoBackup();

    WindowCollection m_collection;
    MainCommands* m_commands = nullptr;
    DetailPane* m_pane = nullptr;
    MovieListModel* m_model = nullptr;
    MovieListView* m_list = nullptr;
    QToolBar* m_toolbar = nullptr;
    QHash<QString, QAction*> m_actions;
    QAction* m_recent[8] = {};
    QAction* m_recentSeparator = nullptr;
    QMenu* m_mediaMenu = nullptr;
    class frmWorking* m_working = nullptr;
    bool m_tipsShown = false;
    QList<QAction*> m_columnItems;
    QLabel* m_panels[4] = {};
    Criterias m_criterias; // kept for the whole run
    bool m_initNy = false;
    bool m_programmaticSelection = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    qint32 m_shownId = 0; // the movie the pane shows from the list; 0 for none
    qint64 mintAntalFilmer = 0;
    bool m_screenWarned = false;
    bool m_closing = false;
    std::function<QDateTime()> m_autoBackupClock = [] { return QDateTime::currentDateTime(); };
    bool m_autoBackupShowing = false;
};

} // namespace kestrova
