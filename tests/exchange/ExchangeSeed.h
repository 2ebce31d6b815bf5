/*
 * Inserts test rows through Database::execute with plain SQL statements. lookups adds one row with
 * id 900 to each lookup table, with names full of commas, angle brackets and ampersands that
 * exports have to quote or escape. movie builds its INSERT from the columns it is given. actor,
 * subtitle and spokenLanguage each add the named entry only if its id is new, then always add a
 * row linking it to the movie.
 */
#pragma once

#include "store/Database.h"

#include <QString>
#include <QVariantList>

namespace kestrova {

// Small collections for the export tests, written with plain SQL so the exports are judged
// against rows our model did not shape.
namespace ExchangeSeed {

inline void lookups(Database& db) {
    // The names hold commas, angle brackets and an ampersand, so CSV and XML exports must quote or
    // escape them.
    db.execute("INSERT INTO Regioner(RegNamn,RegID,RegSystem) VALUES ('9 - Test, region',900,0)");
    db.execute("INSERT INTO Bildformat(BifNamn,BifID,BifSystem) VALUES ('Scope <2.35>',900,0)");
    db.execute("INSERT INTO Ljudformat(LjfNamn,LjfID,LjfSystem) VALUES ('DTS & more',900,0)");
    db.execute("INSERT INTO Aldersgranser(AlgNamn,AlgID) VALUES ('PG-13',900)");
    db.execute("INSERT INTO Personer(PerNamn,PerID) VALUES ('Kalle, Anka',900)");
    db.execute("INSERT INTO MediaFil(MefID,MefNamn) VALUES (900,'Matroska')");
    db.execute("INSERT INTO MediaCodec(MecID,MecNamn) VALUES (900,'H.264')");
}

// A movie with the given columns set; the rest keep the template's defaults.
inline void movie(Database& db, int nr, const QString& title, const QVariantMap& columns = {}) {
    // Column names from the map go into the SQL text as given; only the values are bound through
    // placeholders.
    QString names = QStringLiteral("MovFilmNr,MovFilmNamn");
    QString marks = QStringLiteral("?,?");
    QVariantList values{nr, title};
    // Names, marks and values grow in the same pass, so each placeholder lines up with its column.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names += u',' + it.key();
        marks += QStringLiteral(",?");
        values << it.value();
    }
    // With an empty map this is INSERT INTO Filmer(MovFilmNr,MovFilmNamn) VALUES (?,?).
    db.execute(QStringLiteral("INSERT INTO Filmer(%1) VALUES (%2)").arg(names, marks), values);
}

inline void actor(Database& db, int movie, int id, const QString& name) {
    // OR IGNORE lets one actor id serve several movies; the link row is added on every call.
    db.execute("INSERT OR IGNORE INTO Skadespelare(ActID,ActNamn) VALUES (?,?)", {id, name});
    db.execute("INSERT INTO SkadespelareRad(AcrActID,AcrMovFilmNr,AcrRoleText) VALUES (?,?,'')", {id, movie});
}

inline void subtitle(Database& db, int movie, int id, const QString& name) {
    // The lookup row is kept once per id, as for actors.
    db.execute("INSERT OR IGNORE INTO Undertexter(UntNamn,UntID) VALUES (?,?)", {name, id});
    db.execute("INSERT INTO UndertexterRad(UnrUntID,UnrMovFilmNr) VALUES (?,?)", {id, movie});
}

inline void spokenLanguage(Database& db, int movie, int id, const QString& name) {
    // The lookup row is kept once per id, as for actors.
    db.execute("INSERT OR IGNORE INTO Dubbningar(DubNamn,DubID) VALUES (?,?)", {name, id});
    db.execute("INSERT INTO DubbningarRad(DurDubID,DurMovFilmNr) VALUES (?,?)", {id, movie});
}

} // namespace ExchangeSeed

} // namespace kestrova
