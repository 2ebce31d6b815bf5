/*
 * Converts a collection in an older format into the current one. readOld reads the old file first:
 * it keeps the small tables in memory, records the column sets of the large ones, and refuses
 * movie numbers that cannot become 32-bit. A copy of the template file is then opened and checked
 * for the current version. writeConverted attaches the old file as "old" together with this file's
 * SQL functions. In one transaction it converts actors, then movies, related lookups, settings,
 * media tables, credits and genres. The order matters because the movies' cast texts read the new
 * actor rows. The credits found in movie texts must exist before the old Credits rows are checked
 * against them. UpgradeCollection converts the open file in place, and convertFile writes a
 * separate target file.
 */
#include "upgrade/UpgradeCollection.h"

#include "model/Actor.h"
#include "model/Credit.h"
#include "model/Film.h"
#include "model/Genre.h"
#include "model/HtmlEntities.h"
#include "model/Media.h"
#include "model/System.h"
#include "store/AtomicFile.h"
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Version.h"
#include "upgrade/OldFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <array>
#include <string_view>

#include <sqlite3.h>

namespace kestrova {

namespace {

using VC = OldFormat::VersionClass;
using OldFormat::inRange;

// The source given to every error this conversion throws.
const QString kSource = QStringLiteral("Upgrade");

// Media names (in capitals) and the media type they become; anything else gives 0.
int mediaTypeFor(const QString& name) {
    // The keys are in upper case and the caller's name is upper-cased before lookup. For example,
    // "dvd" gives 1, "HårdDisk" gives 7 and "Betamax's" gives 0.
    static const QHash<QString, int> types = {{"DVD", 1},       {"DVD+R", 2},
                                              {"DVD+R/W", 3},   {"DVD-R", 4},
                                              {"DVDR", 4},      {"DVD-R/W", 5},
                                              {"DVDRW", 5},     {"DVD-RAM", 6},
                                              {"DVDRAM", 6},    {"HARDDISK", 7},
                                              {"HARDDISC", 7},  {"HARD DISK", 7},
                                              {"HARD DISC", 7}, {QStringLiteral("HÅRDDISK"), 7},
                                              {"HD", 7},        {"LASERDISC", 8},
                                              {"LD", 8},        {"VHS", 10},
                                              {"CD-R", 11},     {"CDR", 11},
                                              {"CD-RW", 12},    {"CDRW", 12}};
    return types.value(name.toUpper(), 0);
}

// Cells by column name; a column the result lacks reads as empty text or 0.
class Rows {
public:
    Rows() = default;
    // Keys are lower-cased, so callers may use any letter case. If two result columns share a
    // name, the later one's index wins.
    explicit Rows(QueryResult r) : m_r(std::move(r)) {
        for (int c = 0; c < m_r.columnCount(); ++c)
            m_index.insert(m_r.columnNames()[c].toLower(), c);
    }
    int count() const { return m_r.rowCount(); }
    bool has(const QString& column) const { return index(column) >= 0; }
    QString text(const QString& column, int row) const {
        const int c = index(column);
        return c < 0 ? QString() : m_r.text(c, row);
    }
    qint32 number(const QString& column, int row) const {
        const int c = index(column);
        // The value is truncated to 32 bits.
        return c < 0 ? 0 : qint32(m_r.number(c, row));
    }

private:
    // Callers ask by the same few spellings row after row: remember each spelling's column.
    int index(const QString& column) const {
        // The cache includes misses: a spelling that found no column stays cached as -1.
        const auto hit = m_spelled.constFind(column);
        if (hit != m_spelled.constEnd())
            return *hit;
        const int c = m_index.value(column.toLower(), -1);
        m_spelled.insert(column, c);
        return c;
    }

    QueryResult m_r;
    QHash<QString, int> m_index;
    // mutable so that the const readers can fill the cache.
    mutable QHash<QString, int> m_spelled;
};

class Progress {
public:
    explicit Progress(std::function<void(const UpgradeProgress&)> report) : m_report(std::move(report)) {}

    // Each phase restarts at minimum and clears the counter text. The maximum is at least
    // minimum+1, so phase(text, 0) still gives a range of 1 to 2.
    void phase(const QString& text, int maximum, int minimum = 1) {
        m_p.phase = text;
        m_p.counter.clear();
        m_p.minimum = minimum;
        m_p.maximum = std::max(maximum, minimum + 1);
        m_p.value = minimum;
        send();
    }
    void setValue(int value, const QString& counter = QString()) {
        // Clamped: a value past the maximum reports the maximum. For example, advance on a phase
        // that is already full stays at the maximum.
        m_p.value = std::clamp(value, m_p.minimum, m_p.maximum);
        m_p.counter = counter;
        send();
    }
    void advance() { setValue(m_p.value + 1, m_p.counter); }

private:
    void send() {
        // A conversion without a reporting callback still runs; nothing is sent.
        if (m_report)
            m_report(m_p);
    }
    std::function<void(const UpgradeProgress&)> m_report;
    UpgradeProgress m_p;
};

// What the conversion reads from the old file before the new file is made: the small tables in
// memory, and for the large ones (movies, actors, roles, link rows) their columns. Those are copied
// later in whole statements from the old file attached to the new one.
struct OldData {
    QString version;
    QString path;
    VC cls = VC::A;
    Rows bandlangder, bandtyper, dubbningar, personer, undertexter, aldersgranser, bildformat, ljudformat,
        regioner, media, system, mediaTyp, mediaFil, mediaCodec, creditedPeople, credits, genres, movieGenres;
    // Lower-case column names of the old tables that exist, by table.
    QHash<QString, QSet<QString>> columns;
    // Set from table existence alone, so they stay true even when reading that table failed and
    // its Rows are empty.
    bool hasActors = false, hasMedia = false, hasMediaTables = false, hasCredits = false, hasGenres = false;

    bool has(const QString& table) const { return columns.contains(table); }
    bool has(const QString& table, const QString& column) const {
        const auto it = columns.constFind(table);
        // The column is lower-cased to match the stored sets.
        return it != columns.constEnd() && it->contains(column.toLower());
    }
};

// A table the old file does not have, or cannot give, yields nothing.
Rows readTable(Database& db, const QString& table, Progress& progress, const QString& sql = QString()) {
    Rows rows;
    if (db.tableExists(table)) {
        try {
            // A table that exists but fails to read is swallowed as empty. Only a missing table
            // skips the query.
            rows = Rows(db.query(sql.isEmpty() ? QStringLiteral("SELECT * FROM %1").arg(table) : sql));
        } catch (const KestrovaError&) {
        }
    }
    // Advances in every case, so each call is one progress step whether or not rows were read.
    progress.advance();
    return rows;
}

void readColumns(Database& db, OldData& old, const QString& table) {
    if (!db.tableExists(table))
        return;
    // An existing table gets an entry even if it has no columns. That entry is what has(table)
    // tests.
    QSet<QString>& set = old.columns[table];
    for (const QString& c : db.columns(table))
        set.insert(c.toLower());
}

// The largest qint32. Rows and CreditWriter read movie numbers as 32-bit values.
constexpr qint64 kLargestMovieNr = 2147483647;

// Movie numbers become 32-bit numbers from 1 on: anything else would silently turn into another
// movie's number (a wrapped value, or 0 for an empty one), so the whole conversion is refused.
void checkMovieNumbers(Database& db) {
    // The error names the movie by its title when the table has one. Otherwise the query selects
    // NULL and the title reads as empty text.
    const QString title =
        db.columns(QStringLiteral("Filmer")).contains(QStringLiteral("movFilmNamn"), Qt::CaseInsensitive)
            ? QStringLiteral("movFilmNamn")
            : QStringLiteral("NULL");
    // Only one offending row is fetched. A text '12' is refused because its typeof is text, and so
    // are 0, negatives, fractions and NULL.
    const QueryResult bad =
        db.query(QStringLiteral("SELECT movFilmNr, %1 FROM Filmer WHERE NOT (typeof(movFilmNr)="
                                "'integer' AND movFilmNr BETWEEN 1 AND %2) LIMIT 1")
                     .arg(title)
                     .arg(kLargestMovieNr));
    if (bad.isEmpty())
        return;
    // NULL gets its own wording, because text of NULL would print an empty number.
    const QString number = bad.isNull(0, 0) ? QStringLiteral("no movie number")
                                            : QStringLiteral("the movie number ") + bad.text(0, 0);
    throw KestrovaError(
        ErrorNumber::NotACollection,
        QStringLiteral("The movie \"%1\" has %2; a movie number is a whole number from 1 to %3.")
            .arg(bad.text(1, 0), number)
            .arg(kLargestMovieNr),
        kSource);
}

OldData readOld(Database& db, const QString& version, Progress& progress) {
    OldData old;
    old.version = version;
    old.path = db.path();
    old.cls = OldFormat::versionClass(version);
    // The phase starts before any table is read, so the checks below fail with the progress
    // already at "Loading data...".
    progress.phase(QStringLiteral("Loading data..."), inRange(old.cls, VC::B, VC::C) ? 17 : 22);
    if (!db.tableExists(QStringLiteral("Filmer")))
        throw KestrovaError(ErrorNumber::NotACollection, QStringLiteral("The file has no movie table."),
                            kSource);
    readColumns(db, old, QStringLiteral("Filmer"));
    // The column check is case-insensitive through has().
    if (!old.has(QStringLiteral("Filmer"), QStringLiteral("movFilmNr")))
        throw KestrovaError(ErrorNumber::NotACollection,
                            QStringLiteral("The movie table has no movie numbers."), kSource);
    // The movies are the one read that must succeed.
    checkMovieNumbers(db);
    // Only the column sets of these tables are kept. Their rows are copied later by SQL over the
    // attached file.
    for (const char* t : {"Skadespelare", "SkadespelareRad", "DubbningarRad", "UndertexterRad", "Forfattare",
                          "Kategorier", "Media"})
        readColumns(db, old, QString::fromLatin1(t));
    progress.advance();
    old.bandlangder = readTable(db, QStringLiteral("Bandlangder"), progress);
    old.bandtyper = readTable(db, QStringLiteral("Bandtyper"), progress);
    old.dubbningar = readTable(db, QStringLiteral("Dubbningar"), progress);
    old.personer = readTable(db, QStringLiteral("Personer"), progress);
    old.undertexter = readTable(db, QStringLiteral("Undertexter"), progress);
    progress.advance();
    old.aldersgranser = readTable(db, QStringLiteral("Aldersgranser"), progress);
    old.bildformat = readTable(db, QStringLiteral("Bildformat"), progress);
    progress.advance();
    old.ljudformat = readTable(db, QStringLiteral("Ljudformat"), progress);
    old.regioner = readTable(db, QStringLiteral("Regioner"), progress);
    // Media existence is recorded separately because convertRelated and MovieSql use it even when
    // reading the rows failed.
    old.hasMedia = db.tableExists(QStringLiteral("Media"));
    old.media = readTable(db, QStringLiteral("Media"), progress);
    old.hasActors = db.tableExists(QStringLiteral("Skadespelare"));
    progress.advance();
    progress.advance();
    old.system = readTable(db, QStringLiteral("System"), progress);
    // The media tables, credits and genres are read only for the classes whose format has them,
    // which also keeps the progress steps to those classes.
    if (inRange(old.cls, VC::D, VC::I)) {
        old.hasMediaTables = db.tableExists(QStringLiteral("MediaTyp"));
        old.mediaTyp = readTable(db, QStringLiteral("MediaTyp"), progress);
        old.mediaFil = readTable(db, QStringLiteral("MediaFil"), progress);
        old.mediaCodec = readTable(db, QStringLiteral("MediaCodec"), progress);
    }
    if (inRange(old.cls, VC::E, VC::I)) {
        old.hasCredits = db.tableExists(QStringLiteral("Credits"));
        old.creditedPeople = readTable(db, QStringLiteral("CreditedPeople"), progress);
        // The join gives each credit its person's name, which convertCredits matches by. A credit
        // without a person gets an empty crepName and is later skipped.
        old.credits = readTable(db, QStringLiteral("Credits"), progress,
                                QStringLiteral("SELECT * FROM Credits LEFT JOIN CreditedPeople"
                                               " ON Credits.creCrepID=CreditedPeople.crepID"));
    }
    if (inRange(old.cls, VC::G, VC::I)) {
        old.hasGenres = db.tableExists(QStringLiteral("Genre"));
        old.genres = readTable(db, QStringLiteral("Genre"), progress);
        old.movieGenres = readTable(db, QStringLiteral("MovieGenre"), progress);
    }
    return old;
}

// Older versions stored apostrophes in names doubled, as SQL text needs them ("O''Toole").
QString undoubled(QString name) {
    // Pairs are replaced from the left without overlap, so "O''Toole" becomes "O'Toole" and four
    // apostrophes become two.
    return name.replace(QStringLiteral("''"), QStringLiteral("'"));
}
// The same in SQL, in one pass: a name once typed with two apostrophes keeps them both.
QString undoubledSql(const QString& expression) {
    // In SQL, the literal '''''' is two apostrophes and '''' is one.
    return QStringLiteral("replace(%1,'''''','''')").arg(expression);
}

// Lookup rows are written through the model's conversion writer of their table.
class AnyLookup : public LookupRecord {
public:
    AnyLookup(Database& db, const LookupTable& t) : LookupRecord(db, t) {}
};

// Empties the table and copies every old row with its id, name and (where the table has one) the
// reserved flag. A row that cannot be written is skipped.
void copyLookup(Database& db, const LookupTable& table, const Rows& rows) {
    // One record is reused. ID, NyttNamn and System are all set again for each row before it is
    // saved.
    AnyLookup record(db, table);
    record.KonvTöm();
    for (int i = 0; i < rows.count(); ++i) {
        // Columns are found by the names in the LookupTable description. A column the old table
        // lacks reads as 0 or empty.
        record.ID = rows.number(table.id, i);
        record.NyttNamn = rows.text(table.name, i);
        // A table without a reserved-flag column gives false for every row.
        record.System = !table.system.isEmpty() && rows.number(table.system, i) != 0;
        try {
            record.KonvSpara();
        } catch (const KestrovaError&) {
        }
    }
}

// Column expressions over one attached old table: a column the table lacks reads as empty text or 0,
// as it did when rows were read one by one.
class OldColumns {
public:
    OldColumns(const OldData& old, const QString& table, const QString& alias)
        : m_old(old), m_table(table), m_alias(alias) {}
    bool has(const QString& c) const { return m_old.has(m_table, c); }
    // A column the old table lacks becomes NULL, so the statement still runs. For example,
    // raw("actIMDbID") gives "a.actIMDbID" when the column exists.
    QString raw(const QString& c) const { return has(c) ? m_alias + u'.' + c : QStringLiteral("NULL"); }
    QString text(const QString& c) const { return QStringLiteral("coalesce(%1,'')").arg(raw(c)); }
    QString number(const QString& c) const {
        // For example, number("movBetyg") on alias f gives "CAST(coalesce(f.movBetyg,0) AS
        // INTEGER)".
        return QStringLiteral("CAST(coalesce(%1,0) AS INTEGER)").arg(raw(c));
    }
    // Any nonzero number is true. A missing column or NULL reads as 0, so it is false.
    QString flag(const QString& c) const { return QStringLiteral("(%1<>0)").arg(number(c)); }

private:
    const OldData& m_old;
    QString m_table, m_alias;
};

// Copies rows in one statement; a table the old file cannot give yields nothing, as before.
void copyOrSkip(Database& db, const QString& sql) {
    // Runs inside writeConverted's open transaction. On an error, this Transaction goes out of
    // scope uncommitted and the error is swallowed, so the conversion goes on without those rows.
    Transaction tx(db);
    try {
        db.execute(sql);
        tx.commit();
    } catch (const KestrovaError&) {
    }
}

// The conversion's own SQL functions: the pieces of long texts, the media type by a medium's name and
// the role texts' entities. Removed again when the old file is detached.
constexpr int kPieceLength = 250;

// At most n UTF-16 units from the left, never splitting a surrogate pair.
qsizetype leftLength(QStringView s, qsizetype n) {
    if (s.size() <= n)
        return s.size();
    // For example, with n = 250 and unit 249 a high surrogate, the result is 249, so the pair
    // moves whole into the next piece. A string shorter than n is returned whole.
    return n > 0 && s.at(n - 1).isHighSurrogate() ? n - 1 : n;
}

QString sqlText(sqlite3_value* v) {
    // The text is decoded from SQLite's UTF-8 form with its byte length, so an embedded NUL does
    // not cut it.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes. The QByteArray dies when this function
    // returns.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(ctx, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// kestrova_piece(text, i): the i-th (0..3) of the four stored pieces of a long text; the last takes
// the rest.
void pieceFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int index = sqlite3_value_int(argv[1]);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    // Plain ASCII, as most texts are: a byte is a unit, cut without a conversion.
    if (std::all_of(bytes, bytes + length, [](char c) { return uchar(c) < 0x80; })) {
        // start is capped at the length, so a short text gives empty later pieces instead of
        // reading past its end.
        const int start = std::min(length, index * kPieceLength);
        const int size = index == 3 ? length - start : std::min(kPieceLength, length - start);
        sqlite3_result_text(ctx, bytes + start, size, SQLITE_TRANSIENT);
        return;
    }
    const QString text = QString::fromUtf8(bytes, length);
    QStringView rest(text);
    // The pieces before index are skipped one by one, each by leftLength. A surrogate pair at a
    // boundary therefore shifts the later pieces by one unit.
    for (int k = 0; k < index; ++k)
        rest = rest.mid(leftLength(rest, kPieceLength));
    // Piece 3 takes everything left.
    resultText(ctx, index == 3 ? rest.toString() : rest.left(leftLength(rest, kPieceLength)).toString());
}

// kestrova_left(text, n): at most n units from the left, as the movie record keeps its texts.
void leftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = sqlite3_value_int(argv[1]);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    // Bytes serve as units when the text is ASCII. They also serve when the byte length is at most
    // n, because a text never has more UTF-16 units than UTF-8 bytes. For example, "Åsa" is 4
    // bytes and 3 units, so with n = 4 it comes back whole.
    if (length <= n || std::all_of(bytes, bytes + length, [](char c) { return uchar(c) < 0x80; })) {
        // A NULL argument gives an empty text rather than NULL.
        sqlite3_result_text(ctx, bytes ? bytes : "", std::min(length, n), SQLITE_TRANSIENT);
        return;
    }
    const QString text = QString::fromUtf8(bytes, length);
    // For example, "Åsa" with n = 2 is decoded and gives "Ås".
    resultText(ctx, text.left(leftLength(text, n)));
}

void mediaTypeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, mediaTypeFor(sqlText(argv[0])));
}

// The result of DecodeHtmlEntities, which tries the codes 33 to 255 one after another on every text:
// this tries only the codes the text holds, looking again after each replacement, as one can make a
// new reference of a higher code.
QString decodeEntities(const QString& text) {
    // The common case: a text without '&' holds no reference.
    if (!text.contains(u'&'))
        return text;
    // Built on the first call. Each entry is DecodeHtmlEntities' own result for that lone
    // reference, so every replacement matches it.
    static const std::array<QString, 256> characters = [] {
        std::array<QString, 256> a;
        for (int code = 33; code <= 255; ++code)
            a[size_t(code)] = DecodeHtmlEntities(QStringLiteral("&#%1;").arg(code));
        return a;
    }();
    QString out = text;
    // &amp; is replaced before the numeric pass. It is the only named reference handled here.
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Each pass looks for the lowest well-formed code that is at least from, replaces every
    // occurrence of it, and moves from past it. For example, "x&#100;y&#40;" replaces 40 first and
    // then 100, and the third pass finds nothing and returns.
    for (int from = 33;;) {
        int lowest = 256;
        for (qsizetype at = out.indexOf(QLatin1String("&#")); at >= 0;
             at = out.indexOf(QLatin1String("&#"), at + 1)) {
            qsizetype k = at + 2;
            int value = 0;
            // At most three digits are read, so "&#1234;" never matches, because its fourth digit
            // stands where the ';' must be.
            while (k < out.size() && k - at - 2 < 3 && out[k] >= u'0' && out[k] <= u'9')
                value = value * 10 + (out[k++].unicode() - u'0');
            // A reference with a leading zero, such as "&#065;", is never replaced.
            const bool leadingZero = k > at + 2 && out[at + 2] == u'0';
            if (k < out.size() && out[k] == u';' && k > at + 2 && !leadingZero && value >= from &&
                value < lowest)
                lowest = value;
        }
        // No code from from to 255 is left; any references below from stay as they are, as they do
        // after a single ascending sweep.
        if (lowest > 255)
            return out;
        out.replace(QStringLiteral("&#%1;").arg(lowest), characters[size_t(lowest)]);
        from = lowest + 1;
    }
}

void decodeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Most role texts are plain ASCII without a reference: they come back as they are.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int length = sqlite3_value_bytes(argv[0]);
        // SQLite copies the argument as the result, so a text that is ASCII and holds no '&' skips
        // decoding entirely.
        if (std::all_of(bytes, bytes + length, [](char c) { return uchar(c) < 0x80 && c != '&'; })) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
    }
    // Any other value, including a non-text one, is read as text and decoded.
    resultText(ctx, decodeEntities(sqlText(argv[0])));
}

struct SqlFunction {
    const char* name;
    int arguments;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
};
// The same name and argument count are used to register a function and to remove it again.
const SqlFunction kFunctions[] = {{"kestrova_piece", 2, pieceFunction},
                                  {"kestrova_left", 2, leftFunction},
                                  {"kestrova_media_type", 1, mediaTypeFunction},
                                  {"kestrova_decode", 1, decodeFunction}};

// The old file attached to the new one as "old" while the new one is written, with the conversion's
// functions and a temporary table of the categories' genres.
class OldAttached {
public:
    OldAttached(Database& db, const QString& path) : m_db(db) {
        for (const SqlFunction& f : kFunctions) {
            // Registered as deterministic with UTF-8 arguments, before the ATTACH, so every
            // statement over the old file can call them.
            if (sqlite3_create_function(db.handle(), f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                        nullptr, f.call, nullptr, nullptr) != SQLITE_OK)
                throw KestrovaError(ErrorNumber::Database, QStringLiteral("Cannot register ") + f.name,
                                    kSource);
        }
        db.execute(QStringLiteral("ATTACH DATABASE ? AS old"), {path});
        // upgrade_genre maps each category name to its genre and is keyed on the name.
        // upgrade_cast holds one cast text per movie.
        db.execute(QStringLiteral("CREATE TEMP TABLE upgrade_genre (name TEXT PRIMARY KEY, genID INTEGER, "
                                  "genName TEXT)"));
        db.execute(QStringLiteral("CREATE TEMP TABLE upgrade_cast (movie INTEGER PRIMARY KEY, names TEXT)"));
    }
    ~OldAttached() {
        // Cleanup must not throw from a destructor, so any failure of these statements is
        // swallowed.
        try {
            m_db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.upgrade_genre"));
            m_db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.upgrade_cast"));
            m_db.execute(QStringLiteral("DETACH DATABASE old"));
        } catch (const KestrovaError&) {
        }
        // Without a handle there is no connection left to remove the functions from.
        if (!m_db.handle())
            return;
        // Registering a name with null callbacks removes the function from the connection.
        for (const SqlFunction& f : kFunctions)
            sqlite3_create_function(m_db.handle(), f.name, f.arguments, SQLITE_UTF8, nullptr, nullptr,
                                    nullptr, nullptr);
    }
    OldAttached(const OldAttached&) = delete;
    OldAttached& operator=(const OldAttached&) = delete;

private:
    Database& m_db;
};

// A statement prepared once for a loop over many rows, its values bound as they are.
class Statement {
public:
    Statement(Database& db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Each bind returns the statement so that bindings can be chained before run.
    Statement& bind(int i, qint64 value) {
        sqlite3_bind_int64(m_statement, i, value);
        return *this;
    }
    Statement& bind(int i, const QByteArray& utf8) {
        // SQLITE_TRANSIENT makes SQLite copy the text, which bind(QString) needs because its UTF-8
        // buffer is a temporary.
        sqlite3_bind_text(m_statement, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const QString& text) { return bind(i, text.toUtf8()); }
    void run() {
        const int rc = sqlite3_step(m_statement);
        // The reset after every step makes the prepared statement ready for the next row. The old
        // bindings stay until they are replaced.
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE)
            fail();
    }
    // The next row of a query; false after the last.
    bool step() {
        const int rc = sqlite3_step(m_statement);
        // SQLITE_DONE is not an error here; it ends the loop by returning false.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return rc == SQLITE_ROW;
    }
    qint64 number(int column) const { return sqlite3_column_int64(m_statement, column); }
    QByteArray bytes(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        // Copied, because the column pointer is valid only until the next step.
        return QByteArray(text, sqlite3_column_bytes(m_statement, column));
    }

private:
    [[noreturn]] void fail() {
        // SQLite's message for the last failure on this connection becomes the error description.
        throw KestrovaError(ErrorNumber::Database, QString::fromUtf8(sqlite3_errmsg(m_db.handle())), kSource);
    }
    Database& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// People and credits written during one conversion, kept in memory: one lookup per name instead of a
// query, the next free numbers counted instead of asked for.
class CreditWriter {
public:
    // Both statements are prepared here, so the new file's CreditedPeople and Credits tables must
    // exist before a CreditWriter is made.
    explicit CreditWriter(Database& db)
        : m_person(db, "INSERT INTO CreditedPeople(crepID,crepName,crepIMDbID,crepZEMAbID) VALUES (?,?,?,?)"),
          m_credit(
              db,
              "INSERT INTO Credits(creID,creMovFilmNr,creCretID,creCrepID,creComment) VALUES (?,?,?,?,?)") {
        // The people already in the new file are indexed by case-folded name. If two folded names
        // match, the later row's id replaces the earlier one.
        const QueryResult people = db.query(QStringLiteral("SELECT crepID, crepName FROM CreditedPeople"));
        for (int i = 0; i < people.rowCount(); ++i) {
            const qint32 id = qint32(people.number(0, i));
            m_people.insert(people.text(1, i).toCaseFolded(), id);
            // Next ids continue after the highest existing id and start at 1 in an empty table, so
            // 0 can mean no person.
            m_nextPerson = std::max(m_nextPerson, id + 1);
        }
        const QueryResult credits =
            db.query(QStringLiteral("SELECT creID, creMovFilmNr, creCretID, creCrepID FROM Credits"));
        for (int i = 0; i < credits.rowCount(); ++i) {
            m_nextCredit = std::max(m_nextCredit, qint32(credits.number(0, i)) + 1);
            // Existing credits are indexed too, so hasCredit also sees rows that were there before
            // this conversion.
            m_credits.insert(key(qint32(credits.number(1, i)), qint32(credits.number(2, i)),
                                 qint32(credits.number(3, i))));
        }
    }

    // The person of that name (letter case aside), or 0.
    qint32 person(const QString& name) const { return m_people.value(name.toCaseFolded(), 0); }
    // The arguments come in the order ZEMAb id then IMDb id, while the columns are bound in the
    // order IMDb then ZEMAb.
    qint32 addPerson(const QString& name, const QString& zemabID, const QString& imdbID) {
        const qint32 id = m_nextPerson++;
        m_person.bind(1, id).bind(2, name).bind(3, imdbID).bind(4, zemabID).run();
        m_people.insert(name.toCaseFolded(), id);
        return id;
    }
    bool hasCredit(qint32 filmNr, qint32 type, qint32 person) const {
        return m_credits.contains(key(filmNr, type, person));
    }
    // The credit is added without a duplicate check; convertCredits checks hasCredit first.
    void addCredit(qint32 filmNr, qint32 type, qint32 person, const QString& comment) {
        m_credit.bind(1, m_nextCredit++).bind(2, filmNr).bind(3, type).bind(4, person).bind(5, comment).run();
        m_credits.insert(key(filmNr, type, person));
    }
    // One credit per name of a comma-separated list, the people found by name or added. The same
    // text (a director of many movies) is split and looked up once.
    void addFromText(const QString& names, qint32 type, qint32 filmNr) {
        // The cache is keyed on the exact text. An empty text splits into one empty piece, so it
        // caches an empty list and adds no credit.
        auto known = m_texts.constFind(names);
        if (known == m_texts.constEnd()) {
            QList<qint32> ids;
            // For example, "Joel O'Coen, Ethan O'Coen" gives two trimmed names. Each is found by
            // folded name or added without ids, and both get a credit.
            for (const QString& piece : names.split(u',')) {
                const QString name = piece.trimmed();
                if (name.isEmpty())
                    continue;
                qint32 id = person(name);
                if (!id)
                    id = addPerson(name, QString(), QString());
                ids << id;
            }
            known = m_texts.insert(names, ids);
        }
        for (const qint32 id : *known)
            addCredit(filmNr, type, id, QString());
    }

private:
    static quint64 key(qint32 filmNr, qint32 type, qint32 person) {
        // The movie number fills the upper 32 bits. The type, shifted by 24, and the person are
        // combined into the lower bits by XOR.
        return (quint64(quint32(filmNr)) << 32) ^ (quint64(quint32(type)) << 24) ^ quint64(quint32(person));
    }
    Statement m_person, m_credit;
    QHash<QString, qint32> m_people;
    QHash<QString, QList<qint32>> m_texts;
    QSet<quint64> m_credits;
    qint32 m_nextPerson = 1, m_nextCredit = 1;
};

void convertActors(Database& db, const OldData& old, Progress& progress) {
    const OldColumns a(old, QStringLiteral("Skadespelare"), QStringLiteral("a"));
    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM old.Skadespelare")).toLongLong();
    progress.phase(QStringLiteral("Converting actors..."), int(total));
    Actor(db).KonvTöm();
    // Actor IMDb ids and importance exist only from class F on. Older actors get an empty id and
    // 0.
    const bool withIds = inRange(old.cls, VC::F, VC::I);
    // All actors are copied in one statement, with their old ids and with doubled apostrophes in
    // names undone.
    db.execute(QStringLiteral("INSERT INTO Skadespelare(ActNamn,ActID,ActIMDbID,ActImportance) "
                              "SELECT %1,%2,%3,%4 FROM old.Skadespelare a")
                   .arg(undoubledSql(a.text(QStringLiteral("actNamn"))), a.number(QStringLiteral("actID")),
                        withIds ? a.text(QStringLiteral("actIMDbID")) : QStringLiteral("''"),
                        withIds ? a.number(QStringLiteral("actImportance")) : QStringLiteral("0")));
    // The whole phase is reported as done at once.
    progress.setValue(int(total), QStringLiteral("%1 / %2").arg(total).arg(total));

    Actor(db).KonvTömRader();
    // Roles are one step, because they are also copied in a single statement.
    progress.phase(QStringLiteral("Converting roles..."), 1);
    if (old.has(QStringLiteral("SkadespelareRad"))) {
        const OldColumns r(old, QStringLiteral("SkadespelareRad"), QStringLiteral("r"));
        // The role texts that exist from v2.4.0 on are decoded by kestrova_decode in the same
        // statement. Earlier roles get an empty text.
        const bool roles = OldFormat::atLeast(old.version, QStringLiteral("v2.4.0"));
        copyOrSkip(
            db,
            QStringLiteral("INSERT INTO SkadespelareRad(acrActID,acrMovFilmNr,acrRoleText) "
                           "SELECT %1,%2,%3 FROM old.SkadespelareRad r")
                .arg(r.number(QStringLiteral("acrActID")), r.number(QStringLiteral("acrMovFilmNr")),
                     roles ? QStringLiteral("kestrova_decode(%1)").arg(r.text(QStringLiteral("acrRoleText")))
                           : QStringLiteral("''")));
    }
    progress.advance();
}

// Categories of the formats before genres become genres by name (letter case aside): an existing
// genre of that name, or a new user genre, in the order the movies first use them.
void categoryGenres(Database& db) {
    // One row per distinct category name, in binary comparison, that some movie uses. Names are
    // ordered by the first movie using them, so new genres are numbered in that order. Empty names
    // and unused categories are left out.
    const QueryResult names = db.query(
        QStringLiteral("SELECT k.katNamn FROM old.Filmer f JOIN old.Kategorier k ON f.movKatID=k.katID "
                       "WHERE coalesce(k.katNamn,'')<>'' GROUP BY k.katNamn COLLATE BINARY "
                       "ORDER BY min(f.movFilmNr)"));
    QHash<QString, QPair<qint32, QString>> byName; // folded name: genre id and name
    for (int i = 0; i < names.rowCount(); ++i) {
        const QString category = names.text(0, i);
        // Names that differ only in letter case share one genre through the folded key, but each
        // spelling gets its own upgrade_genre row for the binary join.
        const QString key = category.toCaseFolded();
        auto it = byName.find(key);
        if (it == byName.end()) {
            Genre g(db);
            if (!g.FinnsMedNamn(category)) {
                // A category that matches no genre becomes a new enabled genre with the next free
                // number.
                g.GetNextAvailableNumber();
                g.Name = category;
                g.Enabled = true;
                g.SaveNew();
            }
            it = byName.insert(key, {g.ID, g.Name});
        }
        // The temporary table holds each spelling's genre id and name for MovieSql's join.
        db.execute(QStringLiteral("INSERT INTO temp.upgrade_genre(name,genID,genName) VALUES (?,?,?)"),
                   {category, it->first, it->second});
    }
}

// Each movie's cast as its text shows it: the names of its actors in the new file by name, in one
// pass over the roles instead of a query per movie.
void castTexts(Database& db) {
    // Stepped row by row as UTF-8: the names are only joined, never looked at.
    Statement roles(db, "SELECT r.AcrMovFilmNr, coalesce(a.ActNamn,'') FROM SkadespelareRad r LEFT JOIN "
                        "Skadespelare a ON r.AcrActID=a.ActID ORDER BY r.AcrMovFilmNr, a.ActNamn");
    // One cast row per movie that has roles. A movie without roles gets no row here, so its old
    // text is kept.
    Statement insert(db, "INSERT INTO temp.upgrade_cast(movie,names) VALUES (?,?)");
    QByteArray names;
    bool more = roles.step();
    // Roles come sorted by movie, then by actor name, so each movie's names arrive together in
    // alphabetical order. A role whose actor is missing adds an empty name.
    while (more) {
        const qint64 movie = roles.number(0);
        names = roles.bytes(1);
        // The inner loop stops on the first row of the next movie. That row has already been
        // stepped, so the outer loop reads it without stepping again.
        while ((more = roles.step()) && roles.number(0) == movie)
            names += ", " + roles.bytes(1);
        insert.bind(1, movie).bind(2, names).run();
    }
}

// How a column of the current movie record comes from the old movie row.
enum class From {
    Text,      // the text as it is
    Cut,       // the text cut to length
    Undoubled, // a text that doubled its apostrophes, undoubled and cut to length
    Number,
    Flag,
    Comment, // piece `length` of the comment joined from its four old pieces
    Feature, // piece `length` of the special features likewise
    Special, // built by MovieSql::special
};

struct MovieColumn {
    const char* name;
    From from;
    // The old names differ from the new ones only in letter case or spelling. OldColumns finds
    // them case-insensitively, and a missing one reads as empty or 0.
    const char* old; // the old column; nullptr for Special
    // The cut length for Cut and Undoubled. For Comment and Feature it is the piece index from 0
    // to 3.
    int length;
};

// The order here gives both the INSERT column list and the SELECT expressions, so each name lines
// up with its expression.
constexpr MovieColumn kMovieColumns[] = {
    {"MovFilmNr", From::Special, nullptr, 0},
    {"MovBandNr", From::Cut, "movBandNr", 10},
    {"MovUPC", From::Cut, "movUPC", 15},
    {"MovFilmNamn", From::Special, nullptr, 0},
    {"MovGenreText", From::Special, nullptr, 0},
    {"MovShortPlay", From::Flag, "movShortPlay", 0},
    {"MovBetyg", From::Number, "movBetyg", 0},
    {"MovKvalitet", From::Number, "movKvalitet", 0},
    {"MovLjudKvalitet", From::Number, "movLjudKvalitet", 0},
    {"MovRegissor", From::Undoubled, "movRegissor", 100},
    {"MovProducent", From::Undoubled, "movProducent", 100},
    {"MovFilmLangd", From::Cut, "movFilmLangd", 10},
    {"MovBalID", From::Number, "movBalID", 0},
    {"MovSkadespelare", From::Special, nullptr, 0},
    {"MovBatID", From::Number, "movBatID", 0},
    {"MovMedID", From::Special, nullptr, 0},
    {"MovUntID", From::Number, "movUntID", 0},
    {"MovOriginal", From::Flag, "movOriginal", 0},
    {"MovPerID", From::Number, "movPerID", 0},
    {"MovRegID", From::Number, "movRegID", 0},
    {"MovBifID", From::Number, "movBifID", 0},
    {"MovLjfID", From::Number, "movLjfID", 0},
    {"MovUtlanad", From::Flag, "movUtlanad", 0},
    {"MovInspelning", From::Text, "movInspelning", 0},
    {"MovPaus", From::Flag, "movPaus", 0},
    {"MovOrdning", From::Number, "movOrdning", 0},
    {"MovProdAr", From::Cut, "movProdAr", 4},
    {"MovBildFormat", From::Text, "movBildFormat", 0},
    {"MovOklippt", From::Flag, "movOklippt", 0},
    {"MovAlgID", From::Number, "movAlgID", 0},
    {"MovOriginalTitel", From::Cut, "movOriginalTitel", 100},
    {"MovTitleExtension", From::Cut, "movTitleExtension", 60},
    {"MovFormat", From::Text, "movFormat", 0},
    {"MovLjud", From::Text, "movLjud", 0},
    {"MovDubID", From::Number, "movDubID", 0},
    {"MovSettFilmen", From::Flag, "movSettFilmen", 0},
    {"MovRecommended", From::Flag, "movRecommended", 0},
    {"MovVetEjBetyg", From::Flag, "movVetEjBetyg", 0},
    {"MovVetEjKvalitet", From::Flag, "movVetEjKvalitet", 0},
    {"MovVetEjLjudKvalitet", From::Flag, "movVetEjLjudKvalitet", 0},
    {"MovUtlaningsDatum", From::Text, "movUtlaningsDatum", 0},
    {"MovFarg", From::Text, "movFarg", 0},
    {"MovInkopsPris", From::Cut, "movInkopsPris", 10},
    {"MovInforskDatum", From::Text, "movInforskDatum", 0},
    {"MovGava", From::Flag, "movGava", 0},
    {"MovRum", From::Text, "movRum", 0},
    {"MovPlats", From::Text, "movPlats", 0},
    {"MovHylla", From::Text, "movHylla", 0},
    {"MovOverspKlar", From::Flag, "movOverspKlar", 0},
    {"MovOverspEv", From::Flag, "movOverspEv", 0},
    {"MovOverspIgen", From::Flag, "movOverspIgen", 0},
    {"MovOmslagSokvag", From::Text, "movOmslagSokvag", 0},
    {"MovOmslagSokvag2", From::Text, "movOmslagSokvag2", 0},
    {"MovKommentar1", From::Comment, nullptr, 0},
    {"MovKommentar2", From::Comment, nullptr, 1},
    {"MovKommentar3", From::Comment, nullptr, 2},
    {"MovKommentar4", From::Comment, nullptr, 3},
    {"MovEnhancedForWSTV", From::Flag, "movEnhancedForWSTV", 0},
    {"MovSpecFeat1", From::Feature, nullptr, 0},
    {"MovSpecFeat2", From::Feature, nullptr, 1},
    {"MovSpecFeat3", From::Feature, nullptr, 2},
    {"MovSpecFeat4", From::Feature, nullptr, 3},
    {"MovDigitallyMastered", From::Flag, "movDigitallyMastered", 0},
    {"MovCustom1", From::Cut, "movCustom1", 50},
    {"MovCustom2", From::Cut, "movCustom2", 50},
    {"MovCustom3", From::Cut, "movCustom3", 50},
    {"MovCustom4", From::Cut, "movCustom4", 50},
    {"MovMetID", From::Special, nullptr, 0},
    {"MovMefID", From::Number, "movMefID", 0},
    {"MovMecID", From::Number, "movMecID", 0},
    {"MovCret10", From::Special, nullptr, 0},
    {"MovIMDbID", From::Text, "movIMDbID", 0},
    {"MovTagline", From::Cut, "movTagline", 250},
    {"MovCret3", From::Special, nullptr, 0},
    {"MovCustom5", From::Cut, "movCustom5", 50},
    {"MovCustom6", From::Cut, "movCustom6", 50},
    {"movMoviePath", From::Text, "movMoviePath", 0},
    {"MovZEMAbID", From::Text, "movZEMAbID", 0},
    {"MovOnline", From::Special, nullptr, 0},
    {"MovNew", From::Flag, "movNew", 0},
    {"MovEditionID", From::Number, "movEditionID", 0},
    {"MovDiscs", From::Number, "movDiscs", 0},
    {"MovFordral", From::Flag, "movFordral", 0},
    {"MovOmslag", From::Flag, "movOmslag", 0},
    {"MovEtikett", From::Flag, "movEtikett", 0},
};

// The SQL that reads the old movies: the joined tables of the version's format and an expression per
// column of the current format; the pieces of long texts joined and cut again at the current length.
class MovieSql {
public:
    MovieSql(Database& db, const OldData& old)
        : m_old(old), m_f(old, QStringLiteral("Filmer"), QStringLiteral("f")) {
        // Each join is added only for the classes whose movies link to that table. join also
        // checks that the table and the link column exist.
        const VC cls = old.cls;
        writers = inRange(cls, VC::B, VC::D) && join("Forfattare", "fo", "movFofID", "fofID");
        mediaNames = inRange(cls, VC::B, VC::D) && join("Media", "me", "movMedID", "medID");
        categories = inRange(cls, VC::B, VC::F) && join("Kategorier", "k", "movKatID", "katID");
        // The genre table must be filled before any statement joins it, so categoryGenres runs
        // here, ahead of every movie query.
        if (categories) {
            categoryGenres(db);
            const QString genres =
                QStringLiteral(" LEFT JOIN temp.upgrade_genre g ON g.name=k.katNamn COLLATE BINARY");
            from += genres;
            genreFrom += genres;
        }
        // From class E on, the movie row keeps its own writer and Cret3 texts, and no writer
        // credits are split from text.
        newCredits = inRange(cls, VC::E, VC::I);
        writer = writers ? QStringLiteral("coalesce(fo.fofNamn,'')") : QStringLiteral("''");
        // The cast text from the actors now in the new file; the old text where there are none.
        castTexts(db);
        from += QStringLiteral(" LEFT JOIN temp.upgrade_cast c ON c.movie=f.movFilmNr");
    }

    // t, n and b give the text, number and flag expressions for a column of the old movie alias f.
    QString t(const char* c) const { return m_f.text(QString::fromLatin1(c)); }
    QString n(const char* c) const { return m_f.number(QString::fromLatin1(c)); }
    QString b(const char* c) const { return m_f.flag(QString::fromLatin1(c)); }
    bool has(const char* c) const { return m_f.has(QString::fromLatin1(c)); }
    // A text cut to the length the movie record keeps.
    static QString cut(const QString& e, int n) {
        return QStringLiteral("kestrova_left(%1,%2)").arg(e).arg(n);
    }
    QString tl(const char* c, int n) const { return cut(t(c), n); }
    // A title in double quotes loses them.
    QString title() const {
        // For example, "\"Alien\"" becomes Alien, while a lone '"' of length 1 stays. The result
        // is cut to 100.
        return cut(
            QStringLiteral("CASE WHEN length(%1)>=2 AND substr(%1,1,1)='\"' AND substr(%1,-1,1)='\"' THEN "
                           "substr(%1,2,length(%1)-2) ELSE %1 END")
                .arg(t("movFilmNamn")),
            100);
    }

    QString column(const MovieColumn& c) const {
        switch (c.from) {
        case From::Text:
            return t(c.old);
        case From::Cut:
            return tl(c.old, c.length);
        case From::Undoubled:
            return cut(undoubledSql(t(c.old)), c.length);
        case From::Number:
            return n(c.old);
        case From::Flag:
            return b(c.old);
        case From::Comment:
            return pieces({"movKommentar1", "movKommentar2", "movKommentar3", "movKommentar4"}, c.length);
        case From::Feature:
            return pieces({"movSpecFeat1", "movSpecFeat2", "movSpecfeat3", "movSpecFeat4"}, c.length);
        case From::Special:
            break;
        }
        // Special columns are built by name in MovieSql::special.
        return special(c.name);
    }

    QString from = QStringLiteral("old.Filmer f");
    // Once the movies are written each join gives at most one row per movie, so later passes join
    // only what they read: the writers, or the categories' genres.
    QString writerFrom = QStringLiteral("old.Filmer f"), genreFrom = QStringLiteral("old.Filmer f");
    QString writer;
    bool writers = false, mediaNames = false, categories = false, newCredits = false;

private:
    bool join(const char* table, const char* alias, const char* link, const char* key) {
        // A missing table or link column leaves the movies unjoined, and the caller's flag stays
        // false.
        if (!m_old.has(QString::fromLatin1(table)) || !has(link))
            return false;
        const QString clause =
            QStringLiteral(" LEFT JOIN old.%1 %2 ON f.%3=%2.%4")
                .arg(QLatin1String(table), QLatin1String(alias), QLatin1String(link), QLatin1String(key));
        from += clause;
        // The writers' join also goes into writerFrom, and the categories' join into genreFrom.
        // The media join goes only into the movie query.
        if (std::string_view(alias) == "fo")
            writerFrom += clause;
        else if (std::string_view(alias) == "k")
            genreFrom += clause;
        return true;
    }
    QString pieces(QStringList parts, int i) const {
        // Each part reads as empty when its column is missing, so the joined text never becomes
        // NULL. The lower-case "movSpecfeat3" still matches through the case-insensitive lookup.
        for (QString& p : parts)
            p = m_f.text(p);
        // The four old pieces are joined, cut to 1000 units, and split again at 250. This keeps
        // pieces cut at the same lengths the current record uses.
        return QStringLiteral("kestrova_piece(%1,%2)")
            .arg(cut(parts.join(QStringLiteral("||")), 1000))
            .arg(i);
    }
    QString special(std::string_view name) const;

    const OldData& m_old;
    OldColumns m_f;
};

QString MovieSql::special(std::string_view name) const {
    if (name == "MovFilmNr")
        return QStringLiteral("f.movFilmNr");
    if (name == "MovFilmNamn")
        return title();
    if (name == "MovGenreText")
        return categories ? QStringLiteral("CASE WHEN g.genName IS NOT NULL THEN g.genName ELSE %1 END")
                                .arg(t("movGenreText"))
                          : t("movGenreText");
    if (name == "MovSkadespelare")
        return cut(QStringLiteral("coalesce(c.names,%1)").arg(undoubledSql(t("movSkadespelare"))), 255);
    if (name == "MovMedID")
        return m_old.hasMedia ? n("movMedID") : QStringLiteral("0");
    if (name == "MovMetID")
        return mediaNames
                   ? QStringLiteral("coalesce(nullif(kestrova_media_type(coalesce(me.medNamn,'')),0),%1)")
                         .arg(n("movMetID"))
                   : n("movMetID");
    if (name == "MovCret10")
        return cut(undoubledSql(newCredits ? t("movCret10") : writer), 100);
    if (name == "MovCret3")
        return newCredits ? cut(undoubledSql(t("movCret3")), 100) : QStringLiteral("''");
    // MovOnline
    return inRange(m_old.cls, VC::A, VC::G)
               ? QStringLiteral("CASE WHEN %1<>'' THEN 1 ELSE %2 END").arg(t("movZEMAbID"), b("movOnline"))
               : b("movOnline");
}

void insertMovies(Database& db, const MovieSql& sql) {
    QStringList names, values;
    for (const MovieColumn& c : kMovieColumns) {
        names << QString::fromLatin1(c.name);
        values << sql.column(c);
    }
    // Every movie is inserted in one statement, in movie-number order.
    db.execute(QStringLiteral("INSERT INTO Filmer(%1) SELECT %2 FROM %3 ORDER BY f.movFilmNr")
                   .arg(names.join(u','), values.join(u','), sql.from));
}

// The categories' genres, numbered on in movie order.
void insertCategoryGenres(Database& db, const MovieSql& sql) {
    // mgID continues after the highest existing id; in an empty table it starts at 1.
    const qint64 last =
        db.scalar(QStringLiteral("SELECT coalesce(max(mgID),0) FROM MovieGenre")).toLongLong();
    // Only movies whose category matched a genre get a link, one each. The row_number values count
    // only those movies.
    db.execute(QStringLiteral("INSERT INTO MovieGenre(mgID,mgMovieID,mgGenreID) SELECT ?+row_number() OVER "
                              "(ORDER BY f.movFilmNr),f.movFilmNr,g.genID FROM %1 WHERE g.genID IS NOT NULL "
                              "ORDER BY f.movFilmNr")
                   .arg(sql.genreFrom),
               {last});
}

// The credits the texts name, movie by movie: the names need splitting and finding.
void creditsFromTexts(Database& db, const MovieSql& sql, CreditWriter& credits) {
    // Apostrophes are undoubled before splitting. Without the writers' join, the writer expression
    // is the empty text, which adds no credit.
    const QueryResult texts =
        db.query(QStringLiteral("SELECT f.movFilmNr,%1,%2,%3 FROM %4 ORDER BY f.movFilmNr")
                     .arg(undoubledSql(sql.writer), undoubledSql(sql.t("movRegissor")),
                          undoubledSql(sql.t("movProducent")), sql.writerFrom));
    for (int i = 0; i < texts.rowCount(); ++i) {
        const qint32 filmNr = qint32(texts.number(0, i));
        if (!sql.newCredits)
            credits.addFromText(texts.text(1, i), 10, filmNr);
        credits.addFromText(texts.text(2, i), 1, filmNr);
        credits.addFromText(texts.text(3, i), 2, filmNr);
    }
}

// "Title - extension" for each movie with a title extension, which the current format no longer has.
QStringList titleExtensionsOf(Database& db, const OldData& old, const MovieSql& sql) {
    QStringList titleExtensions;
    // Only classes A to H have title extensions. If the column is missing, the list is empty and
    // the user is not asked.
    if (!inRange(old.cls, VC::A, VC::H) || !sql.has("movTitleExtension"))
        return titleExtensions;
    const QueryResult ext =
        db.query(QStringLiteral("SELECT %1,%2 FROM old.Filmer f WHERE %2<>'' ORDER BY f.movFilmNr")
                     .arg(sql.title(), sql.tl("movTitleExtension", 60)));
    for (int i = 0; i < ext.rowCount(); ++i)
        titleExtensions << ext.text(0, i) + QStringLiteral(" - ") + ext.text(1, i);
    return titleExtensions;
}

QStringList convertMovies(Database& db, const OldData& old, CreditWriter& credits, Progress& progress) {
    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM old.Filmer")).toLongLong();
    // The extra step is the one advance after the genres and text credits.
    progress.phase(QStringLiteral("Converting movies..."), int(total) + 1);
    const MovieSql sql(db, old);
    insertMovies(db, sql);
    progress.setValue(int(total), QStringLiteral("%1 / %2").arg(total).arg(total));
    // Category links are written only after the movies exist.
    if (sql.categories)
        insertCategoryGenres(db, sql);
    if (!sql.newCredits || old.cls == VC::E)
        creditsFromTexts(db, sql, credits);
    progress.advance();
    // The list is returned to writeConverted, which returns it to the caller, who may show it.
    return titleExtensionsOf(db, old, sql);
}

void convertRelated(Database& db, const OldData& old, Progress& progress) {
    const VC cls = old.cls;
    progress.phase(QStringLiteral("Converting related data..."),
                   (cls == VC::A || inRange(cls, VC::E, VC::I)) ? 19 : 15);
    // Each lookup list is emptied and then refilled with its old rows and ids, so movies that keep
    // their lookup ids still point at the same names.
    copyLookup(db, LookupTables::Bandlangder, old.bandlangder);
    progress.advance();
    copyLookup(db, LookupTables::Bandtyper, old.bandtyper);
    progress.advance();
    copyLookup(db, LookupTables::Dubbningar, old.dubbningar);
    progress.advance();
    // A movie's link rows, copied as they are.
    const auto copyLinks = [&](const QString& table, const QString& key, const QString& movie) {
        if (!old.has(table))
            return;
        const OldColumns l(old, table, QStringLiteral("l"));
        copyOrSkip(db, QStringLiteral("INSERT INTO %1(%2,%3) SELECT %4,%5 FROM old.%1 l")
                           .arg(table, key, movie, l.number(key), l.number(movie)));
    };
    Film film(db);
    // The dubbing link rows are emptied before the old ones are copied. The subtitle rows below
    // are handled the same way.
    film.KonvTömDubbningarRader();
    copyLinks(QStringLiteral("DubbningarRad"), QStringLiteral("DurDubID"), QStringLiteral("DurMovFilmNr"));
    progress.advance();
    copyLookup(db, LookupTables::Personer, old.personer);
    progress.advance();
    copyLookup(db, LookupTables::Undertexter, old.undertexter);
    progress.advance();
    film.KonvTömUndertexterRader();
    copyLinks(QStringLiteral("UndertexterRad"), QStringLiteral("UnrUntID"), QStringLiteral("UnrMovFilmNr"));
    progress.advance();
    copyLookup(db, LookupTables::Aldersgranser, old.aldersgranser);
    progress.advance();
    copyLookup(db, LookupTables::Bildformat, old.bildformat);
    progress.advance();
    copyLookup(db, LookupTables::Ljudformat, old.ljudformat);
    progress.advance();
    // Movies keep their old region and medium ids, so the rows those ids name come along.
    copyLookup(db, LookupTables::Regioner, old.regioner);
    progress.advance();
    // Without an old Media table, the new Media list keeps the template's rows.
    if (old.hasMedia)
        copyLookup(db, LookupTables::Media, old.media);
    progress.advance();
}

void convertSettings(Database& db, const OldData& old) {
    System system(db);
    // Starts from the new file's settings, so a value the old file lacks keeps the template's
    // value.
    system.GetSystemParams();
    const Rows& s = old.system;
    const auto caption = [&](int n) {
        // A missing System row, missing column or empty caption gives "Custom n". For example, an
        // empty sysCustom1Caption becomes "Custom 1".
        const QString c = s.count() ? s.text(QStringLiteral("sysCustom%1Caption").arg(n), 0) : QString();
        return c.isEmpty() ? QStringLiteral("Custom %1").arg(n) : c;
    };
    system.setCustom1Caption(caption(1));
    system.setCustom2Caption(caption(2));
    system.setCustom3Caption(caption(3));
    system.setCustom4Caption(caption(4));
    system.setCustom5Caption(caption(5));
    system.setCustom6Caption(caption(6));
    // Only the first System row is read. Without one, the URL and paths keep the template's
    // values. A row whose column is missing sets an empty text.
    if (s.count()) {
        system.setAlternativeZEMAURL(s.text(QStringLiteral("sysAlternativeZEMAURL"), 0));
        system.setDefaultCoverPath(s.text(QStringLiteral("sysDefaultCoverPath"), 0));
        system.setDefaultMoviePath(s.text(QStringLiteral("sysDefaultMoviePath"), 0));
    }
    system.SaveSystemParams();
}

void convertMediaTables(Database& db, const OldData& old) {
    // The check looks at MediaTyp alone. When it exists, all three tables are emptied, and a
    // missing MediaFil or MediaCodec leaves its table empty.
    if (!old.hasMediaTables)
        return;
    Media media(db);
    const auto copy = [](const Rows& rows, const QString& id, const QString& name, auto clear, auto insert) {
        clear();
        for (int i = 0; i < rows.count(); ++i) {
            // A row that cannot be inserted is skipped; the other rows still go in.
            try {
                insert(rows.number(id, i), rows.text(name, i));
            } catch (const KestrovaError&) {
            }
        }
    };
    copy(
        old.mediaTyp, QStringLiteral("metID"), QStringLiteral("metNamn"), [&] { media.ClearMediaType(); },
        [&](qint32 i, const QString& n) { media.InsertMediaType(i, n); });
    copy(
        old.mediaFil, QStringLiteral("mefID"), QStringLiteral("mefNamn"), [&] { media.ClearMediaFile(); },
        [&](qint32 i, const QString& n) { media.InsertMediaFile(i, n); });
    copy(
        old.mediaCodec, QStringLiteral("mecID"), QStringLiteral("mecNamn"), [&] { media.ClearMediaCodec(); },
        [&](qint32 i, const QString& n) { media.InsertMediaCodec(i, n); });
}

void convertCredits(const OldData& old, CreditWriter& writer) {
    if (!old.hasCredits)
        return;
    // IMDb ids are read for every class that has credits except E, and ZEMAb ids only from v2.7.0
    // on. This matches the columns OldFormat drops.
    const bool withIMDb = old.cls != VC::E;
    const bool withZEMAb = OldFormat::atLeast(old.version, QStringLiteral("v2.7.0"));
    for (int i = 0; i < old.creditedPeople.count(); ++i) {
        const QString name = undoubled(old.creditedPeople.text(QStringLiteral("crepName"), i));
        // A name already known, from the template or from the credit texts split earlier, is not
        // added again. That keeps one person per folded name.
        if (name.isEmpty() || writer.person(name))
            continue;
        writer.addPerson(name,
                         withZEMAb ? old.creditedPeople.text(QStringLiteral("crepZEMAbID"), i) : QString(),
                         withIMDb ? old.creditedPeople.text(QStringLiteral("crepIMDbID"), i) : QString());
    }
    const Rows& c = old.credits;
    for (int i = 0; i < c.count(); ++i) {
        // Credits are matched to people by undoubled name, not by old id.
        const qint32 filmNr = c.number(QStringLiteral("creMovFilmNr"), i);
        const qint32 type = c.number(QStringLiteral("creCretID"), i);
        const QString name = undoubled(c.text(QStringLiteral("crepName"), i));
        // Temporary rows of an online comparison are not part of the collection.
        if (filmNr > TemporaryCreditOffset || name.isEmpty())
            continue;
        const qint32 person = writer.person(name);
        // A credit that a movie text already produced, or a repeated old row, is written only
        // once.
        if (!person || writer.hasCredit(filmNr, type, person))
            continue;
        // The credit keeps its old comment but gets a new credit id.
        writer.addCredit(filmNr, type, person, c.text(QStringLiteral("creComment"), i));
    }
}

void convertGenres(Database& db, const OldData& old) {
    if (!old.hasGenres)
        return;
    Genres(db).DeleteAllGenres();
    QHash<qint32, qint32> newID; // old genre id -> genre in the new file
    for (int i = 0; i < old.genres.count(); ++i) {
        const qint32 id = old.genres.number(QStringLiteral("genID"), i);
        const QString name = old.genres.text(QStringLiteral("genName"), i);
        Genre g(db);
        // A reserved id below 100 that the new file has keeps its id.
        if (id < 100 && g.Finns(id)) {
            newID.insert(id, id);
        } else if (g.FinnsMedNamn(name)) {
            // A user genre named like a template genre (or another kept one) becomes that genre.
            newID.insert(id, g.ID);
        } else if (!name.isEmpty()) {
            // A user id of 100 or more is kept when it is free; otherwise the genre gets the next
            // free number. A genre with an empty name is dropped, together with its links.
            g.ID = id >= 100 && !Genre(db).Finns(id) ? id : g.GetNextAvailableNumber();
            g.Name = name;
            // The old genEnabled column carries over. Without that column the value reads as 0.
            g.Enabled = old.genres.number(QStringLiteral("genEnabled"), i) != 0;
            g.SaveNew();
            newID.insert(id, g.ID);
        }
    }
    Film film(db);
    film.DeleteAllMovieGenres();
    QSet<QPair<qint32, qint32>> written;
    for (int i = 0; i < old.movieGenres.count(); ++i) {
        const qint32 genre = old.movieGenres.number(QStringLiteral("mgGenreID"), i);
        const qint32 movie = old.movieGenres.number(QStringLiteral("mgMovieID"), i);
        // Links to genre 0 or to a dropped genre are skipped.
        if (genre == 0 || !newID.contains(genre))
            continue;
        const QPair<qint32, qint32> link{movie, newID.value(genre)};
        // Two old genres that became one genre give that movie a single link.
        if (written.contains(link))
            continue;
        written.insert(link);
        // The old mgID is kept for the first link of each movie and genre pair.
        film.SaveMovieGenre(old.movieGenres.number(QStringLiteral("mgID"), i), movie, link.second);
    }
}

void checkTemplate(Database& db) {
    QString version;
    // A template that cannot report its version is refused in the same way as one with a different
    // version.
    if (!HämtaVersionsNr(db, version) || version != Version::current())
        throw KestrovaError(ErrorNumber::Database,
                            QStringLiteral("The file new2000.dat has the wrong version no."), kSource);
}

QStringList writeConverted(const OldData& old, Database& db, Progress& progress) {
    // Declared before the transaction so that it is destroyed after it. The transaction therefore
    // ends before the old file is detached.
    const OldAttached attached(db, old.path);
    Transaction tx(db);
    if (old.hasActors)
        convertActors(db, old, progress);
    // Made before the movies, whose credit texts it writes. convertCredits then checks the old
    // credits against those rows.
    CreditWriter credits(db);
    const QStringList titleExtensions = convertMovies(db, old, credits, progress);
    convertRelated(db, old, progress);
    convertSettings(db, old);
    // The settings, the media tables, the credits and the genres are one progress step each.
    progress.advance();
    convertMediaTables(db, old);
    progress.advance();
    convertCredits(old, credits);
    progress.advance();
    convertGenres(db, old);
    progress.advance();
    // If any step throws, nothing is committed and the exception leaves this function.
    tx.commit();
    return titleExtensions;
}

void showTitleExtensions(const QStringList& lines, CollectionQuestions& questions) {
    const QString question =
        QStringLiteral("The 'Title Extension' field has been replaced with the fields 'Edition' "
                       "and 'Discs'.\nTitle Extension data has to be re-entered manually.\n\n"
                       "Do you want to view a list of your used Title Extensions?");
    // The user may decline, and then no file is written.
    if (!questions.viewList(question))
        return;
    // The list goes to a fixed file in the program folder and replaces any earlier list.
    const QString path = Paths::inProgramFolder(QStringLiteral("titleextensions.txt"));
    AtomicFile::writeWith(
        path,
        [&](const QString& temp) {
            QFile out(temp);
            // One line per title with a final newline, written as UTF-8. Failing to open or write
            // the file is reported as a path or file access error.
            if (!out.open(QIODevice::WriteOnly) || out.write((lines.join(u'\n') + u'\n').toUtf8()) < 0)
                throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + path,
                                    kSource);
        },
        AtomicFile::Durability::Unsynced);
    questions.showFile(path);
}

} // namespace

bool UpgradeCollection(CollectionFile& file, const QString& version, CollectionQuestions& questions,
                       const UpgradeUi& ui) {
    // The progress and working callbacks in ui are optional.
    Progress progress(ui.progress);
    const auto working = [&](bool on) {
        if (ui.working)
            ui.working(on);
    };
    working(true);
    QStringList titleExtensions;
    try {
        try {
            // Everything is read from the old file while it is still open. The file is then logged
            // out, so the template can be copied over the run file.
            const OldData old = readOld(file.db(), version, progress);
            file.ADOLogout();
            AtomicFile::copy(Paths::templateFile(), file.runFile(), AtomicFile::Durability::Unsynced);
            file.ADOLogin(QStringLiteral("run"));
            // A wrong template is refused before anything is written.
            checkTemplate(file.db());
            titleExtensions = writeConverted(old, file.db(), progress);
            // The final phase has no steps of its own; it only tells the user the conversion is
            // finishing.
            progress.phase(QStringLiteral("Finishing..."), 16);
            if (ui.reload)
                ui.reload();
        } catch (const KestrovaFatal&) {
            // Fatal errors go on unchanged, with no notice and no cleanup here. The outer handler
            // still switches the working state off.
            throw;
        } catch (const std::exception& e) {
            const KestrovaError* k = dynamic_cast<const KestrovaError*>(&e);
            const QString description = k ? k->description() : QString::fromLocal8Bit(e.what());
            // An exception that is not a KestrovaError is reported with its what() text and the
            // number 440.
            const int number = k ? k->number() : 440;
            working(false);
            // Nothing of the attempt may stay behind: a later Save must never write it anywhere.
            file.ADOLogout();
            QFile::remove(file.runFile());
            // The notice points the user to the backup named after the old version, inside the
            // program's Backup folder.
            const QString original = QDir(Paths::inProgramFolder(QStringLiteral("Backup"))).filePath(version);
            questions.tell(
                {QStringLiteral("The database could not be converted: %1 (%2)\nNothing was changed.\n\n"
                                "The untouched original is stored in this folder:\n%3")
                     .arg(description)
                     .arg(number)
                     .arg(original),
                 CollectionNotice::Kind::Warning,
                 {}});
            // The failure has been told to the user, so the caller gets false instead of an
            // exception.
            return false;
        }
    } catch (...) {
        // This runs only for exceptions that leave the inner handler. The working state is turned
        // off before the exception goes on.
        working(false);
        throw;
    }
    working(false);
    // The list is offered only after the working state has ended, and only when the conversion
    // succeeded with title extensions.
    if (!titleExtensions.isEmpty()) {
        try {
            showTitleExtensions(titleExtensions, questions);
        } catch (const KestrovaError&) {
            // The list is a courtesy; the converted collection stays open.
        }
    }
    return true;
}

CollectionFile::Converter upgradeConverter(UpgradeUi ui) {
    return
        [ui = std::move(ui)](CollectionFile& file, const QString& version, CollectionQuestions& questions) {
            return UpgradeCollection(file, version, questions, ui);
        };
}

QStringList convertFile(const QString& source, const QString& target,
                        const std::function<void(const UpgradeProgress&)>& report) {
    Database old;
    Database::Options o;
    // The source is opened read-only and is never written.
    o.readOnly = true;
    o.exclusive = false;
    QString version;
    try {
        old.open(source, o);
        if (!HämtaVersionsNr(old, version))
            throw KestrovaError(ErrorNumber::NotACollection, QString(), kSource);
    } catch (const KestrovaError&) {
        // A failure to open, and a failure to read the version, both give the same "not a
        // collection" message.
        throw KestrovaError(ErrorNumber::NotACollection,
                            source + QStringLiteral(" is not a Kestrova collection, or it is damaged."),
                            kSource);
    }
    // The current version and unknown versions are refused with different messages.
    if (!Version::isOlder(version)) {
        throw KestrovaError(ErrorNumber::NotACollection,
                            version == Version::current()
                                ? source + QStringLiteral(" is already in the current format (") + version +
                                      u')'
                                : source + QStringLiteral(" has the format ") + version +
                                      QStringLiteral(", which is not an older collection format."),
                            kSource);
    }
    Progress progress(report);
    const OldData data = readOld(old, version, progress);
    // The connection is closed after reading. writeConverted attaches the file again by its stored
    // path.
    old.close();
    QStringList titleExtensions;
    // The new file is built at AtomicFile's temporary path. If the lambda throws, the error leaves
    // writeWith.
    AtomicFile::writeWith(target, [&](const QString& temp) {
        if (!QFileInfo::exists(Paths::templateFile()))
            throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("Can't find new2000.dat."),
                                kSource);
        // A full disk or a read-only folder is named as such, not as a missing template.
        AtomicFile::copyBytes(Paths::templateFile(), temp, target);
        // The copy gets fixed permissions: the owner may read and write, and group and others may
        // read.
        QFile::setPermissions(temp,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        Database db;
        Database::Options w;
        w.exclusive = false;
        // The file is synced before it replaces the target, and a broken one never does: a journal
        // on disk and syncs of its own would only repeat that.
        w.scratch = true;
        db.open(temp, w);
        // The copied template must report the current version before anything is converted into
        // it.
        checkTemplate(db);
        titleExtensions = writeConverted(data, db, progress);
        db.close();
    });
    // The title extensions are returned to the caller and never shown here.
    return titleExtensions;
}

} // namespace kestrova
