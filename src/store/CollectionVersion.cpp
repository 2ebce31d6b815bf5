/*
 * Reads and writes the format version kept in the System row whose SysID is 1, through Database
 * query and execute.
 */
#include "store/CollectionVersion.h"

#include "store/Database.h"
#include "store/Version.h"

namespace kestrova {

bool HämtaVersionsNr(Database& db, QString& version) {
    const QueryResult r = db.query(QStringLiteral("SELECT SysVersion FROM System WHERE SysID=1"));
    if (r.isEmpty()) {
        version.clear();
        return false;
    }
    version = r.text(0, 0);
    return true;
}

void SparaVersionsNr(Database& db) {
    // When no SysID 1 row exists the update changes nothing and raises no error.
    db.execute(QStringLiteral("UPDATE System SET SysVersion=? WHERE SysID=1"), {Version::current()});
}

} // namespace kestrova
