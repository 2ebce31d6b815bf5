/*
 * Reads and writes Genre rows through bound SQL: a Genre loads one row into its public fields and
 * writes them back, while Genres holds an in-memory keyed list and runs the whole-table queries.
 */
#include "model/Genre.h"

#include "store/Database.h"

namespace kestrova {

// Only the first row of the result is used; on an empty result the fields keep their earlier
// values.
bool Genre::load(const QueryResult& r) {
    if (r.isEmpty())
        return false;
    ID = qint32(r.number(QStringLiteral("genID"), 0));
    Name = r.text(QStringLiteral("genName"), 0);
    System = r.number(QStringLiteral("genSystem"), 0) != 0;
    Enabled = r.number(QStringLiteral("genEnabled"), 0) != 0;
    return true;
}

bool Genre::Finns(qint32 id) {
    return load(m_db->query(QStringLiteral("SELECT * FROM Genre WHERE genID=?"), {id}));
}

bool Genre::FinnsMedNamn(const QString& name) {
    return load(m_db->query(QStringLiteral("SELECT * FROM Genre WHERE genName=?"), {name}));
}

// Ids under 100 are ignored, so with rows 5, 100 and 104 the result is 105, and with only system
// rows it is 100.
qint32 Genre::GetNextAvailableNumber() {
    const QVariant last =
        m_db->scalar(QStringLiteral("SELECT TOP 1 genID FROM Genre WHERE genID >=100 ORDER BY genID DESC"));
    ID = last.isNull() ? 100 : qint32(last.toLongLong() + 1);
    return ID;
}

bool Genre::SaveNew() {
    return m_db->execute(
               QStringLiteral("INSERT INTO Genre(genID,genName,genSystem,genEnabled) VALUES (?,?,0,?)"),
               {ID, Name, Enabled ? 1 : 0}) == 1;
}

bool Genre::Update() {
    return m_db->execute(QStringLiteral("UPDATE Genre SET genName=?,genEnabled=? WHERE genID=?"),
                         {Name, Enabled ? 1 : 0, ID}) == 1;
}

int Genre::Remove() {
    return m_db->execute(QStringLiteral("DELETE * FROM Genre WHERE genID=?"), {ID});
}

// An existing key returns that item unchanged, even when its id or name differ; an empty key never
// matches, so it always adds.
Genre& Genres::Add(qint32 id, const QString& name, const QString& key) {
    if (const int i = m_items.indexOf(key); i >= 0)
        return m_items.item(i);
    Genre g(*m_db);
    g.ID = id;
    g.Name = name;
    return m_items.add(std::move(g), key);
}

QueryResult Genres::GetGenres() {
    return m_db->query(QStringLiteral("SELECT * FROM Genre ORDER BY genName"));
}

QueryResult Genres::GetEnabledGenres() {
    return m_db->query(QStringLiteral("SELECT * FROM Genre WHERE genEnabled=1 ORDER BY genName"));
}

int Genres::DeleteAllGenres() {
    return m_db->execute(QStringLiteral("DELETE * FROM Genre WHERE genSystem=0"));
}

} // namespace kestrova
