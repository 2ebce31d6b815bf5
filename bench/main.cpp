// kestrova-bench: a synthetic collection generator, and whole operations timed against a baseline
// measured in the same run on the same data.
#include "CollectionGenerator.h"

#include "exchange/CsvExport.h"
#include "exchange/CsvImport.h"
#include "exchange/XmlExport.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "mainwindow/MovieListModel.h"
#include "search/Criteria.h"
#include "store/AtomicFile.h"
#include "store/CollectionFile.h"
#include "store/Paths.h"
#include "upgrade/OldCollectionGenerator.h"
#include "upgrade/UpgradeCollection.h"
#include "store/Schema.h"
#include "store/KestrovaError.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// One timed operation: setup (untimed) then the work, K times each for ours and the baseline.
struct Operation {
    QString name;
    std::function<void()> setup;
    std::function<void()> ours;
    std::function<void()> baseline;
};

double timeIt(const std::function<void()>& setup, const std::function<void()>& work) {
    if (setup)
        setup();
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void copyPlain(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("copy failed: ") + to);
}

// The physical limit: the same SQL on plain SQLite, every column of every row read as text.
class RawSqlite {
public:
    explicit RawSqlite(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("raw open failed: ") + path);
    }
    RawSqlite(const QString& path, bool writable) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("raw open failed: ") + path);
        // The same working-copy settings as ours.
        if (writable)
            sqlite3_exec(m_db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    }
    ~RawSqlite() { sqlite3_close(m_db); }
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    void insert(const QString& sql, const QVariantList& params) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        for (int i = 0; i < params.size(); ++i) {
            if (params[i].typeId() == QMetaType::QString) {
                const QByteArray t = params[i].toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, params[i].toLongLong());
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            throw KestrovaError(ErrorNumber::Database, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_finalize(st);
    }
    qint64 readAll(const QString& sql, const QVariantList& params) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw KestrovaError(ErrorNumber::Database, QString::fromUtf8(sqlite3_errmsg(m_db)));
        for (int i = 0; i < params.size(); ++i) {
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
                sqlite3_column_text(st, c);
                bytes += sqlite3_column_bytes(st, c);
            }
        }
        sqlite3_finalize(st);
        return bytes;
    }

private:
    sqlite3* m_db = nullptr;
};

int run(const QString& file, const QString& only, int repeat, const QString& jsonOut) {
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "kestrova-bench: %s: no such file\n", qPrintable(file));
        return 1;
    }
    QTemporaryDir scratch;
    qputenv("KESTROVA_HOME", scratch.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString copyTarget = scratch.filePath(QStringLiteral("copy.ksv"));

    PlainCollectionHost host;
    CollectionFile collection(host);
    if (!collection.acquireInstanceLock())
        return 1;
    const auto openIt = [&] {
        if (collection.OpenChosenFile(file) != CollectionFile::Opened)
            throw KestrovaError(ErrorNumber::NotACollection, file + QStringLiteral(" did not open"));
        collection.db().scalar(QStringLiteral("SELECT COUNT(*) AS thecount FROM Filmer"));
    };

    std::vector<Operation> ops;
    ops.push_back({QStringLiteral("open"), {}, openIt, [&] { copyPlain(file, copyTarget); }});
    ops.push_back({QStringLiteral("save_collection"),
                   [&] {
                       if (collection.gstrDatabaseName != u"saved.ksv")
                           collection.SaveAs(scratch.path(), QStringLiteral("saved.ksv"));
                   },
                   [&] { collection.Save(); },
                   [&] { copyPlain(collection.runFile(), copyTarget); }});

    RawSqlite raw(file);
    const auto ensureOpen = [&] {
        if (!collection.isConnected() || collection.gblnDatabaseChanged)
            openIt();
    };

    SökVärden quick;
    quick.FilmNamn = QStringLiteral("man");
    ops.push_back({QStringLiteral("fast_search"), ensureOpen,
                   [&] { Filmer(collection.db()).SökFilmer(quick, 0); },
                   [&] {
                       raw.readAll(Filmer::FilmListSQL() + QStringLiteral(" WHERE MovFilmNamn LIKE ?"),
                                   {QStringLiteral("%man%")});
                   }});

    Criterias four;
    four.Add(SearchFieldId::Title, QStringLiteral("Movie title"), QStringLiteral("CONTAINS STRING"),
             QStringLiteral("e"));
    four.Add(SearchFieldId::Grade, QStringLiteral("Grade"), QStringLiteral("="), QStringLiteral("3"));
    four.Add(SearchFieldId::Original, QStringLiteral("Original"), QStringLiteral("="), QStringLiteral("FALSE"));
    four.Add(SearchFieldId::Genre, QStringLiteral("Genre"), QStringLiteral("="), QStringLiteral("Drama"));
    ops.push_back({QStringLiteral("advanced_search"), ensureOpen,
                   [&] {
                       const ComposedQuery q = AdvancedSearch::compose(four);
                       Filmer(collection.db()).HämtaFilmerAvanceradSök(q.sql, q.params);
                   },
                   [&] {
                       const ComposedQuery q = AdvancedSearch::compose(four);
                       raw.readAll(q.sql, q.params);
                   }});

    // One new movie with 20 cast rows and 10 credits.
    const auto newMovie = [&] {
        Film f(collection.db());
        f.setNy(true);
        f.setFilmNr(f.CalculateNextAvailableMovieNr());
        f.setBandNr(QString::number(f.FilmNr()));
        f.setFilmNamn(QStringLiteral("Benchmark's movie"));
        f.setOriginalTitel(QStringLiteral("Benchmark's movie"));
        f.setKommentar(QString(600, u'c'));
        Actors cast(collection.db());
        for (int i = 1; i <= 20; ++i)
            cast.Add(i, QString(), QStringLiteral("Role %1").arg(i));
        Credits credits(collection.db());
        const qint32 first = credits.GetAvailableID();
        for (int i = 0; i < 10; ++i)
            credits.Add(first + i, f.FilmNr(), 1 + i % 11, 1 + i, QString(), QString(), QString());
        FilmChildren children;
        children.cast = &cast;
        children.credits = &credits;
        if (!f.Save(children))
            throw KestrovaError(ErrorNumber::Database, QStringLiteral("save_movie did not save"));
    };
    const QString rawCopy = scratch.filePath(QStringLiteral("raw.ksv"));
    copyPlain(file, rawCopy);
    RawSqlite rawWrite(rawCopy, true);
    QStringList movieColumns;
    QStringList marks;
    for (const SchemaColumn& c : Schema::current().table(QStringLiteral("Filmer"))->columns) {
        movieColumns << c.name;
        marks << QStringLiteral("?");
    }
    qint32 rawNext = 10000000;
    const auto rawMovie = [&] {
        const qint32 nr = ++rawNext;
        rawWrite.exec("BEGIN");
        QVariantList values;
        for (const QString& c : movieColumns)
            values << (c == u"MovFilmNr" ? QVariant(nr) : c.startsWith(QStringLiteral("MovKommentar1")) ? QVariant(QString(250, u'c')) : QVariant(QString()));
        rawWrite.insert(QStringLiteral("INSERT INTO Filmer (%1) VALUES (%2)").arg(movieColumns.join(u','), marks.join(u',')),
                        values);
        for (int i = 1; i <= 20; ++i)
            rawWrite.insert(QStringLiteral("INSERT INTO SkadespelareRad (AcrActID, AcrMovFilmNr, AcrRoleText) VALUES (?,?,?)"),
                            {i, nr, QStringLiteral("Role %1").arg(i)});
        for (int i = 0; i < 10; ++i)
            rawWrite.insert(QStringLiteral("INSERT INTO Credits (creID, creMovFilmNr, creCretID, creCrepID, creComment) "
                                           "VALUES (?,?,?,?,?)"),
                            {nr * 16 + i, nr, 1 + i % 11, 1 + i, QString()});
        rawWrite.exec("COMMIT");
    };
    ops.push_back({QStringLiteral("save_movie"), [&] { if (!collection.isConnected()) openIt(); }, newMovie, rawMovie});

    // The list query and the list's model filled, sorted by title and its first screen of cells read.
    std::unique_ptr<MovieListModel> shown;
    ops.push_back({QStringLiteral("list"), [&] { ensureOpen(); shown.reset(); },
                   [&] {
                       shown = std::make_unique<MovieListModel>();
                       shown->setResult(Filmer(collection.db()).HämtaFilmer());
                       shown->sort(ListColumn::MovieTitle);
                       for (int r = 0; r < std::min(40, shown->rowCount()); ++r)
                           for (int c = 0; c < shown->columnCount(); ++c)
                               shown->data(shown->index(r, c), Qt::DisplayRole);
                   },
                   [&] { raw.readAll(Filmer::FilmListSQL(), {}); }});

    // The program from process start to its window with the auto-opened collection's list drawn.
    const QString mainProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/main");
    ops.push_back({QStringLiteral("startup"), {},
                   [&] {
                       QTemporaryDir home;
                       QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                       env.insert(QStringLiteral("KESTROVA_HOME"), home.filePath(QStringLiteral("home")));
                       env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
                       env.insert(QStringLiteral("KESTROVA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
                       env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                       QDir().mkpath(home.filePath(QStringLiteral("config/Kestrova")));
                       QFile conf(home.filePath(QStringLiteral("config/Kestrova/Kestrova.conf")));
                       if (!conf.open(QIODevice::WriteOnly))
                           throw KestrovaError(ErrorNumber::PathFileAccess, conf.fileName());
                       conf.write("[Settings]\nAutoStartProjekt=1\nShowTipsAtStartup=0\nRecent1=" +
                                  QFileInfo(file).absoluteFilePath().toUtf8() + "\n");
                       conf.close();
                       QProcess p;
                       p.setProcessEnvironment(env);
                       p.start(mainProgram, {});
                       if (!p.waitForFinished(120000) || p.exitCode() != 0)
                           throw KestrovaError(ErrorNumber::Database, QStringLiteral("main did not start and end"));
                   },
                   {}});

    // A 10,000-movie "v2.5.1" file converted, against its rows copied raw into a fresh template copy.
    const QString oldFile = scratch.filePath(QStringLiteral("old251.ksv"));
    const QString converted = scratch.filePath(QStringLiteral("converted.ksv"));
    const auto makeOld = [&] {
        if (!QFile::exists(oldFile))
            writeOldCollection(oldFile, {QStringLiteral("v2.5.1"), false, 10000});
        QFile::remove(converted);
    };
    const auto rawConvert = [&] {
        AtomicFile::copy(Paths::templateFile(), converted, AtomicFile::Durability::Unsynced);
        RawSqlite target(converted, true);
        target.exec(QStringLiteral("ATTACH DATABASE '%1' AS old").arg(oldFile).toUtf8().constData());
        target.exec("BEGIN");
        Database probe;
        Database::Options o;
        o.readOnly = true;
        o.exclusive = false;
        probe.open(oldFile, o);
        for (const SchemaTable& t : Schema::current().tables) {
            if (!probe.tableExists(t.name))
                continue;
            const QStringList oldColumns = probe.columns(t.name);
            QStringList common;
            for (const SchemaColumn& c : t.columns) {
                if (oldColumns.contains(c.name, Qt::CaseInsensitive))
                    common << c.name;
            }
            target.exec(QStringLiteral("DELETE FROM main.%1").arg(t.name).toUtf8().constData());
            target.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM old.%1")
                            .arg(t.name, common.join(u','))
                            .toUtf8()
                            .constData());
        }
        target.exec("COMMIT");
    };
    ops.push_back({QStringLiteral("convert"), makeOld, [&] { convertFile(oldFile, converted); }, rawConvert});

    // Exports: ours against the same queries read raw and the same number of bytes written.
    const QString exportFile = scratch.filePath(QStringLiteral("export.out"));
    const auto writeBytes = [&](qint64 n) {
        QFile out(scratch.filePath(QStringLiteral("baseline.out")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw KestrovaError(ErrorNumber::PathFileAccess, out.fileName());
        const QByteArray block(1 << 16, 'x');
        for (qint64 done = 0; done < n; done += block.size())
            out.write(block.constData(), std::min<qint64>(block.size(), n - done));
    };
    ops.push_back({QStringLiteral("csv_export"), ensureOpen, [&] { CsvExport::write(collection.db(), exportFile); },
                   [&] {
                       raw.readAll(CsvExport::SQL(), {});
                       writeBytes(QFileInfo(exportFile).size());
                   }});
    ops.push_back({QStringLiteral("xml_export"), ensureOpen, [&] { XmlExport::write(collection.db(), exportFile); },
                   [&] {
                       raw.readAll(XmlExport::SQL(), {});
                       for (const QString& sql : XmlExport::childSQL())
                           raw.readAll(sql, {});
                       writeBytes(QFileInfo(exportFile).size());
                   }});

    // 50,000 lines imported into a new collection, against the same rows inserted raw.
    const QString csvFile = scratch.filePath(QStringLiteral("import.csv"));
    const QString importTarget = scratch.filePath(QStringLiteral("import.ksv"));
    std::unique_ptr<Database> importDb;
    const auto prepareImport = [&] {
        if (!QFile::exists(csvFile)) {
            QFile csv(csvFile);
            if (!csv.open(QIODevice::WriteOnly))
                throw KestrovaError(ErrorNumber::PathFileAccess, csvFile);
            const QStringList media = {QStringLiteral("DVD"), QStringLiteral("VHS"), QStringLiteral("Blu-ray")};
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
        importDb.reset();
        QFile::remove(importTarget);
        AtomicFile::copy(Paths::templateFile(), importTarget, AtomicFile::Durability::Unsynced);
    };
    ops.push_back({QStringLiteral("csv_import"), prepareImport,
                   [&] {
                       importDb = std::make_unique<Database>();
                       Database::Options o;
                       o.scratch = true;
                       importDb->open(importTarget, o);
                       CsvImport imp(*importDb);
                       imp.setFileName(csvFile);
                       imp.setSeparator(QStringLiteral(";"));
                       imp.applyShape(CsvImport::analyzeFile(csvFile, QStringLiteral(";")));
                       imp.setColumn(CsvTarget::FilmNamn, 1);
                       imp.setColumn(CsvTarget::UPC, 2);
                       imp.setColumn(CsvTarget::Regissör, 3);
                       imp.setColumn(CsvTarget::ProduktionsÅr, 4);
                       imp.setColumn(CsvTarget::Media, 5);
                       imp.setColumn(CsvTarget::Writer, 6);
                       imp.run();
                   },
                   [&] {
                       RawSqlite target(importTarget, true);
                       QFile csv(csvFile);
                       if (!csv.open(QIODevice::ReadOnly))
                           throw KestrovaError(ErrorNumber::FileNotFound, csvFile);
                       target.exec("BEGIN");
                       qint32 nr = 0;
                       while (!csv.atEnd()) {
                           const QStringList v = QString::fromLatin1(csv.readLine()).trimmed().split(u';');
                           ++nr;
                           target.insert(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovUPC, MovRegissor, "
                                                        "MovProdAr, MovMedID, MovCret10) VALUES (?,?,?,?,?,?,?)"),
                                         {nr, v.value(0), v.value(1), v.value(2), v.value(3), nr % 3, v.value(5)});
                           target.insert(QStringLiteral("INSERT INTO Credits (creID, creMovFilmNr, creCretID, creCrepID, "
                                                        "creComment) VALUES (?,?,10,?,'')"),
                                         {nr, nr, nr % 501});
                       }
                       target.exec("COMMIT");
                   }});

    QJsonArray json;
    for (const Operation& op : ops) {
        if (!only.isEmpty() && op.name != only)
            continue;
        std::vector<double> ours, base;
        for (int k = 0; k < repeat; ++k) {
            ours.push_back(timeIt(op.setup, op.ours));
            if (op.baseline)
                base.push_back(timeIt(op.setup, op.baseline));
        }
        const double o = median(ours), b = median(base);
        const double ratio = op.baseline && b > 0 ? o / b : 0;
        const double rss = peakRssMb();
        if (op.baseline)
            std::printf("%s: %.2f %.2f %.2f\n", qPrintable(op.name), o, b, ratio);
        else
            std::printf("%s: %.2f - -\n", qPrintable(op.name), o);
        std::fflush(stdout);
        QJsonObject row{{QStringLiteral("name"), op.name},
                        {QStringLiteral("ours_ms"), o},
                        {QStringLiteral("baseline_ms"), op.baseline ? QJsonValue(b) : QJsonValue()},
                        {QStringLiteral("ratio"), op.baseline ? QJsonValue(ratio) : QJsonValue()},
                        {QStringLiteral("peak_rss_mb"), rss}};
        json.append(row);
    }
    std::printf("peak_rss_mb: %.1f\n", peakRssMb());
    collection.closeAtExit();
    if (!jsonOut.isEmpty()) {
        QFile out(jsonOut);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(QJsonDocument(json).toJson());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("kestrova-bench generate --movies N --seed S FILE.ksv\n"
                                               "kestrova-bench run FILE.ksv [--only NAME] [--repeat K] [--json OUT]"));
    p.addHelpOption();
    p.addOption({QStringLiteral("movies"), QStringLiteral("movies to generate"), QStringLiteral("N"),
                 QStringLiteral("1000")});
    p.addOption({QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("S"), QStringLiteral("1")});
    p.addOption({QStringLiteral("only"), QStringLiteral("run one operation"), QStringLiteral("NAME")});
    p.addOption({QStringLiteral("repeat"), QStringLiteral("runs per operation"), QStringLiteral("K"),
                 QStringLiteral("5")});
    p.addOption({QStringLiteral("json"), QStringLiteral("also write the results as JSON"), QStringLiteral("OUT")});
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("generate or run"));
    p.addPositionalArgument(QStringLiteral("file"), QStringLiteral("collection file"));
    p.process(app);
    const QStringList args = p.positionalArguments();
    if (args.size() != 2)
        p.showHelp(2);
    try {
        if (args[0] == u"generate") {
            CollectionGenerator::Options o;
            o.movies = p.value(QStringLiteral("movies")).toInt();
            o.seed = p.value(QStringLiteral("seed")).toUInt();
            if (o.movies < 0) {
                std::fprintf(stderr, "kestrova-bench: --movies must be 0 or more\n");
                return 2;
            }
            CollectionGenerator::generate(args[1], o);
            return 0;
        }
        if (args[0] == u"run")
            return run(args[1], p.value(QStringLiteral("only")), std::max(1, p.value(QStringLiteral("repeat")).toInt()),
                       p.value(QStringLiteral("json")));
    } catch (const KestrovaError& e) {
        std::fprintf(stderr, "kestrova-bench: %s\n", qPrintable(e.description()));
        return 1;
    }
    p.showHelp(2);
}
