#pragma once

#include "store/CollectionFile.h"

#include <QList>
#include <QString>

namespace kestrova {

// One visible entry of the recent-files menu.
struct RecentEntry {
    int slot;        // 1..8: the settings value "Recent<slot>"
    QString caption; // "&1  path"
    QString path;
};

// What the window side of the collection commands needs from the window that shows the collection.
class CollectionHost {
public:
    virtual ~CollectionHost() = default;

    virtual QString windowTitle() const = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    // "Save database" enabled: on while the collection has unsaved changes.
    virtual bool saveEnabled() const = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    // Reload lookups, movie list and collection settings from the open collection.
    virtual void reloadCollection() {}
    // A new, empty collection: clear the detail pane, counts "0 / 0".
    virtual void clearForNewCollection() {}
    // The visible recent entries, in order; the separator shows when any does.
    virtual void showRecentMenu(const QList<RecentEntry>&) {}
    // A refused open left no collection: start a new one.
    virtual void setInitNy() {}
    virtual void setBusy(bool) {}
};

// A host that only keeps the title and the save state: tests and tools without a window.
class PlainCollectionHost : public CollectionHost {
public:
    QString windowTitle() const override { return m_title; }
    void setWindowTitle(const QString& title) override { m_title = title; }
    bool saveEnabled() const override { return m_saveEnabled; }
    void setSaveEnabled(bool enabled) override { m_saveEnabled = enabled; }
    void reloadCollection() override { ++reloads; }
    void showRecentMenu(const QList<RecentEntry>& entries) override { recent = entries; }
    void setInitNy() override { initNy = true; }

    int reloads = 0;
    bool initNy = false;
    QList<RecentEntry> recent;

private:
    QString m_title;
    bool m_saveEnabled = false;
};

} // namespace kestrova
