// Writing a movie read from IMDb into the collection.
#include "online/IMDbImport.h"

#include "model/Actor.h"
#include "model/Credit.h"
#include "model/CreditedPeople.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/Genre.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Settings.h"

#include <QMap>
#include <QSet>

namespace kestrova {

namespace {

// The cast as stored, then the actors IMDb names that it lacks (new actors added to the collection).
void mergeCast(Database& db, Film& film, Actors& cast, const QList<IMDb::Person>& found, bool stored) {
    QSet<qint32> inCast;
    if (stored) {
        const QueryResult r = Filmer(db).HämtaSkådespelare(film.FilmNr());
        for (int row = 0; row < r.rowCount(); ++row) {
            const auto id = qint32(r.number(0, row));
            cast.Add(id, r.text(1, row), r.text(2, row));
            inCast.insert(id);
        }
    }
    for (const IMDb::Person& p : found) {
        Actor a(db);
        if (!a.Finns(p.name)) {
            a.ActID = a.GetNextAvailableNumber();
            a.ActNyttNamn = p.name;
            a.IMDbID = p.id;
            a.Ny = true;
            a.Save();
            a.ActNamn = p.name;
        }
        if (inCast.contains(a.ActID))
            continue;
        inCast.insert(a.ActID);
        cast.Add(a.ActID, a.ActNamn, p.role);
    }
    QStringList names;
    for (const Actor& a : cast)
        names << a.ActNamn;
    film.setSkådespelare(names.join(QStringLiteral(", ")));
}

// Credits the movie lacks, people added to the collection as needed; then the name texts the list
// shows, from every credit of the movie.
void addCredits(Database& db, Film& film, const QList<IMDb::Person>& found) {
    Credit credit(db);
    for (const IMDb::Person& p : found) {
        CreditedPeople person(db);
        if (!person.FinnsMedNamn(p.name)) {
            person.ID = person.GetAvailableID();
            person.Insert(person.ID, p.name, QString(), p.id);
        }
        if (!credit.FinnsCredit(film.FilmNr(), p.creditType, p.name))
            credit.Insert(credit.GetAvailableID(), film.FilmNr(), p.creditType, person.ID, QString());
    }
    QMap<qint64, QStringList> byType;
    const QueryResult r = Filmer(db).GetCredits(film.FilmNr());
    for (int row = 0; row < r.rowCount(); ++row)
        byType[r.number(2, row)] << r.text(6, row);
    film.setRegissör(byType.value(1).join(QStringLiteral(", ")));
    film.setProducent(byType.value(2).join(QStringLiteral(", ")));
    film.setCret3(byType.value(3).join(QStringLiteral(", ")));
    film.setCret10(byType.value(10).join(QStringLiteral(", ")));
}

void addGenres(Database& db, Film& film, const QStringList& names) {
    for (const QString& name : names) {
        Genre g(db);
        if (g.FinnsMedNamn(name))
            film.GenreCollection().Add(g.ID, g.Name, QString::number(g.ID));
    }
    QStringList text;
    for (const Genre& g : film.GenreCollection())
        text << g.Name;
    film.setGenreText(text.join(QStringLiteral(", ")));
}

} // namespace

qint32 IMDb::write(Database& db, const Hit& hit, const Movie& movie, qint32 existingNr) {
    Transaction tx(db);
    Film film(db);
    if (existingNr) {
        if (!film.Finns(existingNr))
            throw KestrovaError(0, QStringLiteral("The movie to update is no longer in the collection."));
        film.setNy(false);
    } else {
        film.setNy(true);
        film.setFilmNr(film.CalculateNextAvailableMovieNr());
    }
    film.setFilmNamn(hit.title);
    film.setOriginalTitel(hit.title);
    film.setUPC(QString());
    film.setIMDbID(hit.id);
    film.setProduktionsÅr(hit.year);
    film.setFilmLängd(movie.runtime);
    film.setTagline(movie.tagline);
    const QString media = Settings::read(QStringLiteral("Settings"), QStringLiteral("DefaultMedia"));
    const QVariant mediaId =
        media.isEmpty() ? QVariant()
                        : db.scalar(QStringLiteral("SELECT MetID FROM MediaTyp WHERE MetNamn=?"), {media});
    if (mediaId.isValid())
        film.setMediaTypID(mediaId.toInt());
    Actors cast(db);
    mergeCast(db, film, cast, movie.cast, existingNr != 0);
    addCredits(db, film, movie.credits);
    addGenres(db, film, movie.genres);
    FilmChildren children;
    children.cast = &cast;
    if (!film.Save(children))
        throw KestrovaError(0, QStringLiteral("The movie could not be written."));
    tx.commit();
    return film.FilmNr();
}

} // namespace kestrova
