/*
 * Copies a collection file's movies into the service store in one pass. importCollection opens the
 * file read-only and gathers credits, cast and genres into hashes keyed by the collection's movie
 * number. Then, under the store's lock and inside one transaction, it turns each titled row of
 * Filmer into a service movie through storeMovie and fills that movie's lists through
 * storeMovieLists. A person cache shared by all movies stops repeated names from being looked up
 * again, and the movie id sequence is moved past the highest id once every row is written.
 */
#include "server/CollectionImport.h"

#include "store/Database.h"

#include <QHash>

namespace kestrova {

namespace {

// A credited person as the collection holds them; name and IMDb id together are the key personId
// caches by.
struct Person {
    QString name, imdb;
};
struct Credit {
    Person person;
    qint64 type;
    QString typeName;
};
struct Role {
    Person person;
    QString role;
};
struct Genre {
    qint64 id;
    QString name;
};

// The store's person id for p. The store is asked only the first time a name and IMDb id pair is
// seen in this import; later credits and roles of the same person reuse the cached id.
qint64 personId(ServerStore& store, QHash<QString, qint64>& known, const Person& p) {
    // The NUL separator keeps apart pairs that would otherwise join to the same text, such as "ab"
    // with "c" and "a" with "bc".
    const QString key = p.name + QChar(0) + p.imdb;
    if (auto it = known.constFind(key); it != known.cend())
        return *it;
    const qint64 id = store.personId(p.name, p.imdb);
    known.insert(key, id);
    return id;
}

// The collection's credits, cast and genres by movie number, read before the store is locked.
struct CollectionLists {
    QHash<qint64, QList<Credit>> credits;
    QHash<qint64, QList<Role>> cast;
    QHash<qint64, QList<Genre>> genres;
};

CollectionLists readLists(Database& src) {
    CollectionLists lists;
    // Credits are read in creID order, and storeMovieLists inserts them in that order, which
    // writeCredits later returns by rowid. The left join keeps a credit whose type has no
    // CreditType row.
    const QueryResult c = src.query(QStringLiteral(
        "SELECT c.creMovFilmNr, p.crepName, p.crepIMDbID, c.creCretID, t.cretName FROM Credits c "
        "JOIN CreditedPeople p ON p.crepID = c.creCrepID LEFT JOIN CreditType t ON t.cretID = c.creCretID "
        "ORDER BY c.creID"));
    for (int i = 0; i < c.rowCount(); ++i)
        lists.credits[c.number(0, i)].append({{c.text(1, i), c.text(2, i)}, c.number(3, i), c.text(4, i)});
    // No ORDER BY here, so the cast positions that storeMovieLists numbers follow the order these
    // rows come back in.
    const QueryResult a = src.query(
        QStringLiteral("SELECT r.AcrMovFilmNr, a.ActNamn, a.ActIMDbID, r.AcrRoleText FROM SkadespelareRad r "
                       "JOIN Skadespelare a ON a.ActID = r.AcrActID"));
    for (int i = 0; i < a.rowCount(); ++i)
        lists.cast[a.number(0, i)].append({{a.text(1, i), a.text(2, i)}, a.text(3, i)});
    const QueryResult g = src.query(QStringLiteral(
        "SELECT mg.mgMovieID, g.genID, g.genName FROM MovieGenre mg JOIN Genre g ON g.genID = mg.mgGenreID"));
    for (int i = 0; i < g.rowCount(); ++i)
        lists.genres[g.number(0, i)].append({g.number(1, i), g.text(2, i)});
    return lists;
}

// The movie row r of the collection's list as a service movie: the one of its online id, replaced
// whole, or a new one. Its id.
qint64 storeMovie(ServerStore& store, const QueryResult& m, int r, const QString& title) {
    ServerDb& db = store.db();
    bool hasId = false;
    // Column 7 holds the online id. Only text that parses as a whole number above zero counts: "
    // 42 " gives 42, while "", "0" or "abc" make a new movie.
    qint64 id = m.text(7, r).trimmed().toLongLong(&hasId);
    hasId = hasId && id > 0;
    // Seven values in the order of the columns after title_fold in both statements below; column 7
    // is left out because it is the id.
    const QVariantList values{title,        m.text(3, r).trimmed(), m.text(4, r).trimmed(),
                              m.text(5, r), m.text(6, r).trimmed(), m.text(8, r).trimmed(),
                              m.text(9, r)};
    // The movie already exists, so its columns are overwritten and its collections count goes up
    // by one. Every list row is deleted so that storeMovieLists can write the lists afresh instead
    // of adding duplicates.
    if (hasId && db.scalar(QStringLiteral("SELECT id FROM movies WHERE id = ?"), {id}).isValid()) {
        db.execute(QStringLiteral("UPDATE movies SET title_fold = ?, title = ?, year = ?, runtime = ?, "
                                  "tagline = ?, imdb = ?, "
                                  "director = ?, genre = ?, collections = collections + 1 WHERE id = ?"),
                   QVariantList{ServerStore::fold(title)} + values + QVariantList{id});
        for (const char* table :
             {"movie_upcs", "movie_akas", "movie_credits", "movie_cast", "movie_genres", "title_index"})
            db.execute(QStringLiteral("DELETE FROM %1 WHERE movie_id = ?").arg(QLatin1String(table)), {id});
    } else {
        // The collection's online id is kept; a movie without one gets the next free id.
        const QString columns =
            QStringLiteral("title_fold, title, year, runtime, tagline, imdb, director, genre");
        const QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?");
        const QVariantList row = QVariantList{ServerStore::fold(title)} + values;
        // An explicit id bypasses the id sequence; the syncIds call in importCollection later
        // moves the sequence past it.
        id = hasId
                 ? db.scalar(QStringLiteral("INSERT INTO movies(id, %1) VALUES(?, %2) RETURNING id")
                                 .arg(columns, marks),
                             QVariantList{id} + row)
                       .toLongLong()
                 : db.scalar(
                         QStringLiteral("INSERT INTO movies(%1) VALUES(%2) RETURNING id").arg(columns, marks),
                         row)
                       .toLongLong();
    }
    return id;
}

// The movie's original title, UPC, credits, cast and genres.
void storeMovieLists(ServerStore& store, qint64 id, const QueryResult& m, int r, const CollectionLists& lists,
                     QHash<QString, qint64>& people) {
    ServerDb& db = store.db();
    const qint64 nr = m.number(0, r);
    const QString title = m.text(1, r).trimmed();
    const QString original = m.text(2, r).trimmed();
    // The original title becomes an alternative title, and is indexed, only when it is present and
    // differs from the main title, so the main title is not stored twice.
    if (!original.isEmpty() && original != title)
        db.execute(QStringLiteral("INSERT INTO movie_akas(movie_id, name, name_fold) VALUES(?, ?, ?)"),
                   {id, original, ServerStore::fold(original)});
    if (!original.isEmpty() && original != title)
        store.indexTitle(id, original);
    const QString upc = m.text(10, r).trimmed();
    if (!upc.isEmpty())
        db.execute(QStringLiteral("INSERT INTO movie_upcs(movie_id, upc) VALUES(?, ?)"), {id, upc});
    for (const Credit& cr : lists.credits.value(nr))
        db.execute(QStringLiteral("INSERT INTO movie_credits(movie_id, person_id, type_id, type_name) "
                                  "VALUES(?, ?, ?, ?)"),
                   {id, personId(store, people, cr.person), cr.type, cr.typeName});
    // Cast positions run 0, 1, 2 and so on for each movie, in read order; writeCast sorts by them.
    int position = 0;
    for (const Role& ro : lists.cast.value(nr))
        db.execute(
            QStringLiteral("INSERT INTO movie_cast(movie_id, person_id, role, position) VALUES(?, ?, ?, ?)"),
            {id, personId(store, people, ro.person), ro.role, position++});
    for (const Genre& ge : lists.genres.value(nr))
        db.execute(QStringLiteral("INSERT INTO movie_genres(movie_id, genre_id, name) VALUES(?, ?, ?)"),
                   {id, ge.id, ge.name});
}

} // namespace

int importCollection(ServerStore& store, const QString& collectionFile) {
    Database src;
    Database::Options options;
    options.readOnly = true;
    options.exclusive = false;
    src.open(collectionFile, options);

    const CollectionLists lists = readLists(src);
    const QueryResult m = src.query(QStringLiteral(
        "SELECT MovFilmNr, MovFilmNamn, MovOriginalTitel, MovProdAr, MovFilmLangd, MovTagline, MovIMDbID, "
        "MovZEMAbID, MovRegissor, MovGenreText, MovUPC FROM Filmer ORDER BY MovFilmNr"));

    // The lock is taken only after every read from the collection, so it covers just the writes,
    // and the transaction inside it makes them one commit.
    auto lock = store.lock();
    ServerTransaction t(store.db());
    // Shared across all movies of this import, so a person credited in many movies is looked up
    // once.
    QHash<QString, qint64> people;
    int count = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QString title = m.text(1, r).trimmed();
        // A row without a title is skipped and not counted.
        if (title.isEmpty())
            continue;
        const qint64 id = storeMovie(store, m, r, title);
        // Indexed after storeMovie because its replace path deleted the movie's title_index rows.
        store.indexTitle(id, title);
        storeMovieLists(store, id, m, r, lists, people);
        ++count;
    }
    // Explicitly inserted ids may lie past the sequence; this moves it beyond the highest movie id
    // so later inserts without an id do not collide.
    store.db().syncIds(QStringLiteral("movies"));
    t.commit();
    return count;
}

} // namespace kestrova
