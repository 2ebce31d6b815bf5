#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Audio formats. Reserved rows carry System.
class Ljudformat : public LookupRecord {
public:
    explicit Ljudformat(Database& db) : LookupRecord(db, LookupTables::Ljudformat) {}
};

class Ljudformaten : public LookupList<Ljudformat> {
public:
    explicit Ljudformaten(Database& db) : LookupList(db, LookupTables::Ljudformat) {}
    QueryResult HämtaLjudformaten() { return Hämta(); }
};

} // namespace kestrova
