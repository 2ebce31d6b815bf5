#pragma once

#include "online/MovieAnswer.h"
#include "online/MovieSearch.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

class Database;

// "ZEMAb Downloader (F7)": finds movies at the service by UPC, title, person name or ZEMAb ID,
// lists the hits with their alternative titles, and adds the chosen one to the collection as a new
// movie or as an update of the movie of that title, with its thumbnail.
class frmZEMAGetMovie : public QDialog {
    Q_OBJECT
public:
    // What the main window does when a movie was written: its list row, count and pane; and the
    // thumbnail just stored.
    struct Host {
        std::function<void(qint32 filmNr, bool added)> movieStored;
        std::function<void(const QString& file)> thumbnailStored;
    };

    frmZEMAGetMovie(Database& db, Host host, QWidget* parent = nullptr);
    ~frmZEMAGetMovie() override;

    // The opener's values: the title, ZEMAb ID and UPC of the movie shown.
    void start(const QString& movieTitle, const QString& zemabId, const QString& upc);

    using Kind = MovieSearch::Kind;

private:
    enum Column { Title, Year, Upcs, Source, Images, Colls, Id, Imdb, Aka, Director, Genre, ColumnCount };

    void buildControls();
    QLayout* buildSearchBoxes();
    QLayout* buildOptions();
    QLayout* buildLists();
    QLayout* buildButtons();
    QLayout* buildLinks();
    QCheckBox* settingBox(const char* name, const QString& caption, const char* key, const char* fallback);
    QPushButton* button(const char* name, const QString& caption, void (frmZEMAGetMovie::*handler)());
    void readSettings();
    void showCurrentUser();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setKind(Kind kind);
    void idBoxLeft();
    void imageOptionChosen(int option);
    void refillImages(int count);
    void setStatus(const QString& text);
    void setBusy(bool busy);

    bool ensureSession();
    bool handleLoginFailure(const SessionCall::Result& call);
    void cmdSearch_Click();
    void FindMovieInZEMAb();
    // The title search on IMDb (its rows carry the source "IMDb") and the import of such a row.
    void FindMovieInIMDb();
    bool AddMovieFromIMDb(bool update, qint32 filmNr);
    bool idForSearch(QString* id);
    int LoadLvwWithMovies(const MovieAnswer::Search& answer);
    void hitChosen(QTreeWidgetItem* item);
    void akaChosen(QTreeWidgetItem* item);
    void sortBy(int column);
    void cmdClear_Click();
    void cmdAdd_Click();
    int CheckMovie(qint32* filmNr);
    bool AddMovieFromZEMAb(bool update, qint32 filmNr);
    std::optional<ImportedMovie> downloadedMovie(QTreeWidgetItem* hit);
    void DownloadThumb(const QString& onlineId, int images);
    void cmdManager_Click();

    Database& m_db;
    Host m_host;
    Kind m_kind = Kind::Title;
    bool m_closing = false;
    bool m_focusGuard = false;
    int m_sortColumn = Images;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    MovieAnswer::Search m_answer; // the last answer, for the alternative titles
    QLineEdit *m_upc, *m_title, *m_name, *m_id, *m_movieTitle, *m_originalTitle;
    QCheckBox *m_searchZEMAb, *m_searchIMDb, *m_exact, *m_autoUpc, *m_autoId, *m_closeAfterAdd;
    std::array<QRadioButton*, 3> m_imageOptions{};
    QComboBox* m_images;
    QLabel *m_status, *m_imdbStatus, *m_currentUser;
    QTreeWidget *m_hits, *m_akas;
    QPushButton *m_search, *m_clear, *m_add;
};

} // namespace kestrova
