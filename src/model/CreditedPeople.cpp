/*
 * Reads and writes rows of the CreditedPeople table, one person at a time through CreditedPeople
 * and as a listing through CreditedPeoples. Each CreditedPeople call runs its own statement. The
 * lookups fill the object's fields only when a row is found.
 */
#include "model/CreditedPeople.h"

#include "store/Database.h"

namespace kestrova {

bool CreditedPeople::Finns(qint32 id) {
    // The fields are read by column name from the first row. A missing id returns false and leaves
    // ID, Name, IMDbID and ZEMAbID as they were.
    const QueryResult r = m_db->query(QStringLiteral("SELECT * FROM CreditedPeople WHERE crepID=?"), {id});
    if (r.isEmpty())
        return false;
    ID = qint32(r.number(QStringLiteral("crepID"), 0));
    Name = r.text(QStringLiteral("crepName"), 0);
    IMDbID = r.text(QStringLiteral("crepIMDbID"), 0);
    ZEMAbID = r.text(QStringLiteral("crepZEMAbID"), 0);
    return true;
}

bool CreditedPeople::FinnsMedNamn(const QString& name) {
    // This query reads columns by position, so the select list must keep the order crepID,
    // crepName, crepIMDbID. Only the first matching row is used.
    const QueryResult r = m_db->query(
        QStringLiteral("SELECT crepID,crepName,crepIMDbID FROM CreditedPeople WHERE crepName=?"), {name});
    if (r.isEmpty())
        return false;
    ID = qint32(r.number(0, 0));
    Name = r.text(1, 0);
    IMDbID = r.text(2, 0);
    return true;
}

bool CreditedPeople::IsCreditedPersonUsed(qint32 id) {
    // A row is found only if the scalar comes back valid. The id's value plays no part.
    return m_db->scalar(QStringLiteral("SELECT TOP 1 creID FROM Credits WHERE creCrepID=?"), {id}).isValid();
}

qint32 CreditedPeople::GetAvailableID() {
    // With ids 3 and 9 stored, this gives 10. An empty table gives a null scalar and so 1.
    const QVariant last =
        m_db->scalar(QStringLiteral("SELECT TOP 1 crepID FROM CreditedPeople ORDER BY crepID DESC"));
    return last.isNull() ? 1 : qint32(last.toLongLong() + 1);
}

bool CreditedPeople::Insert(qint32 id, const QString& name, const QString& zemabID, const QString& imdbID) {
    m_db->execute(QStringLiteral("INSERT INTO CreditedPeople(crepID,crepName,crepIMDbID,crepZEMAbID) "
                                 "VALUES (?,?,?,?)"),
                  {id, name, imdbID, zemabID});
    return true;
}

bool CreditedPeople::Update(qint32 id, const QString& name, const QString& imdbID, const QString& zemabID) {
    m_db->execute(
        QStringLiteral("UPDATE CreditedPeople SET crepName=?,crepIMDbID=?,crepZEMAbID=? WHERE crepID=?"),
        {name, imdbID, zemabID, id});
    return true;
}

bool CreditedPeople::Delete(qint32 id) {
    m_db->execute(QStringLiteral("DELETE FROM CreditedPeople WHERE crepID=?"), {id});
    return true;
}

bool CreditedPeople::Clear() {
    m_db->execute(QStringLiteral("DELETE FROM CreditedPeople"));
    return true;
}

CreditedPeople& CreditedPeoples::Add(qint32 id, const QString& name, const QString& key) {
    // Only ID and Name are set, so IMDbID and ZEMAbID stay empty on items added here.
    CreditedPeople p(*m_db);
    p.ID = id;
    p.Name = name;
    return m_items.add(std::move(p), key);
}

QueryResult CreditedPeoples::GetCreditedPeople() {
    return m_db->query(QStringLiteral(
        "SELECT crepID,crepName,crepIMDbID,crepZEMAbID FROM CreditedPeople ORDER BY crepName"));
}

} // namespace kestrova
