#pragma once

#include "mainwindow/frmSelect.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace kestrova {

class Actors;
class CoverPanel;
class Credits;
class Database;
class Film;
class FilmBinder;
class FilmPage;
class GradesPage;
class IMDbPage;
class InfoPage;
class LoanPage;
class MiscPage;
class PaneControls;
class FeaturesPage;
class SpokenLanguages;
class Undertexter;
struct SökVärden;

// The detail pane: seven pages in the tab control tabStd that show and edit one movie (mobjFilm) and
// its cast, credits, subtitles, spoken languages and genres. Each page builds its own controls; the
// binder maps the movie to them and back. Controls carry the names of the old control arrays with the
// index after an underscore: txtStd_1, cboStd_18, chkStd_3, opbBetyg_7.
class DetailPane : public QWidget {
    Q_OBJECT
public:
    enum Tab { TabFilm = 0, TabInfo, TabBetyg, TabLoan, TabDiverse, TabSpecial, TabIMDb };

    DetailPane(Database& db, QWidget* parent = nullptr);
    ~DetailPane() override;

    QTabWidget* tabs() const { return m_tabs; }
    Film& film() { return *m_film; }
    Actors& actors() { return *m_actors; }
    Credits& credits() { return *m_credits; }
    Undertexter& subtitles() { return *m_subtitles; }
    SpokenLanguages& spokenLanguages() { return *m_spoken; }

    FilmPage& filmPage() const { return *m_filmPage; }
    InfoPage& infoPage() const { return *m_infoPage; }
    GradesPage& gradesPage() const { return *m_gradesPage; }
    LoanPage& loanPage() const { return *m_loanPage; }
    MiscPage& miscPage() const { return *m_miscPage; }
    CoverPanel& coverPanel() const { return *m_covers; }
    // The front cover's stored path was found elsewhere while the movie was shown: Save stays on.
    bool coverPathCorrected() const;

    // A control by the number in its object name (txt(3) is txtStd_3); nullptr when there is none.
    QLineEdit* txt(int n) const;
    QPlainTextEdit* memo(int n) const;
    QComboBox* cbo(int n) const;
    QCheckBox* chk(int n) const;
    // Text of a text box or multi-line box.
    QString text(int n) const;

    // The number of the movie shown, or the number a new movie gets when saved (0 while none is known).
    qint32 movieNumber() const;

    // Reloads every lookup combo from the open collection (the loaders LaddaBandtyper ...).
    void loadLookups();
    void setCustomCaptions(const std::array<QString, 6>& captions);
    // "Use gridlines" on the cast and credits lists (their rows drawn in alternate shades).
    void setGridlines(bool on);

    // mobjFilm is replaced by a fresh record loaded by number; false when there is no such movie.
    bool loadFilm(qint32 filmNr);
    void VisaFilm();
    void RensaForm();
    void SättDefaultVärden();
    // Copies the controls into mobjFilm, adding lookup names typed into editable combos.
    void OverforInfoTillObjektet();
    void OverforInfoTillObjektet_ForUtskrift();
    // False, with the message shown and the offending box focused, when the movie may not be saved.
    bool KollaFält();
    void HandleRecordingSpeed();

    // Shows tab i (0..6) as if clicked, and focuses its first field when focusField is set.
    void showTab(int i, bool focusField = false);
    void focusTitle();

    // The names the list row shows for the chosen entries.
    QString borrowerName() const;
    QString regionName() const;
    QString mediaTypeName() const;
    QString mediaFileName() const;
    QString mediaCodecName() const;

    bool aktivera() const;

    // SparaUndanSenasteSökVärden: the fast search's values as the pane holds them. A combo takes part
    // only when the user chose or typed in it since the pane was shown or cleared, so the defaults of a
    // cleared pane never restrict a search.
    SökVärden searchValues() const;
    // The text box (its index) that last had focus; -1 before any.
    int lastFocusedTextBox() const;
    // The cast, credits, subtitles, spoken-languages and genre displays, redrawn from the lists.
    void showCast();
    void showCredits();
    void showSubtitles();
    void showSpokenLanguages();
    void showGenres();
    QTreeWidget* castList() const;
    QTreeWidget* creditList() const;
    // After the lookup editor of this kind closed: its combo reloaded showing the text it showed before
    // (its first entry when that text is gone), and the movie's lists that name its rows refreshed.
    void lookupEdited(int kind);
    // Runs after the dialogs write the working copy (lookup and genre editors).
    void setChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }
    // The cast, subtitles and spoken-languages select dialogs (typ 1 add, 2 remove), the role of the
    // chosen cast row, and the movie's genres.
    void selectDialog(int variant, int typ);
    void editRole();
    void editGenres();
    // Replaces the credits list (the credits dialog hands its edited copy back).
    void setCredits(std::unique_ptr<Credits> credits);

    // Date tidy of the date boxes: the tidied text, or the input when it cannot be tidied.
    static QString tidyDate(const QString& input);

signals:
    // The user changed something the Save command should follow.
    void edited();
    // Every change of the title box (status panel 1, the IMDb page's search box).
    void titleChanged(const QString& title);
    // A name typed into a combo was added to its lookup table.
    void lookupsChanged();

private:
    void buildPages();
    void connectBehaviours();
    void connectDialogs();
    void loadChildLists();
    void applySelection(int variant, int typ, const QList<frmSelect::Entry>& current,
                        const QList<frmSelect::Entry>& chosen);
    void refreshLookupCombo(int kind);
    void refreshChildLists(int kind);
    void markEdited();

    // Field behaviours that join pages or need the movie.
    void onTitleEdited(const QString& text);
    void onLentToggled(bool userAction);
    void onMediaActivated();
    void applyMediaEnabling();

    bool eventFilter(QObject* watched, QEvent* event) override;

    Database& m_db;
    std::unique_ptr<Film> m_film;
    std::unique_ptr<Actors> m_actors;
    std::unique_ptr<Credits> m_credits;
    std::unique_ptr<Undertexter> m_subtitles;
    std::unique_ptr<SpokenLanguages> m_spoken;

    PaneControls* m_controls = nullptr;
    QTabWidget* m_tabs = nullptr;
    FilmPage* m_filmPage = nullptr;
    InfoPage* m_infoPage = nullptr;
    GradesPage* m_gradesPage = nullptr;
    LoanPage* m_loanPage = nullptr;
    MiscPage* m_miscPage = nullptr;
    FeaturesPage* m_featuresPage = nullptr;
    IMDbPage* m_imdbPage = nullptr;
    CoverPanel* m_covers = nullptr;
    std::unique_ptr<FilmBinder> m_binder;
    std::function<void()> m_changed;
    QString m_originalOnTitleFocus;
    // Defaults of a new movie's grades, picture and sound quality.
    int m_defaultGrade = 5;
};

} // namespace kestrova
