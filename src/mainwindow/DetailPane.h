#pragma once

#include <QHash>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class Actors;
class Credits;
class Database;
class Film;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class SpokenLanguages;
class Undertexter;
struct LookupTable;
struct SökVärden;

// The detail pane: seven pages in the tab control tabStd that show and edit one movie (mobjFilm) and
// its cast, credits, subtitles, spoken languages and genres. Controls carry the names of the old
// control arrays with the index after an underscore: txtStd_1, cboStd_18, chkStd_3, opbBetyg_7.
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

    QLineEdit* txt(int n) const { return m_txt.value(n); }
    QPlainTextEdit* memo(int n) const { return m_memo.value(n); }
    QComboBox* cbo(int n) const { return m_cbo.value(n); }
    QCheckBox* chk(int n) const { return m_chk.value(n); }
    // Text of a text box or multi-line box.
    QString text(int n) const;

    // Reloads every lookup combo from the open collection (the loaders LaddaBandtyper ...).
    void loadLookups();
    void setCustomCaptions(const std::array<QString, 6>& captions);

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

    bool aktivera() const { return m_aktivera; }

    // SparaUndanSenasteSökVärden: the fast search's values as the pane holds them. A combo takes part
    // only when the user chose or typed in it since the pane was shown or cleared, so the defaults of a
    // cleared pane never restrict a search.
    SökVärden searchValues() const;
    // The text box (its index) that last had focus; -1 before any.
    int lastFocusedTextBox() const { return m_lastFocusedTextBox; }
    // The cast, credits, subtitles, spoken-languages and genre displays, redrawn from the lists.
    void showCast();
    void showCredits();
    void showSubtitles();
    void showSpokenLanguages();
    void showGenres();
    QTreeWidget* castList() const { return m_lvwActors; }
    QTreeWidget* creditList() const { return m_lvwCredits; }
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
    QWidget* buildFilmPage();
    QWidget* buildInfoPage();
    QWidget* buildBetygPage();
    QWidget* buildLoanPage();
    QWidget* buildDiversePage();
    QWidget* buildSpecialPage();
    QWidget* buildIMDbPage();
    QLineEdit* makeTxt(int n, int maxLength);
    QPlainTextEdit* makeMemo(int n, int maxLength, bool readOnly);
    QComboBox* makeCbo(int n, bool editable);
    QCheckBox* makeChk(int n, const QString& caption);
    QLabel* makeLabel(const QString& caption, QWidget* buddy);
    QButtonGroup* makeGradeGroup(const QString& name, QWidget* frame, QCheckBox* dontKnow);

    void loadLookup(QComboBox* combo, const LookupTable& table, bool blankFirst = true);
    void loadCombo(QComboBox* combo, const class QueryResult& rows, int idColumn, int nameColumn, bool blankFirst);
    void loadMediaFil(bool load);
    void loadMediaCodec(bool load);
    static void selectById(QComboBox* combo, qint32 id, bool firstWhenMissing = true);
    static qint32 chosenId(const QComboBox* combo);
    // The search value of a combo: 0 unless touched; a typed text counts when it names an entry.
    static qint32 searchId(const QComboBox* combo);
    qint32 lookupIdFor(QComboBox* combo, const LookupTable& table);
    void rememberShown();

    void showChildLists();
    void setGrade(QButtonGroup* group, QCheckBox* dontKnow, qint32 value, bool dontKnowChecked);
    static void clearGroup(QButtonGroup* group);
    void markEdited();

    // Field behaviours.
    void onTitleEdited(const QString& text);
    void onIMDbLeft();
    void onZEMAbLeft();
    void onUPCLeft();
    void onDateLeft(int n);
    void onLentToggled(bool userAction);
    void onDontKnowToggled(QButtonGroup* group, QCheckBox* box, qint32 recordValue);
    void onReplacementClicked(int n);
    void onRecordingChanged();
    void onMediaActivated();
    void applyMediaEnabling();
    void updateLinkPicture(QLabel* picture, const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

    Database& m_db;
    std::unique_ptr<Film> m_film;
    std::unique_ptr<Actors> m_actors;
    std::unique_ptr<Credits> m_credits;
    std::unique_ptr<Undertexter> m_subtitles;
    std::unique_ptr<SpokenLanguages> m_spoken;

    QTabWidget* m_tabs = nullptr;
    QHash<int, QLineEdit*> m_txt;
    QHash<int, QPlainTextEdit*> m_memo;
    QHash<int, QComboBox*> m_cbo;
    QHash<int, QCheckBox*> m_chk;
    QHash<QWidget*, QLabel*> m_labels;
    std::array<QLabel*, 6> m_customLabels{};
    QButtonGroup* m_format = nullptr;
    QButtonGroup* m_speed = nullptr;
    QButtonGroup* m_recording = nullptr;
    QButtonGroup* m_color = nullptr;
    QButtonGroup* m_betyg = nullptr;
    QButtonGroup* m_kvalitet = nullptr;
    QButtonGroup* m_ljudkvalitet = nullptr;
    QTreeWidget* m_lvwActors = nullptr;
    QTreeWidget* m_lvwCredits = nullptr;
    QTreeWidget* m_lvwGenres = nullptr;
    QLabel* m_imgIMDb = nullptr;
    QLabel* m_imgZEMAb = nullptr;
    QLineEdit* m_imdbSearch = nullptr;
    bool m_aktivera = true;
    std::function<void()> m_changed;
    int m_lastFocusedTextBox = -1;
    QString m_originalOnTitleFocus;
    // Defaults of a new movie's grades, picture and sound quality.
    int m_defaultGrade = 5;
};
