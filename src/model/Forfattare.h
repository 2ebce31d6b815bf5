/*
 * Binds the writer record and its list to the Forfattare descriptor; finding, saving and listing
 * writers all run through the shared lookup base classes.
 */
#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Writers (older field, still read).
class Författare : public LookupRecord {
public:
    explicit Författare(Database& db) : LookupRecord(db, LookupTables::Forfattare) {}
};

class Författarna : public LookupList<Författare> {
public:
    explicit Författarna(Database& db) : LookupList(db, LookupTables::Forfattare) {}
    QueryResult HämtaFörfattarna() { return Hämta(); }
};

} // namespace kestrova
