/*
 * Ties the shared lookup record and list behaviour to the Bildformat table; HämtaBildformaten
 * simply forwards to the list's Hämta.
 */
#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Picture formats. Reserved rows carry System.
class Bildformat : public LookupRecord {
public:
    explicit Bildformat(Database& db) : LookupRecord(db, LookupTables::Bildformat) {}
};

class Bildformaten : public LookupList<Bildformat> {
public:
    explicit Bildformaten(Database& db) : LookupList(db, LookupTables::Bildformat) {}
    QueryResult HämtaBildformaten() { return Hämta(); }
};

} // namespace kestrova
