/*
 * Writes link rows between subtitle languages and movies into UndertexterRad.
 * KonvSparaUndertextRad counts the matching rows first and inserts through KonvSparaRad only when
 * there are none.
 */
#include "model/Undertext.h"

#include "store/Database.h"

namespace kestrova {

void Undertext::KonvSparaRad(qint32 untID, qint32 filmNr) {
    m_db->execute(QStringLiteral("INSERT INTO UndertexterRad(UnrUntID,UnrMovFilmNr) VALUES (?,?)"),
                  {untID, filmNr});
}

void Undertext::KonvSparaUndertextRad(qint32 untID, qint32 filmNr) {
    const qint64 n = m_db->scalar(QStringLiteral("SELECT count(*) AS howmany FROM UndertexterRad "
                                                 "WHERE UnrUntID=? AND UnrMovFilmNr=?"),
                                  {untID, filmNr})
                         .toLongLong();
    if (n == 0)
        KonvSparaRad(untID, filmNr);
}

} // namespace kestrova
