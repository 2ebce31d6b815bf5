#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrova {

class PaneControls;

// The Info page: picture, sound and tape details, the movie's recording, subtitles and spoken languages.
class InfoPage : public QWidget {
    Q_OBJECT
public:
    explicit InfoPage(PaneControls& controls);

    QComboBox* pictureFormat = nullptr; // cboStd_10
    QComboBox* soundFormat = nullptr;   // cboStd_11
    QComboBox* dubbed = nullptr;        // cboStd_7
    QComboBox* tapeType = nullptr;      // cboStd_2
    QComboBox* tapeLength = nullptr;    // cboStd_1
    std::array<QLineEdit*, 2> custom{}; // txtStd_25, txtStd_26
    std::array<QLabel*, 2> customLabels{};
    QCheckBox* original = nullptr;          // chkStd_0
    QCheckBox* uncut = nullptr;             // chkStd_1
    QCheckBox* widescreen = nullptr;        // chkStd_13
    QCheckBox* digitallyMastered = nullptr; // chkStd_14
    // Replacement wishes (chkStd_10 .. 12): at most one is checked.
    QCheckBox* replaceDone = nullptr;
    QCheckBox* replaceMaybe = nullptr;
    QCheckBox* replaceAgain = nullptr;
    QPlainTextEdit* subtitles = nullptr; // txtStd_17
    QPlainTextEdit* spoken = nullptr;    // txtStd_20
    QPushButton* addSubtitles = nullptr;
    QPushButton* removeSubtitles = nullptr;
    QPushButton* addSpoken = nullptr;
    QPushButton* removeSpoken = nullptr;
    QButtonGroup* format = nullptr;      // PAL, NTSC, SECAM
    QButtonGroup* speed = nullptr;       // standard play, long play
    QButtonGroup* recording = nullptr;   // opbInspelning_0 .. 2
    QCheckBox* commercialStop = nullptr; // chkStd_4

    // The commercial stop belongs to a recording from a commercial channel only.
    void applyRecordingRule();

private:
    QLayout* buildLeft(PaneControls& c);
    QLayout* buildChecks(PaneControls& c);
    QLayout* buildLists(PaneControls& c);
    QLayout* buildOptions(PaneControls& c);
    void onReplacementClicked(QCheckBox* clicked);
};

} // namespace kestrova
