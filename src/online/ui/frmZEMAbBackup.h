#pragma once

#include "online/OnlineBackup.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kestrova {

// "ZEMAb Online Backup": uploads the saved collection file to the service (first tab) and brings a
// stored one back as a new, unsaved collection (second tab). Supporters only.
class frmZEMAbBackup : public QDialog {
    Q_OBJECT
public:
    // What the dialog needs of the main window.
    struct Hooks {
        std::function<QString()> savedFile;                    // the open collection's file
        std::function<bool(const QString& path)> openRestored; // true when it is open
        std::function<void()> saveAs;                          // the Save As dialog
        std::function<void(int mode)> workingOpen;             // the working window, frmWorking's modes
        std::function<void()> workingClose;
        OnlineBackup::Progress progress;
    };

    frmZEMAbBackup(Hooks hooks, int initialTab, QWidget* parent = nullptr);
    ~frmZEMAbBackup() override;

    int InitialTab() const { return m_initialTab; }

    void Upload();
    void Restore();

private:
    struct Tab;
    QWidget* buildTab(Tab& tab, int index, const QString& action);
    void chooseVerification(Tab& tab, bool storedId);
    // The tab's verification after the box checks; nothing (and a message) when they fail.
    std::optional<OnlineBackup::Verification> verification(Tab& tab);

    Hooks m_hooks;
    int m_initialTab;
    QTabWidget* m_tabs = nullptr;
    std::unique_ptr<Tab> m_tab[2];
    QRadioButton* m_asNew = nullptr;
    QRadioButton* m_saveAs = nullptr;
};

} // namespace kestrova
