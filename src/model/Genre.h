#pragma once

#include "model/KeyedCollection.h"
#include "store/QueryResult.h"

#include <QString>

namespace kestrova {

class Database;

// One row of Genre. Genres of the template have ids below 100 and are system genres; the user's
// own genres get ids from 100 upward.
class Genre {
public:
    explicit Genre(Database& db) : m_db(&db) {}

    qint32 ID = 0;
    QString Name;
    bool System = false;
    bool Enabled = false;

    bool Finns(qint32 id);
    // Without regard to case.
    bool FinnsMedNamn(const QString& name);
    // The highest id of 100 or more plus 1, or 100; also stored in ID.
    qint32 GetNextAvailableNumber();
    // Inserts a user genre (never a system genre); true when one row was written.
    bool SaveNew();
    // Writes Name and Enabled of the row ID; true when one row changed.
    bool Update();
    int Remove();

private:
    bool load(const QueryResult& r);
    Database* m_db;
};

// A list of genres; a movie's genre list is keyed by the genre id as text.
class Genres {
public:
    explicit Genres(Database& db) : m_db(&db) {}

    // With a key already in the list the item is left out and the existing one is returned.
    Genre& Add(qint32 id, const QString& name, const QString& key = QString());
    Genre& Item(int index) const { return m_items.item(index); }
    Genre& Item(const QString& key) const { return m_items.item(key); }
    int Count() const { return m_items.count(); }
    void Remove(int index) { m_items.remove(index); }
    void Remove(const QString& key) { m_items.remove(key); }
    void ClearCollection() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // Columns genID, genName, genSystem, genEnabled, ordered by name.
    QueryResult GetGenres();
    QueryResult GetEnabledGenres();
    // Removes every genre of the user; system genres stay.
    int DeleteAllGenres();

private:
    Database* m_db;
    KeyedCollection<Genre> m_items;
};

} // namespace kestrova
