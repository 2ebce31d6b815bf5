#pragma once

#include "model/KeyedCollection.h"
#include "store/QueryResult.h"

#include <QString>

namespace kestrova {

class Database;

// One actor of Skadespelare, or one cast entry of a movie (with its role). Names are plain text.
class Actor {
public:
    explicit Actor(Database& db) : m_db(&db) {}

    qint32 ActID = 0;
    QString ActNamn;     // the name in the database: finds the row to update or delete
    QString ActNyttNamn; // the name Save writes
    QString IMDbID;
    int Importance = 0; // billing weight; higher first in a movie's cast
    QString RoleText;   // the role in the current movie
    bool Ny = false;

    // Without regard to case; sets ActID, ActNamn and Importance and clears RoleText.
    bool Finns(const QString& name);
    // Sets ActID and ActNamn and clears RoleText.
    bool FinnsID(qint32 id);
    qint32 GetNextAvailableNumber();
    // True when exactly one row was written.
    bool Save();
    int Remove();
    void SaveRole(qint32 filmNr, qint32 actID, const QString& role);

    // Conversion.
    bool KonvSpara();
    void KonvSparaRad(qint32 actID, qint32 filmNr, const QString& role);
    int KonvTöm();
    int KonvTömRader();

private:
    Database* m_db;
};

// Two lists: the cast entries of a movie (0-based, optionally keyed by a caller's text) and the
// actors found on IMDb (keyed by their IMDb number when a key is asked for).
class Actors {
public:
    explicit Actors(Database& db) : m_db(&db) {}

    Actor& Add(qint32 actID, const QString& name, const QString& role, const QString& key = QString());
    Actor& Item(int index) const { return m_cast.item(index); }
    Actor& Item(const QString& key) const { return m_cast.item(key); }
    int Count() const { return m_cast.count(); }
    void Remove(int index) { m_cast.remove(index); }
    void Remove(const QString& key) { m_cast.remove(key); }
    auto begin() const { return m_cast.begin(); }
    auto end() const { return m_cast.end(); }

    // Keyed by imdbID when key is not empty.
    Actor& AddIMDb(const QString& name, const QString& role, const QString& imdbID,
                   const QString& key = QString());
    Actor& ItemIMDb(int index) const { return m_imdb.item(index); }
    Actor& ItemIMDb(const QString& key) const { return m_imdb.item(key); }
    int CountIMDb() const { return m_imdb.count(); }
    void RemoveIMDb(int index) { m_imdb.remove(index); }
    void RemoveIMDb(const QString& key) { m_imdb.remove(key); }

    // actNamn, actID, actIMDbID, actImportance of every actor, by name.
    QueryResult HämtaSkådespelarna();
    // actID, actNamn of a movie's cast, by name.
    QueryResult GetActorsWithMovieNr(qint32 filmNr);
    int TömSkådespelare();

private:
    Database* m_db;
    KeyedCollection<Actor> m_cast;
    KeyedCollection<Actor> m_imdb;
};

} // namespace kestrova
