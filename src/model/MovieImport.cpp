/*
 * Validates a movie imported from an online service and writes it, with its credits, genres and
 * cast, inside one transaction. write runs validate first and refuses bad input before touching
 * the database. It then loads or prepares the Film, writes the credit rows, fills the genre and
 * cast lists, copies the fields and saves the film with its cast. Commit comes last, so any throw
 * before it leaves the transaction uncommitted. People and actors are matched by case-folded name
 * and created only when missing.
 */
#include "model/MovieImport.h"

#include "model/Actor.h"
#include "model/Credit.h"
#include "model/CreditedPeople.h"
#include "model/Film.h"
#include "model/Genre.h"
#include "store/Database.h"
#include "store/KestrovaError.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <algorithm>

namespace kestrova {

namespace {

// Limits checked by fieldProblem; credit type ids run from 1 to kCreditTypes.
constexpr int kMaxItems = 500; // credits or cast members of one movie
constexpr int kMaxGenres = 100;
constexpr int kMaxName = 255;
constexpr int kMaxCode = 20; // an IMDb id
constexpr int kCreditTypes = 11;

bool digits(const QString& s, int min, int max) {
    return s.size() >= min && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Rejects any character below 0x20, which includes tabs and line breaks, and any text longer than
// max.
bool plain(const QString& s, int max = kMaxName) {
    return s.size() <= max && std::none_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// An empty id passes, since all_of holds on an empty range.
bool imdbCode(const QString& s) {
    return s.size() <= kMaxCode && std::all_of(s.begin(), s.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
           });
}

// Messages count from 1, so the third credit reads "Credit 3".
QString personProblem(const QString& what, int index, const QString& name, const QString& imdbId) {
    if (name.trimmed().isEmpty() || !plain(name))
        return QStringLiteral("%1 %2 has no valid name.").arg(what).arg(index + 1);
    if (!imdbCode(imdbId))
        return QStringLiteral("%1 %2 (%3) has an invalid IMDb id.").arg(what).arg(index + 1).arg(name);
    return QString();
}

QString fieldProblem(const ImportedMovie& m) {
    if (m.title.trimmed().isEmpty() || !plain(m.title) || !plain(m.originalTitle))
        return QStringLiteral("The movie has no valid title.");
    // Year and runtime are optional; when given they must be 1 to 4 and 1 to 5 digits, so "1999"
    // passes and "19a9" fails.
    if (!m.year.isEmpty() && !digits(m.year, 1, 4))
        return QStringLiteral("The year \"%1\" is not a year.").arg(m.year);
    if (!m.runtime.isEmpty() && !digits(m.runtime, 1, 5))
        return QStringLiteral("The runtime \"%1\" is not a number of minutes.").arg(m.runtime);
    if (!m.onlineId.isEmpty() && !MovieImport::isOnlineId(m.onlineId))
        return QStringLiteral("The movie id \"%1\" is not a ZEMAb ID.").arg(m.onlineId);
    if (!imdbCode(m.imdbId))
        return QStringLiteral("The IMDb id \"%1\" is not valid.").arg(m.imdbId);
    if (!plain(m.tagline, 1000) || !plain(m.upcList, 4000) || (m.upc && !plain(*m.upc, 50)))
        return QStringLiteral("The tagline or UPC holds characters that are not allowed.");
    if (m.credits.size() > kMaxItems || m.cast.size() > kMaxItems || m.genres.size() > kMaxGenres)
        return QStringLiteral("The movie has too many credits, cast members or genres.");
    return QString();
}

// The ids of those names that the table holds, by case-folded name (the first row of a name wins).
// One query per few hundred names: the name columns have no index, so each query reads the table.
QHash<QString, qint32> knownIds(Database& db, const char* table, const char* idColumn, const char* nameColumn,
                                const QStringList& names) {
    QHash<QString, qint32> ids;
    // With 900 names this sends three queries of 400, 400 and 100 placeholders.
    constexpr qsizetype kChunk = 400;
    for (qsizetype from = 0; from < names.size(); from += kChunk) {
        const QStringList part = names.mid(from, kChunk);
        QVariantList params;
        for (const QString& n : part)
            params << n;
        const QString marks = QStringList(part.size(), QStringLiteral("?")).join(u',');
        const QueryResult r = db.query(
            QStringLiteral("SELECT %1,%2 FROM %3 WHERE %2 IN (%4) ORDER BY %1")
                .arg(QLatin1String(idColumn), QLatin1String(nameColumn), QLatin1String(table), marks),
            params);
        for (int row = 0; row < r.rowCount(); ++row) {
            // Rows are ordered by id, so the id kept for a folded name is the lowest one.
            const QString key = r.text(1, row).toCaseFolded();
            if (!ids.contains(key))
                ids.insert(key, qint32(r.number(0, row)));
        }
    }
    return ids;
}

// The movie's credit rows, people found by name or created once; fills the three credit texts.
int writeCredits(Database& db, const ImportedMovie& m, qint32 filmNr, QStringList texts[3]) {
    Credit credit(db);
    CreditedPeople person(db);
    // Existing credits of the movie are removed first, so an update replaces them rather than
    // adding to them.
    credit.ClearForID(filmNr);
    QStringList names;
    for (const ImportedMovie::Credit& c : m.credits)
        names.append(c.name.trimmed());
    QHash<QString, qint32> known = knownIds(db, "CreditedPeople", "crepID", "crepName", names);
    QSet<QString> seen;
    qint32 nextPerson = 0, nextCredit = credit.GetAvailableID();
    int created = 0;
    for (const ImportedMovie::Credit& c : m.credits) {
        const QString name = c.name.trimmed();
        const QString folded = name.toCaseFolded();
        // The same person under two credit types gives two rows; twice under one type gives one.
        const QString key = QString::number(c.typeId) + u'\n' + folded;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // A missing name yields 0, which is taken as not found.
        qint32 personId = known.value(folded);
        if (personId == 0) {
            // The next free id is fetched once and then counted up, so two new people get
            // consecutive ids, such as 57 and 58.
            if (nextPerson == 0)
                nextPerson = person.GetAvailableID();
            personId = nextPerson++;
            person.Insert(personId, name, MovieImport::sevenDigits(c.onlineId), c.imdbId);
            known.insert(folded, personId);
            ++created;
        }
        credit.Insert(nextCredit++, filmNr, c.typeId, personId, QString());
        // Types 1, 2 and 3 also build the texts that setFields writes to Regissör, Producent and
        // Cret3.
        if (c.typeId >= 1 && c.typeId <= 3)
            texts[c.typeId - 1].append(name);
    }
    return created;
}

// The genre list by the service's ids; an id the collection lacks is passed over.
QString fillGenres(Database& db, const ImportedMovie& m, Film& film) {
    Genres& genres = film.GenreCollection();
    genres.ClearCollection();
    Genre probe(db);
    QStringList text;
    QSet<qint32> added;
    for (const ImportedMovie::Genre& g : m.genres) {
        const QString key = QString::number(g.id);
        // Only ids already in the Genre table are listed; a repeated id is skipped.
        if (added.contains(g.id) || !probe.Finns(g.id))
            continue;
        added.insert(g.id);
        // A blank name from the service falls back to the stored genre name.
        const QString name = g.name.trimmed().isEmpty() ? probe.Name : g.name.trimmed();
        genres.Add(g.id, name, key);
        if (!text.contains(name))
            text.append(name);
    }
    return text.join(QStringLiteral(", "));
}

// The cast, actors found by name or created once; returns the actors text through `names`.
int fillCast(Database& db, const ImportedMovie& m, Actors& cast, QStringList& names) {
    QStringList wanted;
    for (const ImportedMovie::CastMember& a : m.cast)
        wanted.append(a.name.trimmed());
    QHash<QString, qint32> known = knownIds(db, "Skadespelare", "ActID", "ActNamn", wanted);
    QSet<qint32> listed;
    qint32 nextActor = 0;
    int created = 0;
    for (const ImportedMovie::CastMember& a : m.cast) {
        const QString name = a.name.trimmed();
        qint32 id = known.value(name.toCaseFolded());
        // A new actor is saved at once, inside the transaction, and later cast entries with the
        // same name reuse its id.
        if (id == 0) {
            Actor actor(db);
            if (nextActor == 0)
                nextActor = actor.GetNextAvailableNumber();
            actor.ActID = id = nextActor++;
            actor.ActNyttNamn = actor.ActNamn = name;
            actor.IMDbID = a.imdbId;
            actor.RoleText = a.role;
            actor.Ny = true;
            if (!actor.Save())
                throw KestrovaError(3021, QStringLiteral("The actor %1 could not be added.").arg(name),
                                    QStringLiteral("MovieImport"));
            known.insert(name.toCaseFolded(), id);
            ++created;
        }
        // A name listed twice appears once, with the role of its first entry.
        if (listed.contains(id))
            continue;
        listed.insert(id);
        cast.Add(id, name, a.role.trimmed());
        names.append(name);
    }
    return created;
}

void setFields(const ImportedMovie& m, const QStringList texts[3], const QString& genreText,
               const QStringList& actors, Film& film) {
    film.setFilmNamn(m.title.trimmed());
    film.setOriginalTitel(m.originalTitle.trimmed());
    // UPC and media type are set only when supplied, so an update otherwise keeps the film's
    // existing values.
    if (m.upc)
        film.setUPC(m.upc->trimmed());
    film.setUPCText(m.upcList);
    film.setProduktionsÅr(m.year);
    film.setFilmLängd(m.runtime);
    film.setRegissör(texts[0].join(QStringLiteral(", ")));
    film.setProducent(texts[1].join(QStringLiteral(", ")));
    film.setCret3(texts[2].join(QStringLiteral(", ")));
    film.setTagline(m.tagline.trimmed());
    film.setIMDbID(m.imdbId);
    // Padded to seven digits, so "1234" becomes "0001234"; the online flag follows whether any id
    // came in.
    film.setZEMAbID(m.onlineId.isEmpty() ? QString() : MovieImport::sevenDigits(m.onlineId));
    film.setGenreText(genreText);
    film.setSkådespelare(actors.join(QStringLiteral(", ")));
    film.setOnline(!m.onlineId.isEmpty());
    if (m.mediaTypId)
        film.setMediaTypID(*m.mediaTypId);
}

} // namespace

namespace MovieImport {

bool isOnlineId(const QString& id) {
    return digits(id, 1, 7);
}

QString sevenDigits(const QString& id) {
    // Anything that is not 1 to 7 digits, an empty id included, is returned unchanged.
    return isOnlineId(id) ? id.rightJustified(7, u'0') : id;
}

// Returns the first problem found, checking the movie fields, then credits, cast and genres in
// that order; an empty result means valid.
QString validate(const ImportedMovie& m) {
    if (const QString p = fieldProblem(m); !p.isEmpty())
        return p;
    for (int i = 0; i < m.credits.size(); ++i) {
        const ImportedMovie::Credit& c = m.credits[i];
        if (const QString p = personProblem(QStringLiteral("Credit"), i, c.name, c.imdbId); !p.isEmpty())
            return p;
        // Credit types outside 1 to 11 are refused.
        if (c.typeId < 1 || c.typeId > kCreditTypes)
            return QStringLiteral("Credit %1 (%2) has an unknown credit type.").arg(i + 1).arg(c.name);
        if (!c.onlineId.isEmpty() && !isOnlineId(c.onlineId))
            return QStringLiteral("Credit %1 (%2) has an invalid person id.").arg(i + 1).arg(c.name);
    }
    for (int i = 0; i < m.cast.size(); ++i) {
        const ImportedMovie::CastMember& a = m.cast[i];
        if (const QString p = personProblem(QStringLiteral("Cast member"), i, a.name, a.imdbId); !p.isEmpty())
            return p;
        if (!plain(a.role))
            return QStringLiteral("Cast member %1 (%2) has an invalid role.").arg(i + 1).arg(a.name);
    }
    for (const ImportedMovie::Genre& g : m.genres) {
        // Genre ids must be positive; whether the collection holds them is checked later by
        // fillGenres.
        if (g.id < 1 || !plain(g.name))
            return QStringLiteral("The genre %1 is not valid.").arg(g.id);
    }
    return QString();
}

Outcome write(Database& db, const ImportedMovie& m, const Target& target, Film& film) {
    // Error 13 is raised before the transaction opens, so invalid input never reaches the
    // database.
    if (const QString problem = validate(m); !problem.isEmpty())
        throw KestrovaError(13, problem, QStringLiteral("MovieImport"));
    Transaction tx(db);
    Outcome out;
    if (target.update) {
        // An update needs a positive number of a film still present; otherwise it raises error
        // 3021.
        if (target.filmNr <= 0 || !film.Finns(target.filmNr))
            throw KestrovaError(3021, QStringLiteral("The movie to update is no longer in the collection."),
                                QStringLiteral("MovieImport"));
        film.setNy(false);
    } else {
        film = Film(db);
        // A requested number is used only when positive and free; if 42 is requested but already
        // taken, it falls back to the next available number.
        film.setFilmNr(target.filmNr > 0 && !film.FinnsFilmNr(QString::number(target.filmNr))
                           ? target.filmNr
                           : film.CalculateNextAvailableMovieNr());
        film.setNy(true);
    }
    out.filmNr = film.FilmNr();
    QStringList texts[3];
    // Credits are written before the genre and cast lists are filled, and the film itself is saved
    // last with the cast passed as its child list.
    out.peopleCreated = writeCredits(db, m, film.FilmNr(), texts);
    const QString genreText = fillGenres(db, m, film);
    Actors cast(db);
    QStringList actorNames;
    out.actorsCreated = fillCast(db, m, cast, actorNames);
    setFields(m, texts, genreText, actorNames, film);
    FilmChildren children;
    children.cast = &cast;
    if (!film.Save(children))
        throw KestrovaError(3021, QStringLiteral("The movie could not be written."),
                            QStringLiteral("MovieImport"));
    // Commit is reached only after every step above has returned without throwing.
    tx.commit();
    return out;
}

} // namespace MovieImport

} // namespace kestrova
