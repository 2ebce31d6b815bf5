#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kestrova {

class Database;

// The options: the user's settings (section "Settings") on two pages, and the collection's own
// custom-field captions and default folders. Cancel stores nothing; OK stores what changed and applies
// it to the main window at once.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    // What OK changes in the main window; a hook left empty is skipped.
    struct MainWindowHooks {
        // The question about the pane's unsaved edits; false when the user keeps them.
        std::function<bool()> confirmPaneEdits;
        // The pane cleared and every movie listed again.
        std::function<void()> reloadList;
        std::function<void(bool)> setAppendRegion;
        // The custom captions of the settings row onto the pane, the list header and the column menu.
        std::function<void()> applyCaptions;
        std::function<void(bool)> setGridlines;
        // The working copy was written.
        std::function<void()> collectionChanged;
    };

    // chkStd_n
    enum Check {
        OrgTitle,
        AutoStart,
        AppendRegion,
        ShowTooltips,
        UseGridlines,
        AlfaNumeric,
        ForceFirst,
        ZemaDefault,
        DontIncludeMedia,
        AutoBackup,
        CheckCount
    };
    // txtStd_n; Custom1..Custom6 are 1..6.
    enum Text { ZemaUrl = 0, Custom1 = 1, BackupPath = 7, CoverPath, MoviePath, MediaPlayerBox, TextCount };

    frmOptions(Database& db, MainWindowHooks hooks, QWidget* parent = nullptr);

private:
    QWidget* buildEditorPage();
    QWidget* buildDefaultsPage();
    QWidget* buildCustomCaptions();
    void addFolderRow(QGridLayout* grid, int row, const QString& caption, int box, int browseNr);
    void connectControls();
    void LoadSettings();
    void loadCombos();
    void showPage(int page);
    void onMediaChosen();
    void onUrlEdited();
    void browse(int box);
    void searchPlayer();

    // OK, in its steps.
    void SaveSettings();
    bool checkServiceAddress();
    void storeSwitches();
    void storeBackupPath();
    void applySorting();
    void storeFormat();
    void storeCollectionSettings();

    bool eventFilter(QObject* watched, QEvent* event) override;

    Database& m_db;
    MainWindowHooks m_hooks;
    QTabWidget* m_tabs = nullptr;
    std::array<QCheckBox*, CheckCount> m_chk{};
    std::array<QLineEdit*, TextCount> m_txt{};
    QComboBox* m_pictureFormat = nullptr; // cboStd_0
    QComboBox* m_media = nullptr;         // cboStd_1
    QButtonGroup* m_format = nullptr;     // optFormat_0 PAL, _1 NTSC, _2 SECAM
};

} // namespace kestrova
