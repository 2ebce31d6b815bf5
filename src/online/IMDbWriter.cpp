// Writing a movie read from IMDb into the collection, through the one writer of outside movie data.
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/Genre.h"
#include "model/MovieImport.h"
#include "online/IMDbImport.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Settings.h"

namespace kestrova {

namespace {

// What the stored movie already has comes first: the writer keeps the first of each person, so IMDb
// adds to the cast, credits and genres and never doubles them.
void addStored(Database& db, Film& film, ImportedMovie& m) {
    // The stored ZEMAb id is carried over only when MovieImport::isOnlineId accepts it.
    const QString zemab = film.ZEMAbID().trimmed();
    m.onlineId = MovieImport::isOnlineId(zemab) ? zemab : QString();
    // Uses columns 2 (type), 6 (name), 7 and 8 of the credits query; the value in column 8 is kept
    // only when it passes isOnlineId.
    const QueryResult credits = Filmer(db).GetCredits(film.FilmNr());
    for (int row = 0; row < credits.rowCount(); ++row) {
        const QString online = credits.text(8, row).trimmed();
        m.credits << ImportedMovie::Credit{qint32(credits.number(2, row)), credits.text(6, row),
                                           MovieImport::isOnlineId(online) ? online : QString(),
                                           credits.text(7, row).trimmed()};
    }
    const QueryResult cast = Filmer(db).HämtaSkådespelare(film.FilmNr());
    // Stored cast members come from columns 1 (name) and 2 (role), with no IMDb id.
    for (int row = 0; row < cast.rowCount(); ++row)
        m.cast << ImportedMovie::CastMember{cast.text(1, row), cast.text(2, row), QString()};
    for (const Genre& g : film.GenreCollection())
        m.genres << ImportedMovie::Genre{g.ID, g.Name};
}

void addFound(Database& db, const IMDb::Movie& movie, ImportedMovie& m) {
    // IMDb people carry only IMDb's id; their online id is left empty.
    for (const IMDb::Person& p : movie.credits)
        m.credits << ImportedMovie::Credit{p.creditType, p.name, QString(), p.id};
    for (const IMDb::Person& p : movie.cast)
        m.cast << ImportedMovie::CastMember{p.name, p.role, p.id};
    // Only the genres the collection knows.
    for (const QString& name : movie.genres) {
        // A fresh Genre per name; a name the collection does not know is dropped, and a known one
        // is added with the stored ID and Name.
        Genre g(db);
        if (g.FinnsMedNamn(name))
            m.genres << ImportedMovie::Genre{g.ID, g.Name};
    }
}

} // namespace

qint32 IMDb::write(Database& db, const Hit& hit, const Movie& movie, qint32 existingNr) {
    ImportedMovie m;
    m.title = hit.title;
    m.originalTitle = hit.originalTitle.isEmpty() ? hit.title : hit.originalTitle;
    m.year = hit.year;
    m.runtime = movie.runtime;
    m.tagline = movie.tagline;
    m.imdbId = hit.id;
    m.upc = QString();
    // The DefaultMedia name is looked up in MediaTyp. An unset name, or a lookup that gives no
    // valid value, leaves the media type as the import struct has it.
    const QString media = Settings::read(QStringLiteral("Settings"), QStringLiteral("DefaultMedia"));
    const QVariant mediaId =
        media.isEmpty() ? QVariant()
                        : db.scalar(QStringLiteral("SELECT MetID FROM MediaTyp WHERE MetNamn=?"), {media});
    if (mediaId.isValid())
        m.mediaTypId = mediaId.toInt();
    // When updating, the stored movie must still exist (error 3021 otherwise), and its data is
    // added before IMDb's.
    if (existingNr) {
        Film stored(db);
        if (!stored.Finns(existingNr))
            throw KestrovaError(3021, QStringLiteral("The movie to update is no longer in the collection."),
                                QStringLiteral("IMDb"));
        addStored(db, stored, m);
    }
    addFound(db, movie, m);
    Film film(db);
    // The target marks an update when existingNr is nonzero. The returned number is the one
    // MovieImport::write reports.
    return MovieImport::write(db, m, MovieImport::Target{existingNr != 0, existingNr}, film).filmNr;
}

} // namespace kestrova
