/*
 * Reads and writes the Credits table, which links a movie number, a credit type and a credited
 * person with a comment. Credit does single-row lookups and writes by explicit id. Credits keeps
 * an in-memory list keyed by the id's decimal text, plus an unkeyed list of IMDb finds, and can
 * refresh names from CreditedPeople. New ids come from the table's highest creID, and
 * ConsiderAvailableIDInCollection moves past ids already held in memory. AddCreditsFromText turns
 * a comma-separated list of names into people and credits within one transaction.
 */
#include "model/Credit.h"

#include "model/CreditedPeople.h"
#include "model/HtmlEntities.h"
#include "store/Database.h"

namespace kestrova {

bool Credit::Finns(qint32 id) {
    const QueryResult r = m_db->query(QStringLiteral("SELECT * FROM Credits WHERE creID=?"), {id});
    if (r.isEmpty())
        return false;
    ID = qint32(r.number(QStringLiteral("creID"), 0));
    FilmNr = qint32(r.number(QStringLiteral("creMovFilmNr"), 0));
    CreditTypeID = qint32(r.number(QStringLiteral("creCretID"), 0));
    CreditedPeopleID = qint32(r.number(QStringLiteral("creCrepID"), 0));
    Comment = r.text(QStringLiteral("creComment"), 0);
    return true;
}

bool Credit::FinnsCredit(qint32 filmNr, qint32 creditTypeID, const QString& personName) {
    // The person is matched by name through the join, not by crepID.
    return m_db->scalar(QStringLiteral("SELECT count(*) AS antal FROM Credits "
                                       "LEFT JOIN CreditedPeople ON Credits.creCrepID=CreditedPeople.crepID "
                                       "WHERE creMovFilmNr=? AND creCretID=? AND crepName=?"),
                        {filmNr, creditTypeID, personName})
               .toLongLong() > 0;
}

bool Credit::FinnsCreditPaFilm(qint32 filmNr) {
    return m_db->scalar(QStringLiteral("SELECT count(*) AS antal FROM Credits WHERE creMovFilmNr=?"),
                        {filmNr})
               .toLongLong() != 0;
}

// Highest creID plus one, or 1 when the table is empty.
qint32 Credit::GetAvailableID() {
    const QVariant last = m_db->scalar(QStringLiteral("SELECT TOP 1 creID FROM Credits ORDER BY creID DESC"));
    return last.isNull() ? 1 : qint32(last.toLongLong() + 1);
}

bool Credit::Insert(qint32 id, qint32 filmNr, qint32 creditTypeID, qint32 personID, const QString& comment) {
    m_db->execute(QStringLiteral("INSERT INTO Credits(creID,creMovFilmNr,creCretID,creCrepID,creComment) "
                                 "VALUES (?,?,?,?,?)"),
                  {id, filmNr, creditTypeID, personID, comment});
    return true;
}

bool Credit::Update(qint32 id, qint32 filmNr, qint32 creditTypeID, qint32 personID, const QString& comment) {
    m_db->execute(QStringLiteral("UPDATE Credits SET creMovFilmNr=?,creCretID=?,creCrepID=?,creComment=? "
                                 "WHERE creID=?"),
                  {filmNr, creditTypeID, personID, comment, id});
    return true;
}

bool Credit::ClearForID(qint32 filmNr) {
    m_db->execute(QStringLiteral("DELETE FROM Credits WHERE creMovFilmNr=?"), {filmNr});
    return true;
}

bool Credit::ClearAllTemporary() {
    // Movie numbers above TemporaryCreditOffset mark temporary credits; every such row is deleted.
    m_db->execute(QStringLiteral("DELETE FROM Credits WHERE creMovFilmNr > ?"), {TemporaryCreditOffset});
    return true;
}

bool Credit::Clear() {
    m_db->execute(QStringLiteral("DELETE FROM Credits"));
    return true;
}

Credit& Credits::Add(qint32 id, qint32 filmNr, qint32 creditTypeID, qint32 personID, const QString& comment,
                     const QString& typeName, const QString& personName, const QString& imdbID,
                     const QString& zemabID) {
    Credit c(*m_db);
    c.ID = id;
    c.FilmNr = filmNr;
    c.CreditTypeID = creditTypeID;
    c.CreditedPeopleID = personID;
    c.Comment = comment;
    c.CreditTypeName = typeName;
    c.CreditedPeopleName = personName;
    c.IMDbID = imdbID;
    c.ZEMAbID = zemabID;
    // Keyed by the id as decimal text; for example, id 17 is stored under "17".
    return m_credits.add(std::move(c), QString::number(id));
}

Credit& Credits::AddIMDbItem(qint32 creditTypeID, const QString& personName, const QString& imdbID) {
    Credit c(*m_db);
    c.CreditTypeID = creditTypeID;
    // The name is stored with HTML entities decoded; the entry is unkeyed.
    c.CreditedPeopleName = DecodeHtmlEntities(personName);
    c.IMDbID = imdbID;
    return m_imdb.add(std::move(c));
}

qint32 Credits::GetAvailableID() {
    return Credit(*m_db).GetAvailableID();
}

qint32 Credits::ConsiderAvailableIDInCollection(qint32 id) const {
    // Rescans until a full pass finds no match, since raising id can collide with a credit already
    // passed. With ids 6 and 5 in that order and a starting id of 5, the first pass yields 6, the
    // second yields 7, and the third finds no match, so 7 is returned.
    for (bool taken = true; taken;) {
        taken = false;
        for (const Credit& c : m_credits) {
            if (c.ID == id) {
                ++id;
                taken = true;
            }
        }
    }
    return id;
}

void Credits::RefreshCollection() {
    CreditedPeople person(*m_db);
    for (Credit& c : m_credits) {
        // Credits whose person is no longer found keep the name they had.
        if (person.Finns(c.CreditedPeopleID))
            c.CreditedPeopleName = person.Name;
    }
}

int AddCreditsFromText(Database& db, const QString& names, qint32 creditTypeID, qint32 filmNr,
                       const QString& zemabID, const QString& imdbID) {
    Transaction tx(db);
    CreditedPeople person(db);
    Credit credit(db);
    int added = 0;
    for (const QString& piece : names.split(u',')) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            continue;
        qint32 personID;
        // An existing person with that name is reused; otherwise a new one gets the next id and
        // the given zemabID and imdbID, the same pair for every new name in the list.
        if (person.FinnsMedNamn(name)) {
            personID = person.ID;
        } else {
            personID = person.GetAvailableID();
            person.Insert(personID, name, zemabID, imdbID);
        }
        // The id is fetched again for each name, after the previous insert.
        credit.Insert(credit.GetAvailableID(), filmNr, creditTypeID, personID, QString());
        ++added;
    }
    tx.commit();
    // Counts credits added, not people created: "Ann, , Bo" skips the empty piece and returns 2.
    return added;
}

} // namespace kestrova
