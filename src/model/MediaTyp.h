#pragma once

#include <QString>

namespace kestrova {

class Database;

// A media type found by name (the default media type of new movies and downloads).
class MediaTyp {
public:
    explicit MediaTyp(Database& db) : m_db(&db) {}

    qint32 ID = 0;
    QString Namn;

    // Without regard to case; sets ID and Namn.
    bool Finns(const QString& name);

private:
    Database* m_db;
};

} // namespace kestrova
