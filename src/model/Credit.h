#pragma once

#include "model/KeyedCollection.h"
#include "store/QueryResult.h"

#include <QString>

namespace kestrova {

class Database;

// Credit rows of a movie above this number are temporary rows of movie (number - this), used while a
// movie is compared with the online service; they are never listed with a movie's credits.
constexpr qint32 TemporaryCreditOffset = 900000000;

// One credit: a person of CreditedPeople under one of the eleven credit types.
class Credit {
public:
    explicit Credit(Database& db) : m_db(&db) {}

    qint32 ID = 0;
    qint32 FilmNr = 0;
    qint32 CreditTypeID = 0;
    QString CreditTypeName;
    qint32 CreditedPeopleID = 0;
    QString CreditedPeopleName;
    QString Comment;
    QString IMDbID;
    QString ZEMAbID;

    // Fills ID, FilmNr, CreditTypeID, CreditedPeopleID and Comment.
    bool Finns(qint32 id);
    // The movie already credits a person of that name (without regard to case) under that type.
    bool FinnsCredit(qint32 filmNr, qint32 creditTypeID, const QString& personName);
    bool FinnsCreditPaFilm(qint32 filmNr);
    // The highest credit id plus 1, or 1.
    qint32 GetAvailableID();
    bool Insert(qint32 id, qint32 filmNr, qint32 creditTypeID, qint32 personID, const QString& comment);
    bool Update(qint32 id, qint32 filmNr, qint32 creditTypeID, qint32 personID, const QString& comment);
    bool ClearForID(qint32 filmNr);
    bool ClearAllTemporary();
    bool Clear();

private:
    Database* m_db;
};

// A movie's credits (keyed by the credit id as text) and the credits found on IMDb (unkeyed).
class Credits {
public:
    explicit Credits(Database& db) : m_db(&db) {}

    Credit& Add(qint32 id, qint32 filmNr, qint32 creditTypeID, qint32 personID, const QString& comment,
                const QString& typeName, const QString& personName, const QString& imdbID = QString(),
                const QString& zemabID = QString());
    Credit& Item(int index) const { return m_credits.item(index); }
    Credit& Item(const QString& key) const { return m_credits.item(key); }
    int Count() const { return m_credits.count(); }
    void Remove(int index) { m_credits.remove(index); }
    void Remove(const QString& key) { m_credits.remove(key); }
    auto begin() const { return m_credits.begin(); }
    auto end() const { return m_credits.end(); }

    // The person's name is decoded with DecodeHtmlEntities first.
    Credit& AddIMDbItem(qint32 creditTypeID, const QString& personName, const QString& imdbID);
    Credit& ItemIMDb(int index) const { return m_imdb.item(index); }
    int CountIMDb() const { return m_imdb.count(); }
    void RemoveIMDb(int index) { m_imdb.remove(index); }

    qint32 GetAvailableID();
    // The id pushed past the ids of the credits in the list, so new credits of one edit stay distinct.
    qint32 ConsiderAvailableIDInCollection(qint32 id) const;
    // Copies the current name of each credit's person into CreditedPeopleName.
    void RefreshCollection();

private:
    Database* m_db;
    KeyedCollection<Credit> m_credits;
    KeyedCollection<Credit> m_imdb;
};

// Adds one credit of the given type per name of a comma-separated list, creating the people not yet
// known (with the given online and IMDb ids). Blank names are passed over. Returns the credits added.
int AddCreditsFromText(Database& db, const QString& names, qint32 creditTypeID, qint32 filmNr,
                       const QString& zemabID, const QString& imdbID);

} // namespace kestrova
