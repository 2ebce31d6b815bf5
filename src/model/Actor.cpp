/*
 * Reads and writes actors in Skadespelare and their cast rows in SkadespelareRad through the
 * shared Database, one parameterised statement per call. An Actor carries two names: ActNamn
 * locates the existing row and ActNyttNamn is what Save writes, so a rename is an update keyed by
 * the old name. Actors holds in-memory lists of cast entries and IMDb finds, plus queries over the
 * whole table. The Konv methods serve conversion: they empty tables and insert rows with only
 * names, ids and roles.
 */
#include "model/Actor.h"

#include "store/Database.h"

namespace kestrova {

bool Actor::Finns(const QString& name) {
    const QueryResult r = m_db->query(QStringLiteral("SELECT * FROM Skadespelare WHERE ActNamn=?"), {name});
    if (r.isEmpty())
        return false;
    // Only the first matching row is read.
    ActID = qint32(r.number(QStringLiteral("ActID"), 0));
    ActNamn = r.text(QStringLiteral("ActNamn"), 0);
    Importance = int(r.number(QStringLiteral("ActImportance"), 0));
    RoleText.clear();
    return true;
}

bool Actor::FinnsID(qint32 id) {
    const QueryResult r = m_db->query(QStringLiteral("SELECT * FROM Skadespelare WHERE ActID=?"), {id});
    if (r.isEmpty())
        return false;
    ActID = qint32(r.number(QStringLiteral("ActID"), 0));
    ActNamn = r.text(QStringLiteral("ActNamn"), 0);
    // Importance and IMDbID keep whatever they held before.
    RoleText.clear();
    return true;
}

qint32 Actor::GetNextAvailableNumber() {
    const QVariant last =
        m_db->scalar(QStringLiteral("SELECT TOP 1 ActID FROM Skadespelare ORDER BY ActID DESC"));
    // Highest ActID plus one, or 1 on an empty table; for example, a highest of 41 gives 42, which
    // is also stored in ActID.
    ActID = last.isNull() ? 1 : qint32(last.toLongLong() + 1);
    return ActID;
}

bool Actor::Save() {
    if (Ny) {
        return m_db->execute(QStringLiteral("INSERT INTO Skadespelare(ActNamn,ActID,ActIMDbID,ActImportance) "
                                            "VALUES (?,?,?,?)"),
                             {ActNyttNamn, ActID, IMDbID, Importance}) == 1;
    }
    // Matches by the old name in ActNamn, so ActNyttNamn may differ; ActID is not changed.
    return m_db->execute(QStringLiteral("UPDATE Skadespelare SET ActNamn=?,ActIMDbID=?,ActImportance=? "
                                        "WHERE ActNamn=?"),
                         {ActNyttNamn, IMDbID, Importance, ActNamn}) == 1;
}

int Actor::Remove() {
    // Returns the deleted row count; cast rows in SkadespelareRad are left in place.
    return m_db->execute(QStringLiteral("DELETE * FROM Skadespelare WHERE ActNamn=?"), {ActNamn});
}

void Actor::SaveRole(qint32 filmNr, qint32 actID, const QString& role) {
    m_db->execute(
        QStringLiteral("UPDATE SkadespelareRad SET acrRoleText=? WHERE acrMovFilmNr=? AND acrActID=?"),
        {role, filmNr, actID});
}

bool Actor::KonvSpara() {
    return m_db->execute(QStringLiteral("INSERT INTO Skadespelare(ActNamn,ActID) VALUES (?,?)"),
                         {ActNyttNamn, ActID}) == 1;
}

void Actor::KonvSparaRad(qint32 actID, qint32 filmNr, const QString& role) {
    m_db->execute(
        QStringLiteral("INSERT INTO SkadespelareRad(acrActID,acrMovFilmNr,acrRoleText) VALUES (?,?,?)"),
        {actID, filmNr, role});
}

int Actor::KonvTöm() {
    return m_db->execute(QStringLiteral("DELETE * FROM Skadespelare"));
}

int Actor::KonvTömRader() {
    return m_db->execute(QStringLiteral("DELETE * FROM SkadespelareRad"));
}

Actor& Actors::Add(qint32 actID, const QString& name, const QString& role, const QString& key) {
    Actor a(*m_db);
    a.ActID = actID;
    // Both names are set so a later Save without a rename matches this actor's own row.
    a.ActNamn = name;
    a.ActNyttNamn = name;
    a.RoleText = role;
    return m_cast.add(std::move(a), key);
}

Actor& Actors::AddIMDb(const QString& name, const QString& role, const QString& imdbID, const QString& key) {
    Actor a(*m_db);
    a.ActNamn = name;
    a.ActNyttNamn = name;
    a.RoleText = role;
    a.IMDbID = imdbID;
    // The key argument only decides whether to key: a non-empty key stores the entry under imdbID,
    // not under key itself.
    return m_imdb.add(std::move(a), key.isEmpty() ? QString() : imdbID);
}

QueryResult Actors::HämtaSkådespelarna() {
    return m_db->query(
        QStringLiteral("SELECT actNamn,actID,actIMDbID,actImportance FROM Skadespelare ORDER BY ActNamn"));
}

QueryResult Actors::GetActorsWithMovieNr(qint32 filmNr) {
    return m_db->query(QStringLiteral("SELECT actID,actNamn FROM SkadespelareRad "
                                      "LEFT JOIN Skadespelare ON SkadespelareRad.acrActID=Skadespelare.actID "
                                      "WHERE acrMovFilmNr=? ORDER BY ActNamn"),
                       {filmNr});
}

int Actors::TömSkådespelare() {
    return m_db->execute(QStringLiteral("DELETE * FROM Skadespelare"));
}

} // namespace kestrova
