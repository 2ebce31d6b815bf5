// kestrova-bench: a synthetic collection generator, and whole operations timed against a baseline
// measured in the same run on the same data.
#include "CollectionGenerator.h"

#include "archive/ZipExtractionClass.h"
#include "exchange/CsvExport.h"
#include "exchange/CsvImport.h"
#include "exchange/XmlExport.h"
#include "mainwindow/MovieListModel.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/MovieImport.h"
#include "online/MovieAnswer.h"
#include "printing/PrintOutTable.h"
#include "printing/ReportData.h"
#include "printing/ReportRenderer.h"
#include "search/Criteria.h"
#include "store/AtomicFile.h"
#include "store/CollectionFile.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Schema.h"
#include "upgrade/OldCollectionGenerator.h"
#include "upgrade/UpgradeCollection.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

using namespace kestrova;

namespace {

// Process-wide peak resident size from getrusage; on Linux ru_maxrss is in kilobytes, so dividing
// by 1024 gives megabytes, e.g. 204800 gives 200.0 MB. It is the fallback when /proc cannot be
// read and the whole-run figure printed last.
double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The process's peak resident memory since the last reset (VmHWM), so each operation reports its own.
double highWaterMb() {
    // Reads the kernel's status text for this process and looks for the peak resident line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The line reads like "VmHWM:   204800 kB": after the six-character label and
            // trimming, the first space-separated field is the kilobyte count, so 204800 gives
            // 200.0 MB.
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    // When /proc/self/status is missing or has no VmHWM line, the getrusage peak is used instead.
    return peakRssMb();
}

// Writing "5" to /proc/self/clear_refs resets the kernel's peak resident mark to the current size,
// so the next highWaterMb reading covers only what happens after this call. If the file cannot be
// opened, nothing is reset and the peak carries over from earlier operations.
void resetHighWater() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Resident size now. The second field of /proc/self/statm counts resident pages, which are
// multiplied by the page size; e.g. 51200 pages of 4096 bytes give 200.0 MB. Returns 0 when the
// file cannot be opened.
double currentRssMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Takes the vector by value so sorting leaves the caller's samples alone. An odd count gives the
// middle value: {3,1,2} gives 2. An even count gives the mean of the two middle ones: {4,1,3,2}
// gives 2.5. An empty vector gives 0, which is what an operation without a baseline gets.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// One timed operation: setup (untimed) then the work, K times each for ours and the baseline.
struct Operation {
    // Matched against --only and printed at the start of each result line.
    QString name;
    // Runs before every timed call of ours and of the baseline, outside the clock; may be empty.
    std::function<void()> setup;
    std::function<void()> ours;
    // Empty when there is nothing to compare with; the result then prints dashes and JSON nulls.
    std::function<void()> baseline;
};

// Returns milliseconds of the work alone. The setup runs first and outside the timer, and
// nanoseconds are divided by 1e6, so 2,500,000 ns reads as 2.5 ms.
double timeIt(const std::function<void()>& setup, const std::function<void()>& work) {
    if (setup)
        setup();
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// A movie record as the online service answers it: 40 cast members, 15 credits, three genres.
QByteArray downloadRecord() {
    QByteArray x = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Movies><Movie><ID>1234567</ID>"
                   "<Name>Downloaded movie</Name><Year>2001</Year><Runtime>101</Runtime><Tagline>It''s here"
                   "</Tagline><IMDb>tt0123456</IMDb><Credits>";
    // Fifteen credits with distinct NameIDs 100 to 114, so each names a different person; TypeIDs
    // cycle through 1 to 11, so i = 11 gives 1 again.
    for (int i = 0; i < 15; ++i)
        x += "<Credit><NameID>" + QByteArray::number(100 + i) + "</NameID><Name>Crew member " +
             QByteArray::number(i) + "</Name><TypeID>" + QByteArray::number(1 + i % 11) +
             "</TypeID><TypeName>t</TypeName><IMDbID>nm" + QByteArray::number(i) + "</IMDbID></Credit>";
    x += "</Credits><Genres><Genre><ID>1</ID><Name>A</Name></Genre><Genre><ID>7</ID><Name>B</Name></Genre>"
         "<Genre><ID>11</ID><Name>C</Name></Genre></Genres><UPC><UPCItem><Name>0123456789012</Name></UPCItem>"
         "</UPC><Cast>";
    // Forty cast members with IDs 0 to 39 and IMDb ids nm500 to nm539, all distinct.
    for (int i = 0; i < 40; ++i)
        x += "<CastItem><Name>Cast member " + QByteArray::number(i) + "</Name><Role>Role " +
             QByteArray::number(i) + "</Role><ID>" + QByteArray::number(i) + "</ID><IMDb>nm" +
             QByteArray::number(500 + i) + "</IMDb></CastItem>";
    return x + "</Cast></Movie></Movies>";
}

// Removes the target first because QFile::copy does not overwrite an existing file; a failed copy
// becomes a KestrovaError so the run stops with a message.
void copyPlain(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("copy failed: ") + to);
}

// The physical limit: the same SQL on plain SQLite, every column of every row read as text.
class RawSqlite {
public:
    // Read-only connection on the input collection file, used by every read baseline; a failed
    // open throws FileNotFound.
    explicit RawSqlite(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("raw open failed: ") + path);
    }
    RawSqlite(const QString& path, bool writable) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                            writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("raw open failed: ") + path);
        // The same working-copy settings as ours.
        if (writable)
            sqlite3_exec(m_db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF", nullptr, nullptr,
                         nullptr);
    }
    // Cached statements are finalized before the connection closes, since SQLite will not close a
    // connection that still has unfinalized statements.
    ~RawSqlite() {
        for (auto& [sql, st] : m_prepared)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    // Runs SQL text that returns no rows and ignores the return code; used for BEGIN, COMMIT,
    // ATTACH, DELETE and INSERT ... SELECT.
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // A statement prepared once per connection and text, reset for each use: the simplest fast way.
    sqlite3_stmt* prepared(const QByteArray& sql) {
        // operator[] inserts a null pointer for text not seen before, and through the reference
        // prepare stores the new statement straight into the map, so later calls with the same
        // text skip preparation. sqlite3_reset keeps earlier bindings, so callers bind every
        // parameter again.
        sqlite3_stmt*& st = m_prepared[sql];
        if (!st && sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            throw KestrovaError(ErrorNumber::Database, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(st);
        return st;
    }
    // Steps a statement that returns no rows. Anything other than SQLITE_DONE, such as a
    // constraint error on a duplicate key, throws with SQLite's message.
    void step(sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw KestrovaError(ErrorNumber::Database, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    // Prepares, binds, steps to the end and finalizes on every call, so its time includes
    // preparation like a one-off query. The return value is the total bytes of all cells read as
    // text.
    qint64 readAll(const QString& sql, const QVariantList& params) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw KestrovaError(ErrorNumber::Database, QString::fromUtf8(sqlite3_errmsg(m_db)));
        for (int i = 0; i < params.size(); ++i) {
            // QString parameters bind as UTF-8 text that SQLite copies (SQLITE_TRANSIENT, since t
            // dies at the end of the iteration). Every other QVariant is bound as a 64-bit
            // integer.
            if (params[i].typeId() == QMetaType::QString) {
                const QByteArray t = params[i].toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, params[i].toLongLong());
            }
        }
        qint64 bytes = 0;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                // Asking for the text first makes SQLite convert numbers to text, so the byte
                // count that follows is the length of that text; e.g. an integer 1999 counts 4
                // bytes.
                sqlite3_column_text(st, c);
                bytes += sqlite3_column_bytes(st, c);
            }
        }
        sqlite3_finalize(st);
        return bytes;
    }

private:
    // Owned connection, closed in the destructor after the cached statements.
    sqlite3* m_db = nullptr;
    // Statements owned by this connection, keyed by their exact SQL bytes and finalized in the
    // destructor.
    std::map<QByteArray, sqlite3_stmt*> m_prepared;
};

// A zip archive of small deflated files, written the plain way (local headers, data, central
// directory), for the extraction case.
void writeZip(const QString& path, int files) {
    // Truncate makes a second call replace an older archive rather than append to it.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw KestrovaError(ErrorNumber::PathFileAccess, path);
    // Appends the low bytes of v least significant first, as ZIP headers store numbers: v = 0x1234
    // with 2 bytes appends 0x34 then 0x12.
    const auto le = [](QByteArray& b, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    // Central directory entries collect here while local entries stream to the file; they are
    // written after the last entry.
    QByteArray central;
    for (int i = 0; i < files; ++i) {
        // Names spread over ten folders by i % 10 and carry a four-digit number, e.g. i = 7 gives
        // folder7/file0007.txt.
        const QByteArray name =
            QStringLiteral("folder%1/file%2.txt").arg(i % 10).arg(i, 4, 10, QChar(u'0')).toLatin1();
        QByteArray data;
        // Lines are added until the text reaches 300 + (i*37) % 1700 bytes, so sizes vary between
        // about 300 and 2000 bytes: i = 0 aims at 300, i = 50 at 450.
        for (int k = 0; data.size() < 300 + (i * 37) % 1700; ++k)
            data += "Line " + QByteArray::number(k) + " of file " + QByteArray::number(i) + ", some words.\n";
        z_stream z{};
        // Negative window bits produce raw deflate with no zlib header or trailer, which is the
        // form ZIP method 8 stores.
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the most the output can need, so one Z_FINISH call compresses
        // everything; truncate then cuts the buffer to total_out.
        QByteArray packed(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(data.data());
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = uInt(packed.size());
        deflate(&z, Z_FINISH);
        packed.truncate(qsizetype(z.total_out));
        deflateEnd(&z);
        // CRC-32 of the uncompressed data, recorded in both the local and the central header.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // The offset is taken before the local header is written, because the central directory
        // entry points to the header's start.
        const quint32 offset = quint32(out.pos());
        QByteArray local;
        // Local file header signature, then version needed 20, flags 0, method 8 (deflate) and the
        // two time and date fields.
        le(local, 0x04034b50, 4);
        for (quint32 v : {20u, 0u, 8u, 0u, 0x21u})
            le(local, v, 2);
        le(local, crc, 4);
        le(local, quint32(packed.size()), 4);
        le(local, quint32(data.size()), 4);
        le(local, quint32(name.size()), 2);
        // Extra field length 0, so the name and then the compressed bytes follow directly.
        le(local, 0, 2);
        out.write(local + name + packed);
        // Central directory entry signature, then version made by, version needed, flags, method
        // and the time and date fields repeated from the local header.
        le(central, 0x02014b50, 4);
        for (quint32 v : {0x031Eu, 20u, 0u, 8u, 0u, 0x21u})
            le(central, v, 2);
        le(central, crc, 4);
        le(central, quint32(packed.size()), 4);
        le(central, quint32(data.size()), 4);
        le(central, quint32(name.size()), 2);
        // Extra length, comment length, disk number and internal attributes, all zero.
        for (int k = 0; k < 4; ++k)
            le(central, 0, 2);
        // External attributes with Unix mode 0100644 (a regular file, permissions 644) in the high
        // 16 bits.
        le(central, 0100644u << 16, 4);
        le(central, offset, 4);
        central += name;
    }
    // The central directory starts where the last local entry ended; the end record points there.
    const quint32 start = quint32(out.pos());
    QByteArray end;
    le(end, 0x06054b50, 4);
    // End-of-central-directory signature, disk numbers 0 and 0, then the entries on this disk and
    // in total as two-byte fields; 1,000 fits.
    for (quint32 v : {0u, 0u, quint32(files), quint32(files)})
        le(end, v, 2);
    // Central directory size and start offset, then a comment length of 0.
    le(end, quint32(central.size()), 4);
    le(end, start, 4);
    le(end, 0, 2);
    out.write(central + end);
}

// One row of output: medians in milliseconds, the peak resident megabytes after the operation, and
// extra keys merged into the JSON row.
struct Result {
    QString name;
    double ours = 0, baseline = 0, peakMb = 0;
    // Distinguishes a missing baseline from one whose median is 0, so the output can print dashes
    // and nulls.
    bool hasBaseline = false;
    QJsonObject extra;
};

// Runs the operations (all, or the one named) on one collection file and prints a line per operation.
// Every operation's setup brings what it needs itself, so each one also runs alone.
std::vector<Result> measure(const QString& file, const QString& only, int repeat) {
    // Everything the operations write goes under this directory, which is removed when measure
    // returns.
    QTemporaryDir scratch;
    // Home and config point into the scratch directory before the collection object is used, so
    // code that reads these variables finds empty places there.
    qputenv("KESTROVA_HOME", scratch.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString copyTarget = scratch.filePath(QStringLiteral("copy.ksv"));

    UnattendedQuestions questions;
    CollectionFile collection;
    // The instance lock is taken once, before anything opens; failing to get it stops the run.
    if (!collection.acquireInstanceLock(questions))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("the program folder is in use"));
    // Ours for open, and the reopen used by ensureOpen. It opens the file and runs one COUNT on
    // Filmer, so the timing includes a first real query; a file that does not open throws
    // NotACollection.
    const auto openIt = [&] {
        if (!collection.openFile(file, questions).opened())
            throw KestrovaError(ErrorNumber::NotACollection, file + QStringLiteral(" did not open"));
        collection.db().scalar(QStringLiteral("SELECT COUNT(*) AS thecount FROM Filmer"));
    };

    // One read-only raw connection serves all read baselines, on the input file itself rather than
    // on the collection's working copy.
    RawSqlite raw(file);
    const auto ensureOpen = [&] {
        // Reopens only when no connection exists or gblnDatabaseChanged is set, so read operations
        // do not pay for an open on every call.
        if (!collection.isConnected() || collection.gblnDatabaseChanged)
            openIt();
    };

    std::vector<Operation> ops;
    // Ours: the lifecycle's open (copy, connect, version gate, backup, count). Baseline: a plain copy.
    ops.push_back({QStringLiteral("open"), {}, openIt, [&] { copyPlain(file, copyTarget); }});
    // Ours: Save (temporary file, fsync, rename). Baseline: a plain copy of the working copy, no fsync.
    ops.push_back({QStringLiteral("save_collection"),
                   [&] {
                       // The first setup saves as saved.ksv in the scratch directory. After that
                       // gstrDatabaseName matches and later setups skip the save, so the timed
                       // Save always writes to the scratch copy and never over the input file.
                       if (!collection.isConnected())
                           openIt();
                       if (collection.gstrDatabaseName != u"saved.ksv")
                           collection.saveAs(scratch.path(), QStringLiteral("saved.ksv"), questions);
                   },
                   [&] { collection.save(questions); },
                   [&] { copyPlain(collection.runFile(), copyTarget); }});

    // Ours: the quick search of a title part through the model, rows into a result. Baseline: the same
    // LIKE query on raw SQLite, every cell read as text.
    SökVärden quick;
    // The same title part serves the model search and the raw LIKE, where it is wrapped in % to
    // match anywhere; list_after_search reuses it.
    quick.FilmNamn = QStringLiteral("man");
    ops.push_back({QStringLiteral("fast_search"), ensureOpen,
                   [&] { Filmer(collection.db()).SökFilmer(quick, 0); },
                   [&] {
                       raw.readAll(Filmer::FilmListSQL() + QStringLiteral(" WHERE MovFilmNamn LIKE ?"),
                                   {QStringLiteral("%man%")});
                   }});

    Criterias four;
    // Four criteria on title, grade, original and genre, each with its caption, operator and
    // value.
    four.Add(SearchFieldId::Title, QStringLiteral("Movie title"), QStringLiteral("CONTAINS STRING"),
             QStringLiteral("e"));
    four.Add(SearchFieldId::Grade, QStringLiteral("Grade"), QStringLiteral("="), QStringLiteral("3"));
    four.Add(SearchFieldId::Original, QStringLiteral("Original"), QStringLiteral("="),
             QStringLiteral("FALSE"));
    four.Add(SearchFieldId::Genre, QStringLiteral("Genre"), QStringLiteral("="), QStringLiteral("Drama"));
    // Ours: four criteria composed and run through the model. Baseline: the composed SQL on raw SQLite.
    ops.push_back({QStringLiteral("advanced_search"), ensureOpen,
                   [&] {
                       // Composing happens inside the timed part on both sides, so the difference
                       // between them is the work done on the rows.
                       const ComposedQuery q = AdvancedSearch::compose(four);
                       Filmer(collection.db()).HämtaFilmerAvanceradSök(q.sql, q.params);
                   },
                   [&] {
                       const ComposedQuery q = AdvancedSearch::compose(four);
                       raw.readAll(q.sql, q.params);
                   }});

    // One new movie with 20 cast rows and 10 credits; returns its list row.
    const auto newMovie = [&] {
        // A fresh Film on each call. The next free number is fetched first and also used as its
        // band number, e.g. 4201 gives band "4201".
        Film f(collection.db());
        f.setNy(true);
        f.setFilmNr(f.CalculateNextAvailableMovieNr());
        f.setBandNr(QString::number(f.FilmNr()));
        f.setFilmNamn(QStringLiteral("Benchmark's movie"));
        f.setOriginalTitel(QStringLiteral("Benchmark's movie"));
        // A 600-character comment makes the row wider than a bare title.
        f.setKommentar(QString(600, u'c'));
        Actors cast(collection.db());
        // Actor ids 1 to 20 with roles "Role 1" to "Role 20".
        for (int i = 1; i <= 20; ++i)
            cast.Add(i, QString(), QStringLiteral("Role %1").arg(i));
        Credits credits(collection.db());
        // Credit ids run consecutively from the first free one; types cycle from 1 (i = 0 to 9
        // gives 1 to 10) and people are 1 to 10.
        const qint32 first = credits.GetAvailableID();
        for (int i = 0; i < 10; ++i)
            credits.Add(first + i, f.FilmNr(), 1 + i % 11, 1 + i, QString(), QString(), QString());
        FilmChildren children;
        // The children are passed by pointer; cast and credits live to the end of the lambda, past
        // Save.
        children.cast = &cast;
        children.credits = &credits;
        // A false result from Save throws and ends the run rather than timing a save that did
        // nothing.
        if (!f.Save(children))
            throw KestrovaError(ErrorNumber::Database, QStringLiteral("save_movie did not save"));
        // The list row returned here is what save_movie_listed adds to the shown list.
        return ListValues::fromFilm(f, QString(), QString(), QString(), QString(), QString());
    };
    // The write baselines use their own copy of the input, so raw inserts change neither the input
    // nor the file the read baselines use.
    const QString rawCopy = scratch.filePath(QStringLiteral("raw.ksv"));
    copyPlain(file, rawCopy);
    RawSqlite rawWrite(rawCopy, true);
    QStringList movieColumns;
    QStringList marks;
    // The insert names every Filmer column of the current schema with one placeholder each, so the
    // raw row has every column ours has.
    for (const SchemaColumn& c : Schema::current().table(QStringLiteral("Filmer"))->columns) {
        movieColumns << c.name;
        marks << QStringLiteral("?");
    }
    const QByteArray movieInsert = QStringLiteral("INSERT INTO Filmer (%1) VALUES (%2)")
                                       .arg(movieColumns.join(u','), marks.join(u','))
                                       .toUtf8();
    // A 250-character comment bound into MovKommentar1 of each raw movie.
    const QByteArray comment(250, 'c');
    // Raw movie numbers start above 10,000,000 and grow by one per call, so the first is 10000001
    // and repeats never reuse a number.
    qint32 rawNext = 10000000;
    const auto rawMovie = [&] {
        const qint32 nr = ++rawNext;
        // Each raw movie is one transaction: the movie, its 20 roles and its 10 credits commit
        // together.
        rawWrite.exec("BEGIN");
        sqlite3_stmt* movie = rawWrite.prepared(movieInsert);
        for (int c = 0; c < movieColumns.size(); ++c) {
            // Every parameter is bound on each call because reset keeps old bindings. The number
            // goes to MovFilmNr, the title to the second column, the comment to MovKommentar1 and
            // an empty string everywhere else; SQLITE_STATIC works because the literals and
            // comment outlive the step.
            if (movieColumns[c] == u"MovFilmNr")
                sqlite3_bind_int(movie, c + 1, nr);
            else
                sqlite3_bind_text(movie, c + 1,
                                  c == 1                                ? "Benchmark's movie"
                                  : movieColumns[c] == u"MovKommentar1" ? comment.constData()
                                                                        : "",
                                  -1, SQLITE_STATIC);
        }
        rawWrite.step(movie);
        sqlite3_stmt* role = rawWrite.prepared(
            "INSERT INTO SkadespelareRad (AcrActID, AcrMovFilmNr, AcrRoleText) VALUES (?,?,?)");
        for (int i = 1; i <= 20; ++i) {
            const QByteArray text = "Role " + QByteArray::number(i);
            // Reset before each row because the previous step left the statement done; the role
            // text is bound transient because text is gone after the iteration.
            sqlite3_reset(role);
            sqlite3_bind_int(role, 1, i);
            sqlite3_bind_int(role, 2, nr);
            sqlite3_bind_text(role, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            rawWrite.step(role);
        }
        sqlite3_stmt* credit = rawWrite.prepared("INSERT INTO Credits (creID, creMovFilmNr, creCretID, "
                                                 "creCrepID, creComment) VALUES (?,?,?,?,'')");
        for (int i = 0; i < 10; ++i) {
            sqlite3_reset(credit);
            // Credit ids are nr * 16 + i with i below 16, so the ten ids of one movie never meet
            // another movie's: nr 10000001 gives 160000016 to 160000025.
            sqlite3_bind_int64(credit, 1, qint64(nr) * 16 + i);
            sqlite3_bind_int(credit, 2, nr);
            sqlite3_bind_int(credit, 3, 1 + i % 11);
            sqlite3_bind_int(credit, 4, 1 + i);
            rawWrite.step(credit);
        }
        // The commit ends the transaction opened for this movie, so a failure throws before it and
        // leaves the transaction open.
        rawWrite.exec("COMMIT");
    };
    // Ours: Film::Save of a new movie with 20 cast rows and 10 credits (next number, savepoints, the
    // rows). Baseline: the same rows inserted raw in one transaction, statements prepared once.
    ops.push_back({QStringLiteral("save_movie"),
                   [&] {
                       // Only opens when not connected; save_movie does not reopen after earlier
                       // changes.
                       if (!collection.isConnected())
                           openIt();
                   },
                   newMovie, rawMovie});

    // Ours: the list query, the list's model filled, sorted by title and its first screen of cells
    // read. Baseline: the list SQL stepped raw, every column as text (no sort, no model).
    std::unique_ptr<MovieListModel> shown;
    ops.push_back({QStringLiteral("list"),
                   [&] {
                       ensureOpen();
                       // Dropping the model in setup makes the timed part build the list from
                       // nothing, and makes ensureShown build it again for later operations.
                       shown.reset();
                   },
                   [&] {
                       shown = std::make_unique<MovieListModel>();
                       shown->setResult(Filmer(collection.db()).HämtaFilmer());
                       shown->sort(ListColumn::MovieTitle);
                       // Only the first screen is read: up to 40 rows (fewer in a small
                       // collection), every column as display text.
                       for (int r = 0; r < std::min(40, shown->rowCount()); ++r)
                           for (int c = 0; c < shown->columnCount(); ++c)
                               shown->data(shown->index(r, c), Qt::DisplayRole);
                   },
                   [&] { raw.readAll(Filmer::FilmListSQL(), {}); }});

    // The whole list shown and sorted by title, as the window holds it.
    const auto ensureShown = [&] {
        ensureOpen();
        // The list is built once and then reused, so each operation using ensureShown adds to a
        // list that has grown with every earlier add.
        if (shown)
            return;
        shown = std::make_unique<MovieListModel>();
        shown->setResult(Filmer(collection.db()).HämtaFilmer());
        shown->sort(ListColumn::MovieTitle);
    };
    // Ours: a new movie saved (as save_movie) and put into the shown, title-sorted list of every
    // movie. Baseline: the raw rows of save_movie. The list is what grows with the collection.
    ops.push_back(
        {QStringLiteral("save_movie_listed"), ensureShown, [&] { shown->addRow(newMovie()); }, rawMovie});

    // Ours: a movie record of the online service (40 cast members, 15 credits) read and checked whole,
    // written with its people and actors found or created (MovieImport) and put into the shown list;
    // the request itself is not included. Baseline: the raw rows of save_movie.
    const QByteArray record = downloadRecord();
    ops.push_back({QStringLiteral("download_movie"), ensureShown,
                   [&] {
                       // The parse and its check are timed; a record that fails its check throws
                       // instead of being written.
                       const MovieAnswer::Record r = MovieAnswer::parseRecord(record);
                       if (!r.ok)
                           throw KestrovaError(ErrorNumber::Database, r.error);
                       Film f(collection.db());
                       // MovieImport fills f, which then provides the row added to the list.
                       MovieImport::write(collection.db(), r.movie, {}, f);
                       shown->addRow(
                           ListValues::fromFilm(f, QString(), QString(), QString(), QString(), QString()));
                   },
                   rawMovie});

    // Ours: a quick search shown in the list, then "Show all" again, as the window does it (the old
    // rows let go first, the new result moved in, sorted). Baseline: the two queries stepped raw.
    // Reports the resident memory with the whole list shown before and after.
    double rssBefore = 0, rssAfter = 0;
    ops.push_back({QStringLiteral("list_after_search"),
                   [&] {
                       ensureShown();
                       // Resident size with the whole list shown, taken outside the timer.
                       rssBefore = currentRssMb();
                   },
                   [&] {
                       // Each query is preceded by an empty result, and each new result is sorted
                       // by title as in list.
                       shown->setResult(QueryResult());
                       shown->setResult(Filmer(collection.db()).SökFilmer(quick, 0));
                       shown->sort(ListColumn::MovieTitle);
                       shown->setResult(QueryResult());
                       shown->setResult(Filmer(collection.db()).HämtaFilmer());
                       shown->sort(ListColumn::MovieTitle);
                       // Read inside the timed part; the last repetition's value is the one
                       // reported.
                       rssAfter = currentRssMb();
                   },
                   [&] {
                       // The baseline steps the same two queries raw, search first and then the
                       // whole list.
                       raw.readAll(Filmer::FilmListSQL() + QStringLiteral(" WHERE MovFilmNamn LIKE ?"),
                                   {QStringLiteral("%man%")});
                       raw.readAll(Filmer::FilmListSQL(), {});
                   }});

    // The program from process start to its window with the auto-opened collection's list drawn.
    const QString mainProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/main");
    ops.push_back({QStringLiteral("startup"),
                   {},
                   [&] {
                       // A fresh temporary home and config for each launch, removed when the
                       // lambda ends, so every start sees the same settings.
                       QTemporaryDir home;
                       QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                       env.insert(QStringLiteral("KESTROVA_HOME"), home.filePath(QStringLiteral("home")));
                       env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
                       // KESTROVA_EXIT_WHEN_SHOWN is set for the child so the launch ends by
                       // itself, and the offscreen platform lets it run without a display.
                       env.insert(QStringLiteral("KESTROVA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
                       env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                       QDir().mkpath(home.filePath(QStringLiteral("config/Kestrova")));
                       QFile conf(home.filePath(QStringLiteral("config/Kestrova/Kestrova.conf")));
                       if (!conf.open(QIODevice::WriteOnly))
                           throw KestrovaError(ErrorNumber::PathFileAccess, conf.fileName());
                       // The settings turn on the auto-started collection, turn off startup tips
                       // and name the input as Recent1 by absolute path, so the child's working
                       // directory does not matter.
                       conf.write("[Settings]\nAutoStartProjekt=1\nShowTipsAtStartup=0\nRecent1=" +
                                  QFileInfo(file).absoluteFilePath().toUtf8() + "\n");
                       conf.close();
                       QProcess p;
                       p.setProcessEnvironment(env);
                       p.start(mainProgram, {});
                       // Waits at most 120,000 ms (two minutes); a timeout or a non-zero exit code
                       // throws. There is no baseline, so the result shows dashes.
                       if (!p.waitForFinished(120000) || p.exitCode() != 0)
                           throw KestrovaError(ErrorNumber::Database,
                                               QStringLiteral("main did not start and end"));
                   },
                   {}});

    // Ours: convertFile of a generated 10,000-movie "v2.5.1" file (read, template copy, every table
    // converted, synced rename). Baseline: the tables both formats share copied raw with INSERT ...
    // SELECT into a fresh template copy, one transaction, no decoding, no credits from texts, no sync.
    const QString oldFile = scratch.filePath(QStringLiteral("old251.ksv"));
    const QString converted = scratch.filePath(QStringLiteral("converted.ksv"));
    // The old-format file is generated once and kept for later repeats; converted is removed so
    // each conversion writes a new file.
    const auto makeOld = [&] {
        if (!QFile::exists(oldFile))
            writeOldCollection(oldFile, {QStringLiteral("v2.5.1"), false, 10000});
        QFile::remove(converted);
    };
    const auto rawConvert = [&] {
        // The target starts as an unsynced copy of the template file.
        AtomicFile::copy(Paths::templateFile(), converted, AtomicFile::Durability::Unsynced);
        RawSqlite target(converted, true);
        // The old file is attached as schema old, so INSERT ... SELECT reads it over the same
        // connection.
        target.exec(QStringLiteral("ATTACH DATABASE '%1' AS old").arg(oldFile).toUtf8().constData());
        target.exec("BEGIN");
        // A separate read-only, non-exclusive Database lists which tables and columns the old file
        // has.
        Database probe;
        Database::Options o;
        o.readOnly = true;
        o.exclusive = false;
        probe.open(oldFile, o);
        // For each table of the current schema that also exists in the old file, only the columns
        // both have are copied (compared case-insensitively, named as in the new schema); tables
        // missing from the old file are skipped.
        for (const SchemaTable& t : Schema::current().tables) {
            if (!probe.tableExists(t.name))
                continue;
            const QStringList oldColumns = probe.columns(t.name);
            QStringList common;
            for (const SchemaColumn& c : t.columns) {
                if (oldColumns.contains(c.name, Qt::CaseInsensitive))
                    common << c.name;
            }
            // Template rows are deleted first so the copied rows do not meet rows already there.
            target.exec(QStringLiteral("DELETE FROM main.%1").arg(t.name).toUtf8().constData());
            target.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM old.%1")
                            .arg(t.name, common.join(u','))
                            .toUtf8()
                            .constData());
        }
        target.exec("COMMIT");
    };
    ops.push_back({QStringLiteral("convert"), makeOld, [&] { convertFile(oldFile, converted); }, rawConvert});

    // Ours: the exports to a file. Baseline: the same queries stepped raw (every cell as text) and the
    // same number of bytes written in 64 KiB blocks; no formatting, no escaping.
    const QString exportFile = scratch.filePath(QStringLiteral("export.out"));
    // Writes n bytes in 64 KiB blocks, the last one shortened: n = 150,000 gives 65,536 + 65,536 +
    // 18,928. Each repetition runs ours before the baseline, so n is the size of the file ours
    // just wrote.
    const auto writeBytes = [&](qint64 n) {
        QFile out(scratch.filePath(QStringLiteral("baseline.out")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw KestrovaError(ErrorNumber::PathFileAccess, out.fileName());
        const QByteArray block(1 << 16, 'x');
        for (qint64 done = 0; done < n; done += block.size())
            out.write(block.constData(), std::min<qint64>(block.size(), n - done));
    };
    // Both exports write exportFile, so each baseline takes its byte count from its own
    // operation's output.
    ops.push_back({QStringLiteral("csv_export"), ensureOpen,
                   [&] { CsvExport::write(collection.db(), exportFile); },
                   [&] {
                       raw.readAll(CsvExport::SQL(), {});
                       writeBytes(QFileInfo(exportFile).size());
                   }});
    ops.push_back({QStringLiteral("xml_export"), ensureOpen,
                   [&] { XmlExport::write(collection.db(), exportFile); },
                   [&] {
                       raw.readAll(XmlExport::SQL(), {});
                       // The XML baseline also steps each child query, reading every row of each.
                       for (const QString& sql : XmlExport::childSQL())
                           raw.readAll(sql, {});
                       writeBytes(QFileInfo(exportFile).size());
                   }});

    // Ours: the print wizard's report with the predefined five columns: the rows read, written into
    // the scratch table, read back sorted, then the first page drawn (print_first_page) or the whole
    // PDF written (print_pdf). Baselines: the print query stepped raw; the same texts drawn with
    // QPainter into a PDF at fixed places, the same rows a page, with no layout, measuring or cutting.
    const std::array<QString, 6> customCaptions = {QStringLiteral("Custom 1"), QStringLiteral("Custom 2"),
                                                   QStringLiteral("Custom 3"), QStringLiteral("Custom 4"),
                                                   QStringLiteral("Custom 5"), QStringLiteral("Custom 6")};
    // Both print operations of ours write this file; the baseline writes its own PDF beside it.
    const QString printFile = scratch.filePath(QStringLiteral("report.pdf"));
    // Holds the built report between operations; print_pdf reuses it.
    std::optional<Report> report;
    const auto prepareReport = [&] {
        ReportDesign d = ReportDesign::predefined();
        d.caption = QStringLiteral("All movies");
        // The report's scratch table lives in print.dat under the scratch directory.
        PrintOutTable table(scratch.filePath(QStringLiteral("print.dat")));
        // Rows for all movies with the design and the six custom captions, built with an English
        // locale.
        report = ReportData::build(
            table, ReportData::collectionRows(collection.db(), PrintWhat::AllMovies, d, customCaptions), d,
            customCaptions, QLocale(QLocale::English));
    };
    ops.push_back({QStringLiteral("print_first_page"), ensureOpen,
                   [&] {
                       // Building the report is inside the timing here, and only page 1 to 1 is
                       // drawn.
                       prepareReport();
                       QPdfWriter writer(printFile);
                       ReportRenderer::setUpPage(writer);
                       ReportRenderer(*report).print(writer, 1, 1);
                   },
                   [&] { raw.readAll(Filmer::PrintSQL(), {}); }});
    ops.push_back({QStringLiteral("print_pdf"),
                   [&] {
                       ensureOpen();
                       // The report is built only when missing, usually left by print_first_page,
                       // so print_pdf times the PDF writing alone.
                       if (!report)
                           prepareReport();
                   },
                   [&] { ReportRenderer(*report).writePdf(printFile); },
                   [&] {
                       QPdfWriter writer(scratch.filePath(QStringLiteral("baseline.pdf")));
                       ReportRenderer::setUpPage(writer);
                       QPainter p(&writer);
                       p.setFont(QFont(QStringLiteral("Sans Serif"), 9));
                       // The renderer counts the pages and the rows are split evenly, rounding up,
                       // with at least 1: 1,000 rows on 23 pages give 44 a page.
                       const size_t pages = size_t(ReportRenderer(*report).pageCount(writer));
                       const size_t rowsPerPage =
                           std::max<size_t>(1, (report->rows.size() + pages - 1) / pages);
                       // The page height is cut into rowsPerPage + 2 lines; rows start one line
                       // down, leaving a line above and spare space below.
                       const int line = writer.height() / int(rowsPerPage + 2);
                       for (size_t r = 0; r < report->rows.size(); ++r) {
                           // A new page starts every rowsPerPage rows, and y restarts at the first
                           // line.
                           if (r > 0 && r % rowsPerPage == 0)
                               writer.newPage();
                           const int y = int(r % rowsPerPage + 1) * line;
                           // Each cell is drawn at half its column's left position, with no
                           // clipping or measuring.
                           for (size_t c = 0; c < report->columns.size(); ++c)
                               p.drawText(report->columns[c].left / 2, y, report->rows[r][c]);
                       }
                   }});

    // Ours: 50,000 CSV lines analysed and imported into a new collection (movies, media, director
    // texts, writers as credits with their people). Baseline: the lines read as bytes, split at the
    // separator, a movie row and a credit row each inserted raw in one transaction with statements
    // prepared once; no people looked up, no analysis.
    const QString csvFile = scratch.filePath(QStringLiteral("import.csv"));
    // Ours and the baseline import into the same target path, which prepareImport recreates before
    // every run.
    const QString importTarget = scratch.filePath(QStringLiteral("import.ksv"));
    // Ours' database stays open after the timed import and is closed in the next setup.
    std::unique_ptr<Database> importDb;
    const auto prepareImport = [&] {
        // Written once: 50,000 lines like "Movie 1 of the import;7000000000001;Director
        // 1;1951;VHS;Writer 1", with 997 directors, 70 years, three media in turn and 501 writers.
        if (!QFile::exists(csvFile)) {
            QFile csv(csvFile);
            if (!csv.open(QIODevice::WriteOnly))
                throw KestrovaError(ErrorNumber::PathFileAccess, csvFile);
            const QStringList media = {QStringLiteral("DVD"), QStringLiteral("VHS"),
                                       QStringLiteral("Blu-ray")};
            for (int i = 1; i <= 50000; ++i)
                csv.write(QStringLiteral("Movie %1 of the import;%2;Director %3;%4;%5;Writer %6\r\n")
                              .arg(i)
                              .arg(7000000000000LL + i)
                              .arg(i % 997)
                              .arg(1950 + i % 70)
                              .arg(media[i % 3])
                              .arg(i % 501)
                              .toLatin1());
        }
        // The previous import's connection is closed before its file is removed and replaced by a
        // fresh template copy.
        importDb.reset();
        QFile::remove(importTarget);
        AtomicFile::copy(Paths::templateFile(), importTarget, AtomicFile::Durability::Unsynced);
    };
    ops.push_back(
        {QStringLiteral("csv_import"), prepareImport,
         [&] {
             // The timing includes the open with the scratch option and the analysis of the file.
             importDb = std::make_unique<Database>();
             Database::Options o;
             o.scratch = true;
             importDb->open(importTarget, o);
             CsvImport imp(*importDb);
             imp.setFileName(csvFile);
             imp.setSeparator(QStringLiteral(";"));
             imp.applyShape(CsvImport::analyzeFile(csvFile, QStringLiteral(";")));
             // Columns here are numbered from 1: title, UPC, director, year, media, writer.
             imp.setColumn(CsvTarget::FilmNamn, 1);
             imp.setColumn(CsvTarget::UPC, 2);
             imp.setColumn(CsvTarget::Regissör, 3);
             imp.setColumn(CsvTarget::ProduktionsÅr, 4);
             imp.setColumn(CsvTarget::Media, 5);
             imp.setColumn(CsvTarget::Writer, 6);
             imp.run();
         },
         [&] {
             // The baseline opens the same fresh template copy that ours would have used.
             RawSqlite target(importTarget, true);
             QFile csv(csvFile);
             if (!csv.open(QIODevice::ReadOnly))
                 throw KestrovaError(ErrorNumber::FileNotFound, csvFile);
             // The whole file is read into memory once; texts are bound into it with
             // SQLITE_STATIC, and all lives until the commit.
             const QByteArray all = csv.readAll();
             target.exec("BEGIN");
             sqlite3_stmt* movie =
                 target.prepared("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovUPC, "
                                 "MovRegissor, MovProdAr, MovMedID, MovCret10) VALUES (?,?,?,?,?,?,?)");
             sqlite3_stmt* credit =
                 target.prepared("INSERT INTO Credits (creID, creMovFilmNr, creCretID, creCrepID, "
                                 "creComment) VALUES (?,?,10,?,'')");
             qint32 nr = 0;
             qsizetype at = 0;
             while (at < all.size()) {
                 // Lines end at \n, and a final line without one is also taken. A trailing \r is
                 // cut and empty lines are skipped, so nr counts non-empty lines only.
                 qsizetype end = all.indexOf('\n', at);
                 if (end < 0)
                     end = all.size();
                 QByteArrayView line(all.constData() + at, end - at);
                 at = end + 1;
                 if (line.endsWith('\r'))
                     line.chop(1);
                 if (line.isEmpty())
                     continue;
                 ++nr;
                 sqlite3_reset(movie);
                 sqlite3_bind_int(movie, 1, nr);
                 int field = 0;
                 // Reads up to six ;-separated fields; from <= size lets an empty last field
                 // through. Fields 0 to 3 go to parameters 2 to 5, field 4 (the media text) is not
                 // bound, and field 5 goes to parameter 7: in the sample line, "Writer 1" lands in
                 // MovCret10.
                 for (qsizetype from = 0; from <= line.size() && field < 6; ++field) {
                     qsizetype to = line.indexOf(';', from);
                     if (to < 0)
                         to = line.size();
                     const int column = field < 4 ? field + 2 : (field == 5 ? 7 : 0);
                     if (column)
                         sqlite3_bind_text(movie, column, line.data() + from, int(to - from), SQLITE_STATIC);
                     from = to + 1;
                 }
                 // The media id is nr % 3 instead of a lookup, and the credit uses type 10, id nr
                 // and person nr % 501 without creating people.
                 sqlite3_bind_int(movie, 6, nr % 3);
                 target.step(movie);
                 sqlite3_reset(credit);
                 sqlite3_bind_int(credit, 1, nr);
                 sqlite3_bind_int(credit, 2, nr);
                 sqlite3_bind_int(credit, 3, nr % 501);
                 target.step(credit);
             }
             target.exec("COMMIT");
         }});

    // Ours: a zip archive of 1,000 small deflated files in ten folders extracted with
    // ZipExtractionClass (checks, temporary files, renames, one sync at the end). Baseline: Info-ZIP
    // unzip of the same archive as its own process, when installed (it does not sync).
    const QString zipFile = scratch.filePath(QStringLiteral("archive.zip"));
    // Empty when unzip is not on the PATH; the baseline is then empty and the operation shows no
    // ratio.
    const QString unzipProgram = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // The archive is written once. Both output folders are removed before every run, so each
    // extraction writes all 1,000 files anew.
    const auto freshFolders = [&] {
        if (!QFile::exists(zipFile))
            writeZip(zipFile, 1000);
        QDir(scratch.filePath(QStringLiteral("zip-ours"))).removeRecursively();
        QDir(scratch.filePath(QStringLiteral("zip-unzip"))).removeRecursively();
    };
    ops.push_back({QStringLiteral("archive_extract"), freshFolders,
                   [&] {
                       ZipExtractionClass zip;
                       // A failed open or extract throws; the two true flags are passed as they
                       // stand.
                       if (!zip.OpenZip(zipFile) || !zip.Extract(scratch.filePath(QStringLiteral("zip-ours")), true, true))
                           throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("archive_extract failed"));
                   },
                   unzipProgram.isEmpty() ? std::function<void()>() : [&] {
                       QProcess p;
                       // -q runs quietly, -o overwrites without asking and -d names the
                       // destination folder.
                       p.start(unzipProgram, {QStringLiteral("-q"), QStringLiteral("-o"), zipFile, QStringLiteral("-d"),
                                              scratch.filePath(QStringLiteral("zip-unzip"))});
                       // A timeout of two minutes or a non-zero exit code throws.
                       if (!p.waitForFinished(120000) || p.exitCode() != 0)
                           throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("unzip failed"));
                   }});

    // Ours: the import wizard's analysis of a CSV file that is one 40 MB line. Baseline: the same
    // file read in 1 MiB blocks, its line breaks found and its separators counted.
    const QString longLine = scratch.filePath(QStringLiteral("longline.csv"));
    ops.push_back(
        {QStringLiteral("csv_long_line"),
         [&] {
             // Generated once: "value N;" texts are built to at least 1 MiB, cut to exactly 1 MiB
             // and written 40 times, then "last" and the only line break, so the file is one line
             // of 40 MiB plus six bytes.
             if (QFile::exists(longLine))
                 return;
             QFile out(longLine);
             if (!out.open(QIODevice::WriteOnly))
                 throw KestrovaError(ErrorNumber::PathFileAccess, longLine);
             QByteArray block;
             for (int i = 0; block.size() < (1 << 20); ++i)
                 block += "value " + QByteArray::number(i) + ";";
             for (int i = 0; i < 40; ++i)
                 out.write(block.left(1 << 20));
             out.write("last\r\n");
         },
         [&] { CsvImport::analyzeFile(longLine, QStringLiteral(";")); },
         [&] {
             QFile in(longLine);
             if (!in.open(QIODevice::ReadOnly))
                 throw KestrovaError(ErrorNumber::FileNotFound, longLine);
             QByteArray block(1 << 20, Qt::Uninitialized);
             qint64 separators = 0, breaks = 0;
             // Reads 1 MiB at a time until read returns 0 or less; memchr counts line breaks in
             // the bytes read and count finds the separators.
             for (qint64 n; (n = in.read(block.data(), block.size())) > 0;) {
                 for (const char* p = block.constData();
                      (p = static_cast<const char*>(std::memchr(p, '\n', size_t(block.constData() + n - p))));
                      ++p)
                     ++breaks;
                 separators += QByteArrayView(block.constData(), n).count(';');
             }
             // Confirms the file's shape: some separators and exactly one line break, or the
             // operation throws.
             if (separators == 0 || breaks != 1)
                 throw KestrovaError(ErrorNumber::Database, QStringLiteral("csv_long_line: unexpected file"));
         }});

    // An unknown --only name fails before any operation runs; an empty name selects all.
    bool known = only.isEmpty();
    for (const Operation& op : ops)
        known = known || op.name == only;
    if (!known)
        throw KestrovaError(ErrorNumber::Database, QStringLiteral("no operation named ") + only);

    std::vector<Result> results;
    for (const Operation& op : ops) {
        if (!only.isEmpty() && op.name != only)
            continue;
        // The peak of this operation alone: the high-water mark is reset before it, and what was
        // resident already (a list shown earlier) is told apart.
        resetHighWater();
        // Resident size just before the first repetition, so this operation's growth can be told
        // from memory already held.
        const double residentBefore = currentRssMb();
        std::vector<double> ours, base;
        // Each repetition runs setup then ours, then setup then the baseline, so both start from
        // the same setup and ours always goes first.
        for (int k = 0; k < repeat; ++k) {
            ours.push_back(timeIt(op.setup, op.ours));
            if (op.baseline)
                base.push_back(timeIt(op.setup, op.baseline));
        }
        Result r;
        r.name = op.name;
        // Medians over the repetitions; with no baseline the empty vector gives 0.
        r.ours = median(ours);
        r.baseline = median(base);
        r.hasBaseline = bool(op.baseline);
        // Read after all repetitions, so the peak covers both ours and the baseline.
        r.peakMb = highWaterMb();
        // Growth is the peak above the size before, clipped at 0: a peak of 260 MB after 200 MB
        // resident gives 60.
        r.extra.insert(QStringLiteral("peak_growth_mb"), std::max(0.0, r.peakMb - residentBefore));
        if (op.name == u"list_after_search") {
            r.extra.insert(QStringLiteral("rss_before_mb"), rssBefore);
            r.extra.insert(QStringLiteral("rss_after_mb"), rssAfter);
        }
        // The line reads name, ours ms, baseline ms and their ratio: 12.00 and 4.00 print "12.00
        // 4.00 3.00"; a zero baseline prints ratio 0.00.
        if (r.hasBaseline)
            std::printf("%s: %.2f %.2f %.2f\n", qPrintable(r.name), r.ours, r.baseline,
                        r.baseline > 0 ? r.ours / r.baseline : 0);
        else
            std::printf("%s: %.2f - -\n", qPrintable(r.name), r.ours);
        // Flushed per line so progress appears at once when output goes to a pipe or file.
        std::fflush(stdout);
        results.push_back(r);
    }
    // Closes the collection once all selected operations are done.
    collection.closeAtExit();
    return results;
}

// baseline_ms and ratio become JSON null when there is no baseline, and the ratio also when the
// baseline median is 0. The extra keys are copied in afterwards, so peak_growth_mb and the rss
// keys sit beside them.
QJsonObject toJson(const Result& r) {
    QJsonObject row{{QStringLiteral("name"), r.name},
                    {QStringLiteral("ours_ms"), r.ours},
                    {QStringLiteral("baseline_ms"), r.hasBaseline ? QJsonValue(r.baseline) : QJsonValue()},
                    {QStringLiteral("ratio"),
                     r.hasBaseline && r.baseline > 0 ? QJsonValue(r.ours / r.baseline) : QJsonValue()},
                    {QStringLiteral("peak_rss_mb"), r.peakMb}};
    for (auto it = r.extra.begin(); it != r.extra.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// Peak memory per operation and the list's memory after a search, below the timings.
void printMemory(const std::vector<Result>& results) {
    // Each line gives the peak and, in parentheses, the growth over what was resident before.
    for (const Result& r : results) {
        std::printf("peak_rss_mb %s: %.1f (+%.1f)\n", qPrintable(r.name), r.peakMb,
                    r.extra.value(QStringLiteral("peak_growth_mb")).toDouble());
        if (r.extra.contains(QStringLiteral("rss_before_mb"))) {
            const double before = r.extra.value(QStringLiteral("rss_before_mb")).toDouble();
            const double after = r.extra.value(QStringLiteral("rss_after_mb")).toDouble();
            // Ratio of after to before: 200 MB before and 210 MB after print 1.05; 0 when before
            // is 0.
            std::printf("list_rss_mb before/after search: %.1f %.1f %.2f\n", before, after,
                        before > 0 ? after / before : 0);
        }
    }
    // Last comes the process's peak from getrusage.
    std::printf("peak_rss_mb: %.1f\n", peakRssMb());
}

bool writeJson(const QString& path, const QJsonDocument& doc) {
    // Without --json nothing is written and the call succeeds.
    if (path.isEmpty())
        return true;
    QFile out(path);
    // Fails when the file cannot be opened or nothing was written.
    return out.open(QIODevice::WriteOnly) && out.write(doc.toJson()) > 0;
}

int run(const QString& file, const QString& only, int repeat, const QString& jsonOut) {
    // A missing file is reported and returns 1 before anything is opened.
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "kestrova-bench: %s: no such file\n", qPrintable(file));
        return 1;
    }
    const std::vector<Result> results = measure(file, only, repeat);
    printMemory(results);
    QJsonArray json;
    for (const Result& r : results)
        json.append(toJson(r));
    // Exit code 0, or 1 when the JSON file could not be written.
    return writeJson(jsonOut, QJsonDocument(json)) ? 0 : 1;
}

// The operations at several collection sizes in one run (collections generated with seed 1), then
// each operation's growth from one size to the next and its peak memory per size.
int runSizes(const QList<int>& sizes, const QString& only, int repeat, const QString& jsonOut) {
    // Generated collections live in a temporary directory; each one is removed right after it has
    // been measured.
    QTemporaryDir collections;
    std::vector<std::vector<Result>> all;
    QJsonArray json;
    for (const int n : sizes) {
        const QString file = collections.filePath(QStringLiteral("b%1.ksv").arg(n));
        CollectionGenerator::Options o;
        o.movies = n;
        // The same seed for every size.
        o.seed = 1;
        CollectionGenerator::generate(file, o);
        std::printf("movies: %d\n", n);
        std::fflush(stdout);
        // Every size runs the same operations in the same order, so all[k][op] is the same
        // operation for each k.
        all.push_back(measure(file, only, repeat));
        QFile::remove(file);
        QJsonArray rows;
        for (const Result& r : all.back())
            rows.append(toJson(r));
        json.append(QJsonObject{{QStringLiteral("movies"), n}, {QStringLiteral("operations"), rows}});
    }
    std::printf("growth (ours at each size / ours at the size before; peak MB per size):\n");
    // Growth is ours at a size divided by ours at the size before: 5 ms at 1,000 movies and 40 ms
    // at 10,000 print 8.00. A single size prints "-", and a zero earlier time prints 0.00. main
    // ensures sizes is never empty.
    for (size_t op = 0; op < all.front().size(); ++op) {
        QStringList growth, peaks;
        for (size_t k = 0; k < all.size(); ++k) {
            peaks << QString::number(all[k][op].peakMb, 'f', 1);
            if (k > 0)
                growth << QString::number(all[k - 1][op].ours > 0 ? all[k][op].ours / all[k - 1][op].ours : 0,
                                          'f', 2);
        }
        std::printf("%s: growth %s; peak_mb %s\n", qPrintable(all.front()[op].name),
                    qPrintable(growth.isEmpty() ? QStringLiteral("-") : growth.join(u' ')),
                    qPrintable(peaks.join(u' ')));
    }
    // The whole run's peak from getrusage, after every size.
    std::printf("peak_rss_mb: %.1f\n", peakRssMb());
    return writeJson(jsonOut, QJsonDocument(json)) ? 0 : 1;
}

} // namespace

// With no platform set, Qt is told to run offscreen so the benchmark needs no display; a value
// already set is kept.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication is needed for the QPainter and QPdfWriter drawing in the print operations.
    QGuiApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("kestrova-bench generate --movies N --seed S FILE.ksv\n"
                       "kestrova-bench run FILE.ksv [--only NAME] [--repeat K] [--json OUT]\n"
                       "kestrova-bench run --sizes N,N,... [--only NAME] [--repeat K] [--json OUT]"));
    p.addHelpOption();
    // Defaults: 1,000 movies, seed 1, 5 repeats.
    p.addOption({QStringLiteral("movies"), QStringLiteral("movies to generate"), QStringLiteral("N"),
                 QStringLiteral("1000")});
    p.addOption(
        {QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("S"), QStringLiteral("1")});
    p.addOption({QStringLiteral("only"), QStringLiteral("run one operation"), QStringLiteral("NAME")});
    p.addOption({QStringLiteral("repeat"), QStringLiteral("runs per operation"), QStringLiteral("K"),
                 QStringLiteral("5")});
    p.addOption(
        {QStringLiteral("json"), QStringLiteral("also write the results as JSON"), QStringLiteral("OUT")});
    p.addOption({QStringLiteral("sizes"),
                 QStringLiteral("generate collections of these sizes and run on each"),
                 QStringLiteral("N,N,...")});
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("generate or run"));
    p.addPositionalArgument(QStringLiteral("file"), QStringLiteral("collection file"));
    p.process(app);
    const QStringList args = p.positionalArguments();
    // --sizes counts only with run. One positional argument then suffices, and a file given as
    // well is ignored.
    const bool sized = p.isSet(QStringLiteral("sizes")) && args.value(0) == u"run";
    // Otherwise exactly a command and a file are required; showHelp prints usage and exits with
    // code 2.
    if (args.size() != 2 && !(sized && args.size() == 1))
        p.showHelp(2);
    try {
        if (args[0] == u"generate") {
            CollectionGenerator::Options o;
            // A non-number for --movies reads as 0 and is accepted; negative counts stop with exit
            // code 2.
            o.movies = p.value(QStringLiteral("movies")).toInt();
            o.seed = p.value(QStringLiteral("seed")).toUInt();
            if (o.movies < 0) {
                std::fprintf(stderr, "kestrova-bench: --movies must be 0 or more\n");
                return 2;
            }
            CollectionGenerator::generate(args[1], o);
            return 0;
        }
        // Repeat is at least 1: 0, a negative number or a non-number all become 1.
        const int repeat = std::max(1, p.value(QStringLiteral("repeat")).toInt());
        if (sized) {
            QList<int> sizes;
            // Sizes are split at commas, with empty parts dropped and each part trimmed: "1000,
            // 10000" gives 1000 and 10000, while "0" or "abc" stops with exit code 2.
            for (const QString& v : p.value(QStringLiteral("sizes")).split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int n = v.trimmed().toInt(&ok);
                if (!ok || n < 1) {
                    std::fprintf(stderr, "kestrova-bench: --sizes takes movie counts of 1 or more\n");
                    return 2;
                }
                sizes << n;
            }
            // Only commas, like ",,", leave no sizes and are refused too.
            if (sizes.isEmpty()) {
                std::fprintf(stderr, "kestrova-bench: --sizes takes movie counts of 1 or more\n");
                return 2;
            }
            return runSizes(sizes, p.value(QStringLiteral("only")), repeat, p.value(QStringLiteral("json")));
        }
        // Without --sizes, run measures the one file named.
        if (args[0] == u"run")
            return run(args[1], p.value(QStringLiteral("only")), repeat, p.value(QStringLiteral("json")));
    } catch (const KestrovaError& e) {
        // Any KestrovaError from generating or measuring is printed and gives exit code 1.
        std::fprintf(stderr, "kestrova-bench: %s\n", qPrintable(e.description()));
        return 1;
    }
    // An unknown command shows usage and exits with code 2.
    p.showHelp(2);
}
