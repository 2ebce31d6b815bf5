#pragma once

#include "model/KeyedCollection.h"
#include "store/QueryResult.h"

#include <QString>
#include <QStringList>

namespace kestrova {

class Database;

// The shape shared by the small lookup tables: a name, a key and, for four tables, a flag that marks
// a reserved row. Identifiers only; values always go in as bound parameters.
struct LookupTable {
    QString table;
    QString id;
    QString name;
    QString system;       // empty when the table has no flag
    QStringList reserved; // names that carry the flag
    QString orderBy;      // order of the list read
};

namespace LookupTables {
extern const LookupTable Personer, Undertexter, Bandtyper, Bandlangder, Forfattare, Aldersgranser, Dubbningar,
    Media, Regioner, Bildformat, Ljudformat;
}

QueryResult lookupReadAll(Database& db, const LookupTable& t);
int lookupClearTable(Database& db, const LookupTable& t);

// One row of a lookup table. Names are plain text; look-ups by name ignore case for every letter.
// The record classes of the tables (Bandtyp, Person, ...) are thin declarations over this one.
class LookupRecord {
public:
    qint32 ID = 0;
    QString Namn;        // the name the row has in the database: finds the row to rename or delete
    QString NyttNamn;    // the name Save writes
    bool Ny = false;     // true: Save inserts; false: it renames the row found by Namn
    bool System = false; // reserved row (tables with a flag only; false elsewhere)

    // Sets ID, Namn (and System) from the row found.
    bool Finns(const QString& name);
    // The highest key plus 1, or 1; also stored in ID.
    qint32 GetNextAvailableNumber();
    // True when exactly one row was written. An insert leaves the flag at the table's default 0.
    bool Save();
    int Remove();
    // Insert for the conversion: the flag is set for the reserved names.
    bool KonvSpara();
    int KonvTöm();

    const LookupTable& table() const { return *m_table; }

protected:
    LookupRecord(Database& db, const LookupTable& table) : m_db(&db), m_table(&table) {}
    bool FinnsID(qint32 id);
    bool load(const QueryResult& r);

    Database* m_db;
    const LookupTable* m_table;
};

// The list side: records in insertion order (0-based), optionally keyed by a caller's text.
template <class Record> class LookupList {
public:
    // key is used only when not empty; a key already present raises KestrovaError 457.
    Record& Add(qint32 id, const QString& name, bool ny, const QString& key = QString()) {
        Record r(*m_db);
        r.ID = id;
        r.Namn = name;
        r.NyttNamn = name;
        r.Ny = ny;
        return m_items.add(std::move(r), key);
    }
    Record& Item(int index) const { return m_items.item(index); }
    Record& Item(const QString& key) const { return m_items.item(key); }
    int Count() const { return m_items.count(); }
    void Remove(int index) { m_items.remove(index); }
    void Remove(const QString& key) { m_items.remove(key); }
    void Clear() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // Every row, the columns in the table's order, ordered by name; empty for an empty table.
    QueryResult Hämta() { return lookupReadAll(*m_db, *m_table); }
    // Empties the table.
    int Töm() { return lookupClearTable(*m_db, *m_table); }

protected:
    LookupList(Database& db, const LookupTable& table) : m_db(&db), m_table(&table) {}
    Database* m_db;

private:
    const LookupTable* m_table;
    KeyedCollection<Record> m_items;
};

} // namespace kestrova
