#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrova {

class Database;
class Film;

// A movie as an outside source describes it (the online service, IMDb pages), ready to be written
// into the collection. Texts are plain (no doubled apostrophes, no character references).
struct ImportedMovie {
    struct Credit {
        qint32 typeId = 0; // 1 .. 11, the collection's credit types
        QString name;
        QString onlineId; // the person's id at the service: empty or 1 to 7 digits
        QString imdbId;
    };
    struct CastMember {
        QString name;
        QString role;
        QString imdbId;
    };
    struct Genre {
        qint32 id = 0; // the service's genre ids are the collection's
        QString name;
    };

    QString title;         // MovFilmNamn
    QString originalTitle; // MovOriginalTitel
    QString year;          // empty or up to 4 digits
    QString runtime;       // empty or digits
    QString tagline;
    QString imdbId;
    QString onlineId; // the movie's id at the service: empty or 1 to 7 digits, stored in seven
    QString upcList;  // every UPC known for the movie, ", " between (not stored)
    // The movie's UPC; nothing leaves the stored one as it is.
    std::optional<QString> upc;
    // MovMetID; nothing leaves it as it is.
    std::optional<qint32> mediaTypId;
    QList<Credit> credits;
    QList<Genre> genres;
    QList<CastMember> cast;
};

namespace MovieImport {

// Why the movie cannot be written as it is; empty when it can. Checks every id, number and name
// before anything is written.
QString validate(const ImportedMovie& movie);

struct Target {
    bool update = false;
    // The movie to update; for a new movie the number to give it (0: the next free number).
    qint32 filmNr = 0;
};

struct Outcome {
    qint32 filmNr = 0;
    int peopleCreated = 0;
    int actorsCreated = 0;
};

// Writes the movie with its credits (people found by name or created once), its director, producer
// and writer texts, genres, cast (actors found by name or created once) and fields, in one
// transaction: either all of it lands or the collection stays as it was. On return `film` holds the
// stored movie. Throws KestrovaError when the movie is invalid, an update finds no movie, or the
// database fails.
Outcome write(Database& db, const ImportedMovie& movie, const Target& target, Film& film);

// "1234" as "0001234"; the text itself when it is not 1 to 7 digits.
QString sevenDigits(const QString& id);
// 1 to 7 ASCII digits.
bool isOnlineId(const QString& id);

} // namespace MovieImport

} // namespace kestrova
