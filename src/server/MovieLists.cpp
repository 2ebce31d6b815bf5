/*
 * Writes a movie's UPCs, genres, credits and cast as nested XML lists. Each function queries one
 * table of the service store by movie id and emits one wrapper element with one child element per
 * row, so an empty list still yields its wrapper. Genre names, cast names and roles go through
 * doubled; the other values are written as stored.
 */
#include "server/MovieLists.h"

#include "server/ServerDb.h"

namespace kestrova {

using Answers::doubled;

void MovieLists::writeUpcs(Answers::Xml& x, ServerDb& db, qint64 movie, const char* nameTag) {
    const QueryResult upcs =
        db.query(QStringLiteral("SELECT upc FROM movie_upcs WHERE movie_id = ? ORDER BY rowid"), {movie});
    x.open("UPC");
    for (int i = 0; i < upcs.rowCount(); ++i) {
        x.open("UPCItem");
        x.element(nameTag, upcs.text(0, i));
        x.close("UPCItem");
    }
    x.close("UPC");
}

void MovieLists::writeGenres(Answers::Xml& x, ServerDb& db, qint64 movie, const char* idTag,
                             const char* nameTag) {
    const QueryResult genres = db.query(
        QStringLiteral("SELECT genre_id, name FROM movie_genres WHERE movie_id = ? ORDER BY genre_id"),
        {movie});
    x.open("Genres");
    for (int i = 0; i < genres.rowCount(); ++i) {
        x.open("Genre");
        // Numeric ids are written as decimal text, so genre 7 becomes 7 inside the idTag element.
        x.element(idTag, QString::number(genres.number(0, i)));
        x.element(nameTag, doubled(genres.text(1, i)));
        x.close("Genre");
    }
    x.close("Genres");
}

void MovieLists::writeCredits(Answers::Xml& x, ServerDb& db, qint64 movie, const char* nameIdTag,
                              const char* nameTag) {
    // The joined person row supplies the id, name and IMDb id; the credit row supplies the type
    // number and type name.
    const QueryResult credits = db.query(
        QStringLiteral("SELECT p.id, p.name, c.type_id, c.type_name, p.imdb FROM movie_credits c JOIN "
                       "people p ON p.id = c.person_id WHERE c.movie_id = ? ORDER BY c.rowid"),
        {movie});
    x.open("Credits");
    for (int i = 0; i < credits.rowCount(); ++i) {
        x.open("Credit");
        x.element(nameIdTag, QString::number(credits.number(0, i)));
        x.element(nameTag, credits.text(1, i));
        x.element("TypeID", QString::number(credits.number(2, i)));
        x.element("TypeName", credits.text(3, i));
        x.element("IMDbID", credits.text(4, i));
        x.close("Credit");
    }
    x.close("Credits");
}

void MovieLists::writeCast(Answers::Xml& x, ServerDb& db, qint64 movie, const char* nameTag,
                           const char* idTag) {
    const QueryResult cast = db.query(
        QStringLiteral("SELECT p.name, c.role, p.id, p.imdb FROM movie_cast c JOIN people p ON p.id = "
                       "c.person_id WHERE c.movie_id = ? ORDER BY c.position"),
        {movie});
    x.open("Cast");
    for (int i = 0; i < cast.rowCount(); ++i) {
        x.open("CastItem");
        // Names and roles are doubled for the client to undo: a role "Captain's mate" goes out as
        // "Captain''s mate".
        x.element(nameTag, doubled(cast.text(0, i)));
        x.element("Role", doubled(cast.text(1, i)));
        x.element(idTag, QString::number(cast.number(2, i)));
        x.element("IMDb", cast.text(3, i));
        x.close("CastItem");
    }
    x.close("Cast");
}

} // namespace kestrova
