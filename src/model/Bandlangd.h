/*
 * Ties the shared lookup record and list behaviour to the Bandlangder table; HämtaBandlängder
 * simply forwards to Hämta.
 */
#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Tape lengths.
class Bandlängd : public LookupRecord {
public:
    explicit Bandlängd(Database& db) : LookupRecord(db, LookupTables::Bandlangder) {}
};

class Bandlängder : public LookupList<Bandlängd> {
public:
    explicit Bandlängder(Database& db) : LookupList(db, LookupTables::Bandlangder) {}
    QueryResult HämtaBandlängder() { return Hämta(); }
};

} // namespace kestrova
