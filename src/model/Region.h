#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// DVD regions; a name begins with the region's number. Reserved rows carry System.
class Region : public LookupRecord {
public:
    explicit Region(Database& db) : LookupRecord(db, LookupTables::Regioner) {}
};

class Regioner : public LookupList<Region> {
public:
    explicit Regioner(Database& db) : LookupList(db, LookupTables::Regioner) {}
    QueryResult HämtaRegioner() { return Hämta(); }
};

} // namespace kestrova
