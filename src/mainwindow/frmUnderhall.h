#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QToolButton;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

class Credits;
class Database;

// The lookup-table editor: one window for the thirteen tables of names (borrowers, subtitles, tape
// types, tape lengths, writers, age ratings, languages, actors, media, regions, picture formats, audio
// formats and credited people). Writes go straight to the working copy; `changed` runs after each.
class frmUnderhall : public QDialog {
    Q_OBJECT
public:
    enum Kind {
        Borrowers = 1,
        Subtitles,
        TapeTypes,
        TapeLengths,
        Writers,
        AgeRatings,
        Languages,
        Actors,
        MediaKind,
        Regions,
        PictureFormats,
        AudioFormats,
        CreditedPeopleKind
    };

    frmUnderhall(Database& db, int kind, std::function<void()> changed, QWidget* parent = nullptr);
    ~frmUnderhall() override;

    int Underhåll() const { return m_kind; }
    void setHideOnly(bool hideOnly) { m_hideOnly = hideOnly; }
    // Credited people: the person to select on opening, and the movie's credits (a person in them
    // counts as used).
    void setSelectedItem(qint32 id);
    void setCredits(const Credits* credits) { m_credits = credits; }
    qint32 LatestAddition() const { return m_latestAddition; }

    // The commands, as the buttons run them.
    void Ny();
    void Spara();
    void TaBort();
    void Töm();

protected:
    // Enter with a typed, unsaved name saves it, as the Save button does; the default button (OK)
    // would close the window and drop the name.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFields();
    void buildList();
    QHBoxLayout* buildButtons();
    void layOut(QHBoxLayout* buttons);
    void connectControls();
    void Ladda();
    void onRowChosen(QTreeWidgetItem* item);
    void onEdited();
    void updatePictures();
    void lockName(bool locked);
    bool checkIMDb();
    bool inUse(qint32 id, const QString& name);
    // The save of each kind; the saved row's number, or none when nothing was saved.
    std::optional<qint32> saveActor(QTreeWidgetItem* row, const QString& name, qint32 id);
    std::optional<qint32> saveCreditedPerson(QTreeWidgetItem* row, const QString& name, qint32 id);
    std::optional<qint32> saveRecord(QTreeWidgetItem* row, const QString& name, qint32 id);
    void sayDuplicate();
    void showSaved(QTreeWidgetItem* row, const QString& name, qint32 id);
    void markChanged();
    bool hasIds() const { return m_kind == Actors || m_kind == CreditedPeopleKind; }

    Database& m_db;
    int m_kind;
    std::function<void()> m_changed;
    const Credits* m_credits = nullptr;
    bool m_hideOnly = false;
    bool m_filling = false;
    qint32 m_selectedItem = 0;
    qint32 m_latestAddition = 0;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_imdb = nullptr;
    QLineEdit* m_zemab = nullptr;
    QToolButton* m_imgIMDb = nullptr;
    QToolButton* m_imgZEMAb = nullptr;
    QComboBox* m_importance = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_cmd[6] = {};
};

// moc reads class names as ASCII only; the window keeps its own name through this alias.
using frmUnderhåll = frmUnderhall;

} // namespace kestrova
