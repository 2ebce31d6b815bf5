// kestrova-server-bench: the online service on loopback with a large movie table. Times a title
// search (beside the same search as one raw query, measured in the same run), the searches a
// second with several clients, a client login round trip, one movie downloaded end to end into a
// generated collection of the same size (beside the request alone), and the online backup and
// restore of that collection (beside zlib alone on the same file). Bounded in count and time;
// talks only to 127.0.0.1.
#include "CollectionGenerator.h"
#include "ServerLoad.h"
#include "archive/ZlibBridge.h"
#include "mainwindow/MovieListModel.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "model/MovieImport.h"
#include "online/MovieSearch.h"
#include "online/OnlineAccount.h"
#include "online/OnlineBackup.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "server/ServerSetup.h"
#include "server/ServerStore.h"
#include "store/CollectionFile.h"
#include "store/CollectionQuestions.h"
#include "store/Settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace kestrova;

namespace {

const char* kWords[] = {"night",   "river",  "stone",   "glass",   "summer", "winter",  "shadow",
                        "garden",  "silver", "falcon",  "harbor",  "empire", "letter",  "island",
                        "circus",  "mirror", "thunder", "velvet",  "orchid", "lantern", "marble",
                        "compass", "meadow", "canyon",  "crimson", "echo"};
constexpr int kWordCount = int(sizeof kWords / sizeof *kWords);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void fill(ServerStore& store, int movies) {
    auto lock = store.lock();
    ServerDb& db = store.db();
    ServerTransaction t(db);
    QRandomGenerator rng(7);
    for (int i = 1; i <= movies; ++i) {
        const QString title = QStringLiteral("%1 %2 %3")
                                  .arg(QString::fromLatin1(kWords[rng.bounded(kWordCount)]),
                                       QString::fromLatin1(kWords[rng.bounded(kWordCount)]))
                                  .arg(i);
        db.execute(
            QStringLiteral(
                "INSERT INTO movies(id, title, title_fold, year, director, genre) VALUES(?, ?, ?, ?, ?, ?)"),
            {i, title, ServerStore::fold(title), QString::number(1950 + i % 70),
             QStringLiteral("Director %1").arg(i % 997), QStringLiteral("Drama")});
        store.indexTitle(i, title);
        if (i % 3 == 0)
            db.execute(QStringLiteral("INSERT INTO movie_upcs(movie_id, upc) VALUES(?, ?)"),
                       {i, QStringLiteral("%1").arg(100000000000LL + i)});
    }
    t.commit();
}

std::string searchPath(const QByteArray& sid, QRandomGenerator& rng) {
    return (QByteArray(Protocol::Path::SearchMovie) + "?sid=" + sid + "&exact=0&title=" +
            kWords[rng.bounded(kWordCount)] + "%20" + QByteArray::number(rng.bounded(1, 50000)))
        .toStdString();
}

// The movie of the service that the download case fetches: 40 cast members, 15 credits, three
// genres and a UPC, as an upload leaves them.
void seedFullMovie(ServerStore& store, qint64 id) {
    auto lock = store.lock();
    ServerDb& db = store.db();
    ServerTransaction t(db);
    db.execute(QStringLiteral("UPDATE movies SET runtime = '101', tagline = 'It''s here', imdb = 'tt0123456' "
                              "WHERE id = ?"),
               {id});
    for (int i = 0; i < 15; ++i)
        db.execute(
            QStringLiteral(
                "INSERT INTO movie_credits(movie_id, person_id, type_id, type_name) VALUES(?, ?, ?, 't')"),
            {id, store.personId(QStringLiteral("Crew member %1").arg(i), QStringLiteral("nm%1").arg(i)),
             1 + i % 11});
    for (int i = 0; i < 40; ++i)
        db.execute(
            QStringLiteral("INSERT INTO movie_cast(movie_id, person_id, role, position) VALUES(?, ?, ?, ?)"),
            {id, store.personId(QStringLiteral("Cast member %1").arg(i), QStringLiteral("nm%1").arg(500 + i)),
             QStringLiteral("Role %1").arg(i), i});
    for (int g : {1, 7, 11})
        db.execute(QStringLiteral("INSERT INTO movie_genres(movie_id, genre_id, name) VALUES(?, ?, 'g')"),
                   {id, g});
    db.execute(QStringLiteral("INSERT INTO movie_upcs(movie_id, upc) VALUES(?, '0123456789012')"), {id});
    t.commit();
}

// Ours: one movie of the service downloaded into the open collection as the downloader's "Add
// movie" does it: the request through the client's session call, the answer checked whole, the
// movie written with its people and actors found or created, read back by its number and put into
// the shown, title-sorted list of every movie. Baseline: the same request alone, on a kept-alive
// raw client. The first download creates the 55 people and actors; the later ones find them.
bool downloadMovie(const QString& ksv, int port, const QByteArray& sid, qint64 movieId) {
    UnattendedQuestions questions;
    CollectionFile collection;
    if (!collection.acquireInstanceLock(questions) || !collection.openFile(ksv, questions).opened())
        return false;
    Database& db = collection.db();
    MovieListModel shown;
    shown.setResult(Filmer(db).HämtaFilmer());
    shown.sort(ListColumn::MovieTitle);
    const int before = shown.rowCount();
    const QString id = QString::number(movieId);
    constexpr int kRuns = 15;
    std::vector<double> ours, request;
    double first = 0;
    QElapsedTimer timer;
    for (int i = 0; i < kRuns; ++i) {
        timer.start();
        const MovieSearch::Record fetched = MovieSearch::fetchRecord(id);
        if (!fetched.error.isEmpty() || !MovieImport::validate(fetched.record.movie).isEmpty()) {
            std::fprintf(stderr, "download failed: %s\n", qPrintable(fetched.error));
            return false;
        }
        Film film(db);
        const MovieImport::Outcome out = MovieImport::write(db, fetched.record.movie, {}, film);
        Film stored(db);
        if (!stored.Finns(out.filmNr))
            return false;
        shown.addRow(ListValues::fromFilm(stored, QString(), QString(), QString(), QString(), QString()));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (i == 0)
            first = ms;
        else
            ours.push_back(ms);
    }
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    const std::string path =
        (QByteArray(Protocol::Path::GetMovie) + "?sid=" + sid + "&id=" + id.toLatin1()).toStdString();
    for (int i = 0; i < kRuns; ++i) {
        timer.restart();
        const auto r = client.Get(path.c_str());
        request.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!r || r->status != 200)
            return false;
    }
    std::printf("%-34s %10.2f %10.2f %8.2f   (first, people created: %.2f ms; %d rows listed)\n",
                "download movie (median, goal 100)", median(ours), median(request),
                median(ours) / std::max(1e-9, median(request)), first, shown.rowCount());
    return shown.rowCount() == before + kRuns;
}

// Backup and restore of a generated collection through the service, each beside zlib alone on the
// same file: compressing it, and decompressing it. False when either failed.
bool backupAndRestore(ServerStore& store, const QString& ksv) {
    {
        auto lock = store.lock();
        store.addUser(QStringLiteral("backer"), hashPassword("pw"), QStringLiteral("B"),
                      QStringLiteral("b@example.org"), true);
        store.setSupporter(QStringLiteral("backer"), true);
    }
    if (!OnlineAccount::VerifyAndSave(QStringLiteral("backer"), QStringLiteral("pw")).ok)
        return false;
    QFile f(ksv);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray file = f.readAll();
    // Each timed three times, in turns, and the medians compared: a moment's load on the machine
    // then moves neither side alone.
    constexpr int kTurns = 3;
    std::vector<double> compressMs, inflateMs, backupMs, restoreMs;
    QByteArray packed;
    bool same = true;
    OnlineBackup::Outcome up, down;
    QElapsedTimer timer;
    for (int turn = 0; turn < kTurns; ++turn) {
        timer.start();
        packed = zlib::Compress(file);
        compressMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        same = same && zlib::UnCompress(packed) == file;
        inflateMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        up = OnlineBackup::backup(ksv, {});
        backupMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        down = OnlineBackup::restore({});
        restoreMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!up.ok || !down.ok)
            break;
    }
    std::printf("%-34s %10.2f %10.2f %8.2f   (median of %d; %.1f MB, %.1f MB compressed)\n", "online backup",
                median(backupMs), median(compressMs), median(backupMs) / std::max(1e-9, median(compressMs)),
                kTurns, double(file.size()) / 1e6, double(packed.size()) / 1e6);
    std::printf("%-34s %10.2f %10.2f %8.2f   (median of %d)\n", "online restore (checked)", median(restoreMs),
                median(inflateMs), median(restoreMs) / std::max(1e-9, median(inflateMs)), kTurns);
    if (!up.ok || !down.ok || !same)
        std::fprintf(stderr, "backup or restore failed: %s%s\n", qPrintable(up.message),
                     qPrintable(down.message));
    return up.ok && down.ok && same;
}

// --load [MOVIES] [--postgres ADDRESS]: one process on SQLite, then, given an empty PostgreSQL
// database, two processes on it.
int loadMain(const QStringList& args) {
    LoadOptions o;
    QString postgres;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == u"--postgres" && i + 1 < args.size())
            postgres = args[++i];
        else if (args[i] == u"--seconds" && i + 1 < args.size())
            o.seconds = std::clamp(args[++i].toInt(), 1, 300);
        else
            o.movies = std::max(1000, args[i].toInt());
    }
    initPasswordHashing();
    bool ok = runLoad(o);
    if (!postgres.isEmpty()) {
        o.storage = postgres;
        o.processes = 2;
        ok = runLoad(o) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("KESTROVA_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    // The movie list's model draws with the GUI module's types; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArrayView(argv[1]) == "--load")
        return loadMain(app.arguments());
    const int movies = argc > 1 ? std::max(1000, atoi(argv[1])) : 50000;

    initPasswordHashing();
    ServerStore store(dir.filePath(QStringLiteral("data")));
    QElapsedTimer timer;
    timer.start();
    fill(store, movies);
    std::printf("%d movies stored in %.1f s\n", movies, double(timer.elapsed()) / 1000.0);

    httplib::Server server;
    ServiceHandlers handlers(store, ServiceHandlers::Limits{});
    configureServer(server, handlers, 8);
    server.set_logger(nullptr);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // Connections wait in the backlog of the bound socket until the loop runs.

    // Client login round trip, through the program's own transport.
    Settings::save(QString::fromLatin1(ServiceAddress::kSection), QString::fromLatin1(ServiceAddress::kKey),
                   QStringLiteral("http://127.0.0.1:%1").arg(port));
    OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
    std::vector<double> logins;
    for (int i = 0; i < 20; ++i) {
        timer.restart();
        if (!OnlineAccount::ZEMAbLogin(true).ok) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
        logins.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const QByteArray sid = OnlineSession::SessionID.toLatin1();

    // One client, one search after another, against the search query straight on the database.
    QRandomGenerator rng(11);
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    std::vector<double> searches, raw;
    for (int i = 0; i < 200; ++i) {
        const std::string path = searchPath(sid, rng);
        timer.restart();
        const auto r = client.Get(path.c_str());
        searches.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!r || r->status != 200) {
            std::fprintf(stderr, "search failed\n");
            return 1;
        }
    }
    for (int i = 0; i < 200; ++i) {
        const QString part = QStringLiteral("%1 %2")
                                 .arg(QString::fromLatin1(kWords[rng.bounded(kWordCount)]))
                                 .arg(rng.bounded(1, 50000));
        timer.restart();
        auto lock = store.lock();
        store.db().query(
            QStringLiteral("SELECT m.id, m.title FROM movies m WHERE m.id IN (SELECT movie_id FROM "
                           "title_index WHERE title_index MATCH ?) ORDER BY m.title LIMIT 25"),
            {QLatin1Char('"') + part + QLatin1Char('"')});
        raw.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // Eight clients at once, bounded by count and by time.
    constexpr int kClients = 8, kPerClient = 500;
    std::atomic<int> done{0}, failed{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    timer.restart();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            QRandomGenerator r(100 + c);
            httplib::Client cl("127.0.0.1", port);
            cl.set_keep_alive(true);
            for (int i = 0; i < kPerClient && std::chrono::steady_clock::now() < deadline; ++i) {
                const auto res = cl.Get(searchPath(sid, r).c_str());
                (res && res->status == 200 ? done : failed)++;
            }
        });
    }
    for (auto& t : clients)
        t.join();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    const QString ksv = dir.filePath(QStringLiteral("bench.ksv"));
    CollectionGenerator::generate(ksv, {movies, 1});
    seedFullMovie(store, 1);
    const bool downloaded = downloadMovie(ksv, port, sid, 1);
    const bool backedUp = backupAndRestore(store, ksv);
    server.stop();
    serving.join();

    std::printf("%-34s %10s %10s %8s\n", "operation (lines above too)", "ours ms", "base ms", "ratio");
    std::printf("%-34s %10.2f %10.2f %8.2f\n", "title search (median)", median(searches), median(raw),
                median(searches) / std::max(1e-9, median(raw)));
    std::printf("%-34s %10.2f\n", "client login round trip (median)", median(logins));
    std::printf("searches a second, %d clients: %.0f (%d done, %d failed, %.1f s)\n", kClients,
                done / seconds, done.load(), failed.load(), seconds);
    return failed == 0 && downloaded && backedUp ? 0 : 1;
}
