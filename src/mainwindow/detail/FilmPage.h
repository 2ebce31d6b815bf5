#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kestrova {

class Database;
class PaneControls;

// The first page: title, media, numbers and the movie's links, beside its genres, credits and cast.
class FilmPage : public QWidget {
    Q_OBJECT
public:
    explicit FilmPage(PaneControls& controls);

    QLineEdit* title = nullptr;         // txtStd_1
    QLineEdit* originalTitle = nullptr; // txtStd_8
    QComboBox* edition = nullptr;       // cboStd_0
    QComboBox* discs = nullptr;         // cboStd_6
    QComboBox* media = nullptr;         // cboStd_18
    QComboBox* mediaFile = nullptr;     // cboStd_19
    QComboBox* mediaCodec = nullptr;    // cboStd_20
    QLineEdit* movieNo = nullptr;       // txtStd_0, the collector's own number (BandNr)
    QLineEdit* upc = nullptr;           // txtStd_24
    QLineEdit* year = nullptr;          // txtStd_11
    QLineEdit* runtime = nullptr;       // txtStd_9
    QLineEdit* index = nullptr;         // txtStd_4
    QComboBox* region = nullptr;        // cboStd_9
    QComboBox* ageLimit = nullptr;      // cboStd_5
    QCheckBox* online = nullptr;        // chkStd_15
    QCheckBox* newFlag = nullptr;       // chkStd_16
    QLineEdit* zemabId = nullptr;       // txtStd_31
    QLineEdit* imdbId = nullptr;        // txtStd_2
    QLineEdit* tagline = nullptr;       // txtStd_10
    QLabel* imgZEMAb = nullptr;
    QLabel* imgIMDb = nullptr;

    QTreeWidget* genres = nullptr;
    QTreeWidget* credits = nullptr;
    QTreeWidget* cast = nullptr;
    QPushButton* editGenres = nullptr;
    QPushButton* editCredits = nullptr;
    QPushButton* addActor = nullptr;
    QPushButton* removeActor = nullptr;
    QPushButton* editRole = nullptr;

    // The file type and codec lists the chosen media offers; empty lists for other media.
    void loadMediaLists(Database& db);
    QString mediaName() const;

private:
    QLayout* buildFields(PaneControls& c);
    QLayout* buildLists();
    void connectBehaviours();
    // Leaving the boxes: the IDs and the UPC code tidied, a wrong one told.
    void onIMDbLeft();
    void onZEMAbLeft();
    void onUPCLeft();
    // Active for a seven-digit id; longer ones too where `longer` is set.
    static void updateLinkPicture(QLabel* picture, const QString& text, bool longer = false);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kestrova
