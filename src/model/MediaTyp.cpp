/*
 * Finds a MediaTyp row by name and copies the first match's key and name; with no match, ID and
 * Namn keep their values.
 */
#include "model/MediaTyp.h"

#include "store/Database.h"

namespace kestrova {

bool MediaTyp::Finns(const QString& name) {
    const QueryResult r = m_db->query(QStringLiteral("SELECT * FROM MediaTyp WHERE MetNamn=?"), {name});
    if (r.isEmpty())
        return false;
    ID = qint32(r.number(QStringLiteral("MetID"), 0));
    Namn = r.text(QStringLiteral("MetNamn"), 0);
    return true;
}

} // namespace kestrova
