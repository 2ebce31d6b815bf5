#pragma once

#include "model/LookupRecord.h"

namespace kestrova {

// Media (VHS, DVD, ...); reserved rows carry System. Also holds the conversion's writers of the
// three media lists (types, file formats, codecs), which have no record class of their own.
class Media : public LookupRecord {
public:
    explicit Media(Database& db) : LookupRecord(db, LookupTables::Media) {}

    int ClearMediaType();
    int ClearMediaFile();
    int ClearMediaCodec();
    void InsertMediaType(qint32 id, const QString& name);
    void InsertMediaFile(qint32 id, const QString& name);
    void InsertMediaCodec(qint32 id, const QString& name);
};

class Medium : public LookupList<Media> {
public:
    explicit Medium(Database& db) : LookupList(db, LookupTables::Media) {}
    QueryResult HämtaMedia() { return Hämta(); }
    // Key first, then name; ordered by name.
    QueryResult HämtaMediaTyp();
    QueryResult HämtaMediaFil();
    QueryResult HämtaMediaCodec();
};

} // namespace kestrova
