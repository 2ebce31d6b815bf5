/*
 * Ties the shared lookup record and list to the Bandtyper table; HämtaBandtyper and TömBandtyper
 * forward to Hämta and Töm.
 */
#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Tape types.
class Bandtyp : public LookupRecord {
public:
    explicit Bandtyp(Database& db) : LookupRecord(db, LookupTables::Bandtyper) {}
};

class Bandtyper : public LookupList<Bandtyp> {
public:
    explicit Bandtyper(Database& db) : LookupList(db, LookupTables::Bandtyper) {}
    QueryResult HämtaBandtyper() { return Hämta(); }
    int TömBandtyper() { return Töm(); }
};

} // namespace kestrova
