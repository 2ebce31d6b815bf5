#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Subtitle languages. A movie's subtitles are link rows in UndertexterRad.
class Undertext : public LookupRecord {
public:
    explicit Undertext(Database& db) : LookupRecord(db, LookupTables::Undertexter) {}
    using LookupRecord::FinnsID;
    // Conversion: a link row of a subtitle and a movie; the second form skips a pair already there.
    void KonvSparaRad(qint32 untID, qint32 filmNr);
    void KonvSparaUndertextRad(qint32 untID, qint32 filmNr);
};

class Undertexter : public LookupList<Undertext> {
public:
    explicit Undertexter(Database& db) : LookupList(db, LookupTables::Undertexter) {}
    QueryResult HämtaUndertexter() { return Hämta(); }
};

} // namespace kestrova
