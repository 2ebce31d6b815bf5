/*
 * Person wraps one row of the Personer lookup table; Personer lists those rows, and HämtaPersoner
 * returns Hämta's result unchanged.
 */
#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Borrowers.
class Person : public LookupRecord {
public:
    explicit Person(Database& db) : LookupRecord(db, LookupTables::Personer) {}
};

class Personer : public LookupList<Person> {
public:
    explicit Personer(Database& db) : LookupList(db, LookupTables::Personer) {}
    QueryResult HämtaPersoner() { return Hämta(); }
};

} // namespace kestrova
