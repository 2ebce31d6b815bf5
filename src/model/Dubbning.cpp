/*
 * Writes and clears the movie-to-language link rows in DubbningarRad for conversion.
 */
#include "model/Dubbning.h"

#include "store/Database.h"

namespace kestrova {

void Dubbning::KonvSparaRad(qint32 dubID, qint32 filmNr) {
    m_db->execute(QStringLiteral("INSERT INTO DubbningarRad(DurDubID,DurMovFilmNr) VALUES (?,?)"),
                  {dubID, filmNr});
}

int Dubbning::KonvTömRader() {
    // Returns the number of rows the delete removed.
    return m_db->execute(QStringLiteral("DELETE * FROM DubbningarRad"));
}

} // namespace kestrova
