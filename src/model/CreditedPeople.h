#pragma once

#include "model/KeyedCollection.h"
#include "store/QueryResult.h"

#include <QString>

namespace kestrova {

class Database;

// A person named by credits. Names are plain text.
class CreditedPeople {
public:
    explicit CreditedPeople(Database& db) : m_db(&db) {}

    qint32 ID = 0;
    QString Name;
    QString IMDbID;
    QString ZEMAbID;

    bool Finns(qint32 id);
    // Without regard to case; fills ID, Name and IMDbID.
    bool FinnsMedNamn(const QString& name);
    // Any credit row, temporary ones included, names the person.
    bool IsCreditedPersonUsed(qint32 id);
    // The highest id plus 1, or 1.
    qint32 GetAvailableID();
    // Mind the argument orders: Insert takes the online id before the IMDb id, Update the reverse.
    bool Insert(qint32 id, const QString& name, const QString& zemabID, const QString& imdbID);
    bool Update(qint32 id, const QString& name, const QString& imdbID, const QString& zemabID);
    bool Delete(qint32 id);
    bool Clear();

private:
    Database* m_db;
};

class CreditedPeoples {
public:
    explicit CreditedPeoples(Database& db) : m_db(&db) {}

    CreditedPeople& Add(qint32 id, const QString& name, const QString& key = QString());
    CreditedPeople& Item(int index) const { return m_items.item(index); }
    CreditedPeople& Item(const QString& key) const { return m_items.item(key); }
    int Count() const { return m_items.count(); }
    void Remove(int index) { m_items.remove(index); }
    void Remove(const QString& key) { m_items.remove(key); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // crepID, crepName, crepIMDbID, crepZEMAbID, by name.
    QueryResult GetCreditedPeople();

private:
    Database* m_db;
    KeyedCollection<CreditedPeople> m_items;
};

} // namespace kestrova
