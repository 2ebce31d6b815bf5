#pragma once

#include "model/KeyedCollection.h"
#include "store/QueryResult.h"

#include <QString>

namespace kestrova {

class Database;

// Editions come with the template; the program only reads them.
struct Edition {
    qint32 ID = 0;
    QString Name;
};

class Editions {
public:
    explicit Editions(Database& db) : m_db(&db) {}

    // Columns editionID, editionName, editionSort; a higher editionSort first, then by name.
    QueryResult GetEditions();

    Edition& Add(qint32 id, const QString& name, const QString& key = QString()) {
        return m_items.add(Edition{id, name}, key);
    }
    Edition& Item(int index) const { return m_items.item(index); }
    Edition& Item(const QString& key) const { return m_items.item(key); }
    int Count() const { return m_items.count(); }
    void Remove(int index) { m_items.remove(index); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    Database* m_db;
    KeyedCollection<Edition> m_items;
};

} // namespace kestrova
