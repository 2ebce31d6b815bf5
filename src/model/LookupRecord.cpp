/*
 * Defines the lookup table descriptors and the record and list operations built on them: every
 * statement takes its table and column names from a descriptor and binds names and ids as
 * parameters. A record loads one row with Finns or FinnsID, then Save inserts or renames it, while
 * KonvSpara and KonvTöm serve the conversion.
 */
#include "model/LookupRecord.h"

#include "store/Database.h"

namespace kestrova {

namespace LookupTables {
// Fields in order: table, key column, name column, flag column, reserved names, sort column;
// tables without a flag pass empty ones.
const LookupTable Personer{"Personer", "PerID", "PerNamn", {}, {}, "PerNamn"};
const LookupTable Undertexter{"Undertexter", "UntID", "UntNamn", {}, {}, "UntNamn"};
const LookupTable Bandtyper{"Bandtyper", "BatID", "BatNamn", {}, {}, "BatNamn"};
const LookupTable Bandlangder{"Bandlangder", "BalID", "BalNamn", {}, {}, "BalNamn"};
const LookupTable Forfattare{"Forfattare", "FofID", "FofNamn", {}, {}, "FofNamn"};
const LookupTable Aldersgranser{"Aldersgranser", "AlgID", "AlgNamn", {}, {}, "AlgNamn"};
const LookupTable Dubbningar{"Dubbningar", "DubID", "DubNamn", {}, {}, "DubNamn"};
const LookupTable Media{
    "Media", "MedID", "MedNamn", "MedSystem", {"DVD", "VHS", "LaserDisc", "SVCD", "VCD", "DivX"}, "MedNamn"};
const LookupTable Regioner{
    "Regioner", "RegID", "RegNamn", "RegSystem", {"0 - Not region coded", "1 - USA", "2 - Europe"},
    "RegNamn"};
const LookupTable Bildformat{"Bildformat", "BifID", "BifNamn", "BifSystem", {"Normal", "Widescreen"},
                             "BifNamn"};
const LookupTable Ljudformat{"Ljudformat",
                             "LjfID",
                             "LjfNamn",
                             "LjfSystem",
                             {"Mono", "HiFi Stereo", "Dolby Surround", "Dolby Digital 1.0",
                              "Dolby Digital 2.0", "Dolby Digital 4.0", "Dolby Digital 5.0",
                              "Dolby Digital 5.1"},
                             "LjfNamn"};
} // namespace LookupTables

bool LookupRecord::load(const QueryResult& r) {
    if (r.isEmpty())
        return false;
    ID = qint32(r.number(m_table->id, 0));
    Namn = r.text(m_table->name, 0);
    // Without a flag column System is left as it was, which is false for a fresh record.
    if (!m_table->system.isEmpty())
        System = r.number(m_table->system, 0) != 0;
    return true;
}

bool LookupRecord::Finns(const QString& name) {
    return load(m_db->query(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(m_table->table, m_table->name),
                            {name}));
}

bool LookupRecord::FinnsID(qint32 id) {
    return load(
        m_db->query(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(m_table->table, m_table->id), {id}));
}

// Highest key plus one: with keys 3 and 7 it returns 8, and with no rows it returns 1.
qint32 LookupRecord::GetNextAvailableNumber() {
    const QVariant last = m_db->scalar(
        QStringLiteral("SELECT TOP 1 %2 FROM %1 ORDER BY %2 DESC").arg(m_table->table, m_table->id));
    ID = last.isNull() ? 1 : qint32(last.toLongLong() + 1);
    return ID;
}

bool LookupRecord::Save() {
    if (Ny) {
        return m_db->execute(QStringLiteral("INSERT INTO %1(%2,%3) VALUES (?,?)")
                                 .arg(m_table->table, m_table->name, m_table->id),
                             {NyttNamn, ID}) == 1;
    }
    // Renames every row whose name equals Namn, so Namn must hold the stored name; if two rows
    // match, both change but the result is false.
    return m_db->execute(QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(m_table->table, m_table->name),
                         {NyttNamn, Namn}) == 1;
}

// Deletes by name, not by ID, and returns the number of rows removed.
int LookupRecord::Remove() {
    return m_db->execute(QStringLiteral("DELETE * FROM %1 WHERE %2=?").arg(m_table->table, m_table->name),
                         {Namn});
}

bool LookupRecord::KonvSpara() {
    if (m_table->system.isEmpty()) {
        return m_db->execute(QStringLiteral("INSERT INTO %1(%2,%3) VALUES (?,?)")
                                 .arg(m_table->table, m_table->name, m_table->id),
                             {NyttNamn, ID}) == 1;
    }
    // The list check is case-sensitive, and System is only ever set here, so "DVD" flags a Media
    // row while "dvd" keeps the record's earlier value.
    if (m_table->reserved.contains(NyttNamn))
        System = true;
    return m_db->execute(QStringLiteral("INSERT INTO %1(%2,%3,%4) VALUES (?,?,?)")
                             .arg(m_table->table, m_table->name, m_table->id, m_table->system),
                         {NyttNamn, ID, System ? 1 : 0}) == 1;
}

int LookupRecord::KonvTöm() {
    return lookupClearTable(*m_db, *m_table);
}

QueryResult lookupReadAll(Database& db, const LookupTable& t) {
    return db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(t.table, t.orderBy));
}

int lookupClearTable(Database& db, const LookupTable& t) {
    // Removes every row, reserved ones included.
    return db.execute(QStringLiteral("DELETE * FROM %1").arg(t.table));
}

} // namespace kestrova
