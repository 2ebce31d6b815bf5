#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Languages: the language a movie is dubbed to, and the list its spoken languages are chosen from.
class Dubbning : public LookupRecord {
public:
    explicit Dubbning(Database& db) : LookupRecord(db, LookupTables::Dubbningar) {}
    using LookupRecord::FinnsID;
    // Conversion: a spoken-language link row; KonvTömRader empties them all.
    void KonvSparaRad(qint32 dubID, qint32 filmNr);
    int KonvTömRader();
};

class Dubbningar : public LookupList<Dubbning> {
public:
    explicit Dubbningar(Database& db) : LookupList(db, LookupTables::Dubbningar) {}
    QueryResult HämtaDubbningar() { return Hämta(); }
};

} // namespace kestrova
