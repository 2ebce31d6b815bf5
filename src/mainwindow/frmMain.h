#pragma once

#include "store/CollectionFile.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;

// The main window: File menu with the collection commands and the recent files.
class frmMain : public QMainWindow, public CollectionHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Opens recent file 1 when "AutoStartProjekt" asks for it, else (or when that fails) a new one.
    void startUp();
    CollectionFile& collection() { return m_collection; }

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void showCount();

    CollectionFile m_collection;
    QAction* m_save = nullptr;
    QAction* m_recent[8] = {};
    QAction* m_recentSeparator = nullptr;
    QLabel* m_count = nullptr;
    bool m_initNy = false;
};
