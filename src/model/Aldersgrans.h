/*
 * Ties the shared lookup record and list behaviour to the Aldersgranser table; HämtaÅldersgränser
 * simply forwards to the list's Hämta.
 */
#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Age ratings.
class Åldersgräns : public LookupRecord {
public:
    explicit Åldersgräns(Database& db) : LookupRecord(db, LookupTables::Aldersgranser) {}
};

class Åldersgränser : public LookupList<Åldersgräns> {
public:
    explicit Åldersgränser(Database& db) : LookupList(db, LookupTables::Aldersgranser) {}
    QueryResult HämtaÅldersgränser() { return Hämta(); }
};

} // namespace kestrova
