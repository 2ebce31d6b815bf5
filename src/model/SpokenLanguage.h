#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// A movie's spoken languages, chosen from the languages (Dubbningar); ID and Namn are the
// language's DubID and DubNamn. Film::SparaSpokenLanguages writes them as DubbningarRad rows.
class SpokenLanguage : public LookupRecord {
public:
    explicit SpokenLanguage(Database& db) : LookupRecord(db, LookupTables::Dubbningar) {}
};

class SpokenLanguages : public LookupList<SpokenLanguage> {
public:
    explicit SpokenLanguages(Database& db) : LookupList(db, LookupTables::Dubbningar) {}
    QueryResult HämtaSpokenLanguages() { return Hämta(); }
};

} // namespace kestrova
