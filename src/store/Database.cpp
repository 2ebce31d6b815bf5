/*
 * Wraps one SQLite connection. open sets defensive options, an authorizer that refuses row changes
 * made inside triggers, a NOCASE collation and like function that fold every letter, and the lock
 * and journal mode. Statements are rewritten by translateJet, prepared once and cached by their
 * text, with a ring of recent entries matched by buffer address. execute, query and scalar bind
 * parameters, step, and reset through Resetter so no cached statement stays active. QueryCursor
 * prepares its own uncached statement and finalizes it itself. Transaction nests through numbered
 * savepoints whose depth lives in Impl and is zeroed by close.
 */
#include "store/Database.h"

#include "store/KestrovaError.h"

#include <QRegularExpression>
#include <array>
#include <sqlite3.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrova {

namespace {

const QString kSource = QStringLiteral("Database");

// True when no byte has its high bit set; every byte of a multibyte UTF-8 character has it set, so
// any non-ASCII text fails.
bool isAscii(const char* s, int n) {
    for (int i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// Only A to Z move, by 32, so 'Q' becomes 'q'; every other byte, UTF-8 continuation bytes
// included, comes back unchanged.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Case-insensitive for every letter; an ASCII fast path with the same order as the folded one.
int foldCompare(void*, int n1, const void* p1, int n2, const void* p2) {
    const char* a = static_cast<const char*>(p1);
    const char* b = static_cast<const char*>(p2);
    // A single non-ASCII byte on either side sends the whole pair to the QString path.
    if (isAscii(a, n1) && isAscii(b, n2)) {
        const int n = std::min(n1, n2);
        for (int i = 0; i < n; ++i) {
            const char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
        // Equal over the shorter length: the shorter string sorts first, so "ab" comes before
        // "abc".
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    // The collation is registered for SQLITE_UTF8, so the arguments are UTF-8 bytes without a
    // terminating NUL, hence the explicit lengths.
    const QString sa = QString::fromUtf8(a, n1), sb = QString::fromUtf8(b, n2);
    const int r = sa.compare(sb, Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// LIKE with % and _ over case-folded characters; an optional escape character. Works on folded
// QString text and, for the common all-ASCII case, on the bytes themselves.
template <typename Char, typename Fold>
bool likeMatch(const Char* pattern, qsizetype np, const Char* text, qsizetype nt, int escape, Fold fold) {
    // p and t are positions in pattern and text; starP is the last % seen (-1 for none) and starT
    // the text position it has absorbed up to. Only the latest % is retried. Trace "a%c" against
    // "abbc": 'a' matches, % sets starP 1 and starT 1, 'c' fails on 'b' twice, each time
    // restarting at p 2 with t one further, then matches the final 'c', leaving p equal to np, so
    // true.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < nt) {
        if (p < np) {
            const int pc = fold(pattern[p]);
            // An escape followed by another character matches that character literally, even % or
            // _. An escape in the last place is compared as an ordinary character; an escaped
            // character that differs from the text falls through to the backtrack below.
            if (escape >= 0 && pc == escape && p + 1 < np) {
                if (fold(pattern[p + 1]) == fold(text[t])) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == '%') {
                // Remembers where this % stands and where in the text it starts; at first it
                // absorbs nothing.
                starP = p++;
                starT = t;
                continue;
            } else if (pc == '_' || pc == fold(text[t])) {
                ++p;
                ++t;
                continue;
            }
        }
        // Reached on a mismatch or when the pattern ran out with text left; without an earlier %
        // there is nothing to retry.
        if (starP < 0)
            return false;
        // Retries just after the last %, letting it swallow one more text character.
        p = starP + 1;
        t = ++starT;
    }
    // The text is used up: only trailing % can still match the empty rest, so "ab%%" matches "ab"
    // but "ab_" does not.
    while (p < np && fold(pattern[p]) == '%')
        ++p;
    return p == np;
}

// A NULL pattern or text gives SQL NULL, as SQLite's built-in LIKE does.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(pattern, text [, escape])
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // sqlite3_value_text is called before sqlite3_value_bytes, so each byte count is of the UTF-8
    // form just obtained.
    const auto* pz = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int pn = sqlite3_value_bytes(argv[0]);
    const auto* tz = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int tn = sqlite3_value_bytes(argv[1]);
    QString escapeText;
    if (argc == 3) {
        escapeText = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        // The escape is measured in QString units, so one non-ASCII letter such as 'é' counts as a
        // single character.
        if (escapeText.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    bool match;
    // The byte path runs only when pattern, text and escape are all ASCII; otherwise both sides
    // are case-folded as QStrings, so 'Ä' matches 'ä'.
    if (isAscii(pz, pn) && isAscii(tz, tn) && (escapeText.isEmpty() || escapeText[0].unicode() < 0x80)) {
        // The escape is lowered like the pattern characters it is compared with, so 'E' and 'e'
        // name the same escape.
        const int escape = escapeText.isEmpty() ? -1 : lowerAscii(char(escapeText[0].unicode()));
        match = likeMatch(pz, pn, tz, tn, escape, [](char c) { return int(lowerAscii(c)); });
    } else {
        const QString pattern = QString::fromUtf8(pz, pn).toCaseFolded();
        const QString text = QString::fromUtf8(tz, tn).toCaseFolded();
        // Folded like the pattern, so the escape check compares like with like.
        const int escape = escapeText.isEmpty() ? -1 : int(escapeText.toCaseFolded()[0].unicode());
        match = likeMatch(pattern.constData(), pattern.size(), text.constData(), text.size(), escape,
                          [](QChar c) { return int(c.unicode()); });
    }
    sqlite3_result_int(ctx, match ? 1 : 0);
}

// Changes that a trigger stored in the file would make are refused: a collection has none, and a
// file from elsewhere must not change what our statements do. (The last argument also names views
// and common table expressions, which cannot change rows.)
int authorize(void*, int action, const char*, const char*, const char*, const char* triggerOrView) {
    // A null last argument means the action comes from the statement itself rather than from
    // inside a trigger or view. SQLITE_DENY rejects the whole statement with an error instead of
    // skipping that one action.
    if (!triggerOrView)
        return SQLITE_OK;
    return (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) ? SQLITE_DENY
                                                                                           : SQLITE_OK;
}

} // namespace

// The connection, its statement cache, and the savepoint depth that Transaction names its
// savepoints from.
struct Database::Impl {
    sqlite3* db = nullptr;
    // Owns every statement it holds; clearCache and close finalize them all.
    std::unordered_map<QString, sqlite3_stmt*> cache;
    // The last statements used, in turn (a ring): their keys share data with the caller's strings.
    std::array<std::pair<QString, sqlite3_stmt*>, 24> recent{};
    // Next ring slot to overwrite; wraps back to 0 after the 24th.
    size_t recentNext = 0;
    // Count of open savepoints; the next Transaction is named from it, as k1, k2 and so on.
    int savepointDepth = 0;

    // The three non-error codes pass. Anything else throws KestrovaError with SQLite's message,
    // followed by the context, usually the statement text, in parentheses.
    void check(int rc, const QString& context) const {
        if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
            return;
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // Extended result codes are switched on in open, so the low byte is taken to get the
        // primary code; an extended corruption code still maps to NotACollection.
        const int primary = rc & 0xff;
        const int number = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
                               ? ErrorNumber::NotACollection
                               : ErrorNumber::Database;
        throw KestrovaError(number, context.isEmpty() ? msg : msg + QStringLiteral(" (") + context + u')',
                            kSource);
    }

    void clearCache() {
        // The ring is emptied first: its entries point at statements finalized just below and
        // would otherwise be handed out after they are freed.
        recent.fill({});
        for (auto& [sql, stmt] : cache)
            sqlite3_finalize(stmt);
        cache.clear();
    }

    void remember(const QString& sql, sqlite3_stmt* stmt) {
        // Room for every statement of a movie's save: a CSV import line runs about ten in turn, and
        // fewer places would push each one out before its next use.
        recent[recentNext] = {sql, stmt};
        // Overwrites the oldest slot; the statement stays in the cache and loses only its
        // fast-path entry.
        recentNext = (recentNext + 1) % recent.size();
    }

    sqlite3_stmt* prepare(const QString& sql) {
        if (!db)
            throw KestrovaError(ErrorNumber::NoConnection, QStringLiteral("The collection is not open."),
                                kSource);
        // Loops run the same few statements, usually from one shared string or one literal: checking
        // whether the text is those very characters spares hashing a long statement on every call.
        // A remembered key holds its characters (or they are a literal's), so they cannot change.
        for (const auto& [text, stmt] : recent) {
            // Matched by character address and length, not by content: equal text in another
            // buffer misses here and is found by hashing below.
            if (stmt && text.constData() == sql.constData() && text.size() == sql.size()) {
                // Reset before it is handed out, so the statement starts again from its first row.
                sqlite3_reset(stmt);
                return stmt;
            }
        }
        auto it = cache.find(sql);
        if (it != cache.end()) {
            // Puts the hit back into the ring, so the next call whose string shares the key's
            // characters skips the hash.
            remember(it->first, it->second);
            sqlite3_reset(it->second);
            return it->second;
        }
        // Only a cache miss pays for the Jet rewrite and the UTF-8 conversion; the cache is keyed
        // by the untranslated text.
        const QByteArray utf8 = translateJet(sql).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept and reused for a long time.
        check(sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                 &tail),
              sql);
        // Text of only whitespace or comments prepares to no statement and no error.
        if (!stmt)
            throw KestrovaError(ErrorNumber::Database, QStringLiteral("Empty statement"), kSource);
        // tail points just past the first statement; anything there but whitespace or a lone
        // semicolon is a second statement, so "SELECT 1; SELECT 2" is refused.
        if (tail && *tail) {
            QByteArray rest(tail);
            if (!rest.trimmed().isEmpty() && rest.trimmed() != ";") {
                sqlite3_finalize(stmt);
                throw KestrovaError(ErrorNumber::Database,
                                    QStringLiteral("Only one statement is allowed: ") + sql, kSource);
            }
        }
        // Past 200 entries the whole cache is dropped at once rather than one entry evicted;
        // statements are prepared again as they are next used.
        if (cache.size() > 200)
            clearCache();
        const auto placed = cache.emplace(sql, stmt).first;
        // The ring gets the map's key, which shares its characters with sql through Qt's implicit
        // sharing, so the next call with this same string takes the fast path.
        remember(placed->first, stmt);
        return stmt;
    }

    // Every parameter is bound each time (the count must match), so the previous run's values are
    // never cleared first.
    void bind(sqlite3_stmt* stmt, const QVariantList& params, const QString& sql) {
        // Checked before anything is bound: three values for "WHERE a=? AND b=?" fail with "3
        // parameters given, 2 expected".
        if (sqlite3_bind_parameter_count(stmt) != params.size())
            throw KestrovaError(ErrorNumber::Database,
                                QStringLiteral("%1 parameters given, %2 expected: %3")
                                    .arg(params.size())
                                    .arg(sqlite3_bind_parameter_count(stmt))
                                    .arg(sql),
                                kSource);
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            // SQLite parameter indexes start at 1.
            const int idx = i + 1;
            int rc;
            // An invalid or null QVariant binds SQL NULL.
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt, idx);
            } else {
                // The common kinds read in place: a conversion through the meta-type system costs
                // more than the bind itself.
                switch (v.typeId()) {
                case QMetaType::Int:
                    rc = sqlite3_bind_int(stmt, idx, *static_cast<const int*>(v.constData()));
                    break;
                case QMetaType::QString: {
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because t ends
                    // with this case.
                    const QByteArray t = static_cast<const QString*>(v.constData())->toUtf8();
                    rc = sqlite3_bind_text64(stmt, idx, t.constData(), sqlite3_uint64(t.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
                case QMetaType::Bool:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                    // The other integer kinds, and bool as 0 or 1, are widened to a 64-bit bind.
                    rc = sqlite3_bind_int64(stmt, idx, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt, idx, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray b = v.toByteArray();
                    rc = sqlite3_bind_blob64(stmt, idx, b.constData(), sqlite3_uint64(b.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // Any other type is bound as the text QVariant::toString gives for it.
                    const QByteArray t = v.toString().toUtf8();
                    rc = sqlite3_bind_text64(stmt, idx, t.constData(), sqlite3_uint64(t.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                }
                }
            }
            // Checked after each bind, with the statement text as the error context.
            check(rc, sql);
        }
    }

    // Maps the storage class to a QVariant: integers as qlonglong, text decoded from its UTF-8
    // bytes, NULL and any other class as an invalid QVariant.
    static QVariant columnValue(sqlite3_stmt* stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, c));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                              sqlite3_column_bytes(stmt, c)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                       sqlite3_column_bytes(stmt, c)));
        default:
            return QVariant();
        }
    }

    // Resets the statement whatever happens, so a cached statement never holds a read lock.
    struct Resetter {
        sqlite3_stmt* s;
        ~Resetter() { sqlite3_reset(s); }
    };
};

Database::Database() : d(std::make_unique<Impl>()) {}

// Closing finalizes every cached statement before the connection goes.
Database::~Database() {
    close();
}

void Database::open(const QString& path, const Options& options) {
    // Reopening first closes whatever was open, which drops its cache and its savepoint count.
    close();
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // CREATE is added only for writable opens, so a read-only open of a missing file fails.
    if (options.create && !options.readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // NOMUTEX: SQLite does not serialize this connection, so it must be used from one thread at a
    // time.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    // On failure sqlite3_open_v2 may still return a handle that holds the message and must be
    // closed.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        // SQLITE_CANTOPEN becomes FileNotFound; any other failure is a general Database error.
        throw KestrovaError(rc == SQLITE_CANTOPEN ? ErrorNumber::FileNotFound : ErrorNumber::Database,
                            msg + QStringLiteral(": ") + path, kSource);
    }
    // From here d owns the handle, so the catch below closes it whatever fails.
    d->db = db;
    m_path = path;
    try {
        sqlite3_extended_result_codes(db, 1);
        if (options.busyWaitMs > 0)
            sqlite3_busy_timeout(db, options.busyWaitMs);
        // Defensive mode refuses SQL that could damage the file itself, such as writing the schema
        // table directly.
        d->check(sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr), QString());
        // With TRUSTED_SCHEMA off, SQLite restricts what SQL stored in the file's schema may call.
        d->check(sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr), QString());
        d->check(sqlite3_set_authorizer(db, authorize, nullptr), QString());
        // Replaces the built-in NOCASE, so every NOCASE column and every COLLATE NOCASE goes
        // through foldCompare.
        d->check(sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, foldCompare), QString());
        const int fl = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        // Both argument counts are overridden, so LIKE and LIKE ... ESCAPE both run likeFunction.
        d->check(sqlite3_create_function(db, "like", 2, fl, nullptr, likeFunction, nullptr, nullptr),
                 QString());
        d->check(sqlite3_create_function(db, "like", 3, fl, nullptr, likeFunction, nullptr, nullptr),
                 QString());
        // Reading the schema proves it is a database at all.
        executeScript(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (options.exclusive && !options.readOnly) {
            // In exclusive locking mode a lock, once taken, is kept until the connection closes.
            executeScript(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
            // Take the lock now rather than at the first write.
            executeScript(QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
        }
        // scratch outranks wal; a read-only open leaves the file's journal mode as it is. A memory
        // journal with no syncs is fast, but a crash may leave the working copy damaged.
        if (options.scratch && !options.readOnly)
            executeScript(QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF"));
        else if (options.wal && !options.readOnly)
            executeScript(QStringLiteral("PRAGMA journal_mode=WAL"));
        else if (!options.readOnly)
            executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        // close finalizes anything prepared and clears the path, so the object is left unopened.
        close();
        throw;
    }
}

void Database::close() {
    if (!d->db)
        return;
    // Statements are finalized first; otherwise sqlite3_close_v2 would keep the connection alive
    // as a zombie until they were.
    d->clearCache();
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    // Savepoints end with the connection, so the count starts again at zero.
    d->savepointDepth = 0;
    m_path.clear();
}

bool Database::isOpen() const {
    return d->db != nullptr;
}

sqlite3* Database::handle() const {
    return d->db;
}

int Database::execute(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* stmt = d->prepare(sql);
    // Declared before bind, so the statement is reset even when binding or stepping throws.
    Impl::Resetter reset{stmt};
    d->bind(stmt, params, sql);
    int rc;
    // Any rows the statement returns are stepped through and dropped.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    d->check(rc, sql);
    // sqlite3_changes counts the rows of the last completed INSERT, UPDATE or DELETE; after any
    // other statement it still reports that earlier count.
    return sqlite3_changes(d->db);
}

QueryResult Database::query(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* stmt = d->prepare(sql);
    Impl::Resetter reset{stmt};
    d->bind(stmt, params, sql);
    // Names are read before stepping, so a result with no rows still has its columns.
    const int n = sqlite3_column_count(stmt);
    QStringList names;
    names.reserve(n);
    for (int c = 0; c < n; ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    QueryResult result(names);
    int rc;
    // Each cell is appended by its storage class; pointers from sqlite3_column_text and
    // sqlite3_column_blob are valid only until the next step.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                result.appendInteger(c, sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                result.appendDouble(c, sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                result.appendText(c, reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                  sqlite3_column_bytes(stmt, c));
                break;
            case SQLITE_BLOB:
                result.appendBlob(c, sqlite3_column_blob(stmt, c), sqlite3_column_bytes(stmt, c));
                break;
            default:
                result.appendNull(c);
            }
        }
    }
    // An error partway through throws, and the rows gathered so far are discarded.
    d->check(rc, sql);
    return result;
}

QueryCursor Database::cursor(const QString& sql, const QVariantList& params) {
    if (!d->db)
        throw KestrovaError(ErrorNumber::NoConnection, QStringLiteral("The collection is not open."),
                            kSource);
    // Not from the statement cache: the cursor keeps its statement while other queries run.
    const QByteArray utf8 = translateJet(sql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    d->check(sqlite3_prepare_v2(d->db, utf8.constData(), int(utf8.size()), &stmt, nullptr), sql);
    if (!stmt)
        throw KestrovaError(ErrorNumber::Database, QStringLiteral("Empty statement"), kSource);
    // Built before bind, so if binding throws the cursor's destructor finalizes the statement.
    QueryCursor cursor(*this, stmt, sql);
    d->bind(stmt, params, sql);
    return cursor;
}

// The source is left with a null statement, so only one cursor finalizes it.
QueryCursor::QueryCursor(QueryCursor&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)), m_sql(std::move(other.m_sql)) {}

QueryCursor::~QueryCursor() {
    // Finalizing a null statement, as a moved-from cursor has, does nothing.
    sqlite3_finalize(m_stmt);
}

// SQLITE_DONE passes check and gives false; an error code throws with the cursor's SQL as context.
bool QueryCursor::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_db->d->check(rc, m_sql);
    return false;
}

int QueryCursor::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

bool QueryCursor::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool QueryCursor::isInteger(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

// Integers are formatted directly; a float or blob goes through columnValue and QVariant's text
// conversion.
QString QueryCursor::text(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, column));
    case SQLITE_NULL:
        return QString();
    default:
        return Database::Impl::columnValue(m_stmt, column).toString();
    }
}

// NULL reads as 0; text or a float is converted by QVariant, and text that is not a number gives
// 0.
qint64 QueryCursor::number(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_NULL:
        return 0;
    default:
        return Database::Impl::columnValue(m_stmt, column).toLongLong();
    }
}

// Points into SQLite's own buffer, so nothing is copied; a non-text cell gives an empty view
// rather than a conversion.
QByteArrayView QueryCursor::textBytes(int column) const {
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(p, sqlite3_column_bytes(m_stmt, column));
}

// Steps only once: further rows stay unread, and the Resetter ends the statement.
QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* stmt = d->prepare(sql);
    Impl::Resetter reset{stmt};
    d->bind(stmt, params, sql);
    const int rc = sqlite3_step(stmt);
    d->check(rc, sql);
    return rc == SQLITE_ROW ? Impl::columnValue(stmt, 0) : QVariant();
}

// sqlite3_exec runs each statement in turn, bypassing the cache, the Jet rewrite and parameters.
// It stops at the first failure, and the statements before it keep their effect.
void Database::executeScript(const QString& sql) {
    if (!d->db)
        throw KestrovaError(ErrorNumber::NoConnection, QStringLiteral("The collection is not open."),
                            kSource);
    char* err = nullptr;
    const int rc = sqlite3_exec(d->db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        // Classified as in check: corruption or not-a-database becomes NotACollection.
        const int primary = rc & 0xff;
        throw KestrovaError((primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
                                ? ErrorNumber::NotACollection
                                : ErrorNumber::Database,
                            msg, kSource);
    }
}

// COLLATE NOCASE here is foldCompare, so "movies" finds a table named "Movies".
bool Database::tableExists(const QString& table) {
    return scalar(QStringLiteral(
                      "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table})
               .toLongLong() > 0;
}

// The escaped underscore is literal: internal "sqlite_" tables are left out, while a table named
// "sqliteX" is kept. Rows come in rowid order, the order of entries in sqlite_master.
QStringList Database::tables() {
    const QueryResult r = query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\' ORDER BY rowid"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(0, i);
    return out;
}

// The table name is a bound value; an unknown table gives no rows and so an empty list.
QStringList Database::columns(const QString& table) {
    const QueryResult r =
        query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(0, i);
    return out;
}

// Both forms are recognised only at the start of the text, so a TOP inside a subquery stays as
// written. "SELECT DISTINCT TOP 5 Title FROM Movies;" becomes "SELECT DISTINCT Title FROM Movies
// LIMIT 5": group 1 keeps "SELECT DISTINCT ", the rest follows, the semicolon is cut and " LIMIT
// 5" is appended.
QString Database::translateJet(const QString& sql) {
    static const QRegularExpression deleteStar(QStringLiteral("^\\s*DELETE\\s+\\*\\s+FROM\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression top(QStringLiteral("^(\\s*SELECT\\s+(?:DISTINCT\\s+)?)TOP\\s+(\\d+)\\s+"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(deleteStar, QStringLiteral("DELETE FROM"));
    const QRegularExpressionMatch m = top.match(out);
    if (m.hasMatch()) {
        const QString n = m.captured(2);
        out = m.captured(1) + out.mid(m.capturedEnd(0));
        // Trailing semicolons and spaces are cut so that LIMIT lands inside the statement.
        while (out.endsWith(u';') || out.endsWith(u' '))
            out.chop(1);
        out += QStringLiteral(" LIMIT ") + n;
    }
    return out;
}

Transaction::Transaction(Database& db) : m_db(db) {
    // The depth rises before SAVEPOINT runs, so nested transactions get k1, k2 and so on; a failed
    // SAVEPOINT lowers it again.
    m_name = QStringLiteral("k%1").arg(++m_db.d->savepointDepth);
    try {
        // Prepared and kept like any statement: loops open one savepoint per row.
        m_db.execute(QStringLiteral("SAVEPOINT ") + m_name);
    } catch (...) {
        --m_db.d->savepointDepth;
        throw;
    }
}

Transaction::~Transaction() {
    if (m_done || !m_db.isOpen())
        return;
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE follows to
        // remove it.
        m_db.execute(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.execute(QStringLiteral("RELEASE ") + m_name);
    } catch (...) {
    }
    // Errors are swallowed because a destructor must not throw, possibly while another exception
    // unwinds.
    --m_db.d->savepointDepth;
}

void Transaction::commit() {
    if (m_done)
        return;
    // Releasing an outer savepoint keeps the inner ones' changes along with its own. If RELEASE
    // throws, m_done stays false and the destructor rolls back.
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
    --m_db.d->savepointDepth;
}

} // namespace kestrova
