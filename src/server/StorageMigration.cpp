/*
 * Copies a server's data from an SQLite store into an empty PostgreSQL store, reading the source
 * inside one transaction and writing the target inside another that commits only after all tables
 * are copied. Tables go in kTables order, each moved by copyTable in rowid batches. Afterwards the
 * title search index is rebuilt, id generators are synchronised for tables whose ids were copied,
 * and PostgreSQL refreshes its planner statistics. Refusals and failures are thrown as
 * KestrovaError before the commit, so the target transaction never commits.
 */
#include "server/StorageMigration.h"

#include "server/ServerSchema.h"
#include "server/ServerStore.h"

#include "store/KestrovaError.h"

#include <limits>

namespace kestrova {

namespace {

// Parents before the rows that name them; the guest account comes with the users.
const char* const kTables[] = {"meta",       "users",        "sessions",    "login_failures", "people",
                               "movies",     "title_index",  "movie_upcs",  "movie_akas",     "movie_credits",
                               "movie_cast", "movie_genres", "movie_edits", "backups",        "backup_parts",
                               "user_lists", "images"};
// Tables whose id values are copied as they are, so each one's id generator must afterwards be
// moved past them by syncIds.
const char* const kWithIds[] = {"users", "people", "movies", "movie_akas", "images"};
// Rows per INSERT; a batch of 200 rows from a 10-column table binds 2000 values in one statement.
constexpr int kBatchRows = 200;

[[noreturn]] void refuse(const QString& why) {
    throw KestrovaError(ErrorNumber::Database, why, QStringLiteral("migrate"));
}

// Copies one table in batches, in the order its rows were added.
qint64 copyTable(ServerDb& source, ServerDb& target, const QString& table) {
    // LIMIT 0 returns no rows but still yields the column names.
    const QStringList columns =
        source.query(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table)).columnNames();
    QStringList quoted;
    // Double quotes keep names that are keywords or mixed case valid in both databases.
    for (const QString& c : columns)
        quoted << u'"' + c + u'"';
    // Keyset paging: each batch starts after the last rowid already copied, so no batch rescans
    // earlier rows as OFFSET would.
    const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT %3")
                               .arg(quoted.join(u','), table)
                               .arg(kBatchRows);
    // One "(?,?,…)" group with a mark per column, repeated once for each row of a batch.
    const QString rowMarks = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    // Starting below every possible rowid makes the first batch begin at the smallest.
    qint64 last = std::numeric_limits<qint64>::min(), copied = 0;
    for (;;) {
        const QueryResult r = source.query(select, {last});
        if (r.isEmpty())
            return copied;
        QVariantList values;
        for (int row = 0; row < r.rowCount(); ++row) {
            // Column 0 is the rowid used for paging and is not inserted; values holds only the
            // table's own columns, row after row.
            for (int c = 1; c < r.columnCount(); ++c)
                values << r.value(c, row);
        }
        target.execute(QStringLiteral("INSERT INTO %1(%2) VALUES ").arg(table, quoted.join(u',')) +
                           QStringList(r.rowCount(), rowMarks).join(u','),
                       values);
        // In an ascending batch the last rowid is the largest, so the next batch starts after it.
        last = r.number(0, r.rowCount() - 1);
        copied += r.rowCount();
    }
}

} // namespace

qint64 copyServerData(const QString& from, const QString& to) {
    if (!from.startsWith(QLatin1String("sqlite:")))
        refuse(QStringLiteral("--from wants sqlite:FILE"));
    if (!to.startsWith(QLatin1String("postgresql://")) && !to.startsWith(QLatin1String("postgres://")))
        refuse(QStringLiteral("--to wants postgresql://..."));
    ServerStore source(from), target(to);
    ServerDb& in = source.db();
    ServerDb& out = target.db();
    // Reading inside a transaction gives one consistent view of the source even while it is being
    // written.
    ServerTransaction snapshot(in);
    ServerTransaction t(out);
    // Only a new database: its own guest account and schema version, nothing else.
    if (out.scalar(QStringLiteral("SELECT count(*) FROM users")).toLongLong() > 1 ||
        out.scalar(QStringLiteral("SELECT count(*) FROM movies")).toLongLong() > 0 ||
        out.scalar(QStringLiteral("SELECT count(*) FROM sessions")).toLongLong() > 0)
        refuse(QStringLiteral("the target database is not empty"));
    // A new target holds at most the schema's own guest user; more users or any movie or session
    // stopped the copy above. The guest and meta rows are cleared because the source's copies
    // include them.
    out.execute(QStringLiteral("DELETE FROM users"));
    out.execute(QStringLiteral("DELETE FROM meta"));
    // The text index is dropped for the bulk insert and rebuilt afterwards from
    // kPostgresTitleIndex.
    out.executeScript(QStringLiteral("DROP INDEX title_index_text"));
    qint64 rows = 0;
    for (const char* table : kTables)
        rows += copyTable(in, out, QString::fromLatin1(table));
    out.executeScript(QString::fromLatin1(kPostgresTitleIndex));
    for (const char* table : kWithIds)
        out.syncIds(QString::fromLatin1(table));
    // The planner's figures for the new rows, before the first search.
    if (out.kind() == ServerDb::Kind::Postgres)
        out.executeScript(QStringLiteral("ANALYZE"));
    // Nothing copied is visible in the target until this commit.
    t.commit();
    return rows;
}

} // namespace kestrova
