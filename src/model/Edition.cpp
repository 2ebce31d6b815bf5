/*
 * Lists the editions stored with the template for choosing one.
 */
#include "model/Edition.h"

#include "store/Database.h"

namespace kestrova {

QueryResult Editions::GetEditions() {
    return m_db->query(QStringLiteral("SELECT * FROM Edition ORDER BY editionSort DESC,editionName"));
}

} // namespace kestrova
