#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace kestrova {

class Database;
class Film;

// The right of the first page: the movie's thumbnail and its front and back covers on a small tab
// strip, and the buttons that play the movie file and edit its path.
class CoverPanel : public QWidget {
    Q_OBJECT
public:
    CoverPanel(Database& db, QLineEdit* title, QLineEdit* zemabId);

    // Shows the movie's pictures and its play button.
    void showMovie(const Film& film);
    void clear();
    // The stored forms of the cover paths and the movie path, for the record.
    QString storedCover(int i) const;
    QString moviePath() const { return m_moviePath; }
    // mstrThumbnail: the shown thumbnail file; empty when none.
    QString thumbnail() const { return m_thumbnail; }
    // The shown movie's front cover path was found elsewhere and should be saved.
    bool pathCorrected() const { return m_corrected; }

    // VisaOmslag(i) and VisaThumbnail.
    void VisaOmslag(int i);
    void VisaThumbnail();
    void showPage(int page); // 0 thumbnail, 1 covers

    // The commands behind the buttons (the menu has some of them too).
    void addOrDeleteCover(int i);
    void viewCover(int i);
    void printCover(int i);
    void playMovie();
    void editMoviePath();
    void editThumbnail();
    bool canPlay() const { return !m_moviePath.isEmpty(); }

signals:
    // A change the Save command should follow while the user edits.
    void edited();
    // The front cover's path was corrected while the movie was shown.
    void corrected();
    void playableChanged(bool playable);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadCovers();
    QWidget* buildThumbnailPage();
    QWidget* buildCoverPage();
    void connectButtons();
    void setPicture(int i, const QString& path);
    void clearPicture(int i, bool showError);
    void refreshPlay();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Database& m_db;
    QLineEdit* m_title;
    QLineEdit* m_zemabId;
    QTabBar* m_strip = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QFrame*, 2> m_frames{};
    std::array<QLabel*, 3> m_images{}; // imgCover_0, _1, and _2 the thumbnail
    std::array<QLabel*, 2> m_errors{};
    std::array<QPushButton*, 4> m_buttons{}; // cmdOmslag_0 .. _3
    std::array<QToolButton*, 2> m_print{};
    QToolButton* m_play = nullptr;
    QToolButton* m_editPath = nullptr;
    QPushButton* m_editThumb = nullptr;
    std::array<QString, 2> m_paths;
    QString m_thumbnail;
    QString m_moviePath;
    bool m_corrected = false;
    // The covers of the shown movie wait for the Movie page to be shown.
    bool m_coversPending = false;
};

} // namespace kestrova
