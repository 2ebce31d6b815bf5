/*
 * Measures a movie service running as separate server processes under many concurrent clients.
 * runLoad fills a temporary SQLite store, optionally copies it to another storage, starts
 * o.processes servers that read their own port from their output, and runs o.clients client
 * threads spread round-robin over those ports until a shared deadline. Each client logs in and
 * then alternates title searches with movie downloads, timing every request. Latencies and error
 * counts meet in one Tally, from which the median and 99th percentile are reported after the
 * servers are killed.
 */
#include "ServerLoad.h"

#include "online/Protocol.h"
#include "server/ServerStore.h"
#include "server/StorageMigration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrova {

namespace {

const char* const kWords[] = {"night",  "river",  "stone",  "glass",  "summer", "winter", "shadow",
                              "garden", "silver", "falcon", "harbor", "empire", "letter", "island"};
constexpr int kWordCount = int(sizeof kWords / sizeof *kWords);

// Movies with titles of two words and a number, every third with a UPC, and one client account.
void fill(ServerStore& store, int movies) {
    // The store lock is held and one transaction is open for the whole fill, including the
    // account.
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
            QStringLiteral("INSERT INTO movies(id, title, title_fold, year, runtime, tagline, director, "
                           "genre) VALUES(?, ?, ?, ?, '95', 'A tagline', ?, 'Drama')"),
            {i, title, ServerStore::fold(title), QString::number(1950 + i % 70),
             QStringLiteral("Director %1").arg(i % 997)});
        store.indexTitle(i, title);
        if (i % 3 == 0)
            db.execute(QStringLiteral("INSERT INTO movie_upcs(movie_id, upc) VALUES(?, ?)"),
                       {i, QStringLiteral("%1").arg(100000000000LL + i)});
    }
    // The account that every client thread logs in with.
    store.addUser(QStringLiteral("loader"), hashPassword("pw"), QStringLiteral("L"),
                  QStringLiteral("l@example.org"), true);
    t.commit();
}

// One server process; its port, or 0 when it did not come up.
int startServer(QProcess& p, const QStringList& storageArgs) {
    p.setProgram(QStringLiteral(KESTROVA_SERVER_EXE));
    // Port 0 lets the system pick a free port, which the server reports on standard output.
    p.setArguments(QStringList{QStringLiteral("serve"), QStringLiteral("--listen"),
                               QStringLiteral("127.0.0.1:0"), QStringLiteral("--threads"),
                               QStringLiteral("16")} +
                   storageArgs);
    p.setStandardErrorFile(QProcess::nullDevice()); // the request log
    p.start();
    static const QRegularExpression line(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    // Accumulates output until the "listening on" line matches; if the process exits or stays
    // silent for 60 s, 0 is returned.
    while (p.waitForReadyRead(60000)) {
        out += p.readAllStandardOutput();
        if (const auto m = line.match(QString::fromLatin1(out)); m.hasMatch())
            return m.captured(1).toInt();
    }
    return 0;
}

// Shared by every client thread: latencies are appended under the mutex, once per client, while
// errors is counted atomically as requests fail.
struct Tally {
    std::mutex mutex;
    std::vector<double> latencies; // ms
    std::atomic<int> errors{0};
};

// One client: log in, then searches and movie downloads in turn until the deadline.
void client(int port, int seed, int movies, std::chrono::steady_clock::time_point deadline, Tally& tally) {
    httplib::Client cl("127.0.0.1", port);
    cl.set_keep_alive(true);
    // A request that takes longer than 10 s yields no response and is counted as an error.
    cl.set_read_timeout(10, 0);
    const auto login =
        cl.Get((QByteArray(Protocol::Path::Login) + "?ver=v2.7.7&login=loader&pw=pw").toStdString());
    const std::string body = login ? login->body : std::string();
    // The session ID lies between the tags; the 5 skips the length of "<sid>". A failed login or
    // missing tag ends this client with a single error.
    const size_t from = body.find("<sid>"), to = body.find("</sid>");
    if (from == std::string::npos || to == std::string::npos) {
        tally.errors++;
        return;
    }
    const std::string sid = body.substr(from + 5, to - from - 5);
    QRandomGenerator rng{quint32(seed)};
    std::vector<double> mine;
    // The deadline is checked before each request, so a request started just before it can still
    // finish after it.
    for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
        // Even turns search for a word and a number from 1 to movies - 1; odd turns fetch a movie
        // with ID 1 to movies.
        const QByteArray path =
            i % 2 == 0 ? QByteArray(Protocol::Path::SearchMovie) + "?sid=" + QByteArray::fromStdString(sid) +
                             "&exact=0&title=" + kWords[rng.bounded(kWordCount)] + "%20" +
                             QByteArray::number(rng.bounded(1, movies))
                       : QByteArray(Protocol::Path::GetMovie) + "?sid=" + QByteArray::fromStdString(sid) +
                             "&id=" + QByteArray::number(rng.bounded(1, movies + 1));
        const auto started = std::chrono::steady_clock::now();
        const auto r = cl.Get(path.toStdString());
        mine.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        // A reply carrying the no-connection marker counts as an error even with status 200, and
        // failed requests are still timed.
        if (!r || r->status != 200 || r->body.find(Protocol::Marker::NoConnection) != std::string::npos)
            tally.errors++;
    }
    // Latencies are merged once, after the loop, so the mutex is taken once per client.
    std::lock_guard g(tally.mutex);
    tally.latencies.insert(tally.latencies.end(), mine.begin(), mine.end());
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Sorts in place and takes index size * p, clamped to the last element: for 200 values, p =
    // 0.99 gives index 198 and p = 0.5 gives 100; an empty list gives 0.
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

} // namespace

bool runLoad(const LoadOptions& o) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("load.db"));
    QElapsedTimer timer;
    timer.start();
    {
        ServerStore store(QStringLiteral("sqlite:") + file);
        fill(store, o.movies);
    }
    QStringList storageArgs{QStringLiteral("--database"), QStringLiteral("sqlite:") + file};
    if (!o.storage.isEmpty()) {
        // For other storage the filled SQLite data is copied there, and the servers are pointed at
        // the copy.
        copyServerData(QStringLiteral("sqlite:") + file, o.storage);
        storageArgs = {QStringLiteral("--database"), o.storage};
    }
    const QString what = o.storage.isEmpty() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    std::printf("load: %d movies on %s ready in %.1f s\n", o.movies, qPrintable(what),
                double(timer.elapsed()) / 1000);

    std::vector<std::unique_ptr<QProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < o.processes; ++i) {
        servers.push_back(std::make_unique<QProcess>());
        // The first server that fails to report a port ends the run before any client starts.
        const int port = startServer(*servers.back(), storageArgs);
        if (port == 0) {
            std::fprintf(stderr, "load: a server did not start\n");
            return false;
        }
        ports.push_back(port);
    }
    Tally tally;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.seconds);
    timer.restart();
    std::vector<std::thread> clients;
    // Client c connects to the server c modulo the number of servers, and its random sequence is
    // seeded with 100 + c.
    for (int c = 0; c < o.clients; ++c)
        clients.emplace_back(client, ports[size_t(c) % ports.size()], 100 + c, o.movies, deadline,
                             std::ref(tally));
    for (auto& t : clients)
        t.join();
    // Measured after every client has joined, so the rate covers requests that ran past the
    // deadline.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    for (auto& s : servers) {
        // Servers are killed, not stopped, since their exit status does not enter the result.
        s->kill();
        s->waitForFinished();
    }
    const double median = percentile(tally.latencies, 0.5), p99 = percentile(tally.latencies, 0.99);
    std::printf(
        "load: %s, %d process(es), %d clients, %.1f s: %.0f requests/s (%zu requests), median %.2f ms, "
        "p99 %.2f ms, %d errors\n",
        qPrintable(what), o.processes, o.clients, seconds, double(tally.latencies.size()) / seconds,
        tally.latencies.size(), median, p99, tally.errors.load());
    // Slow requests do not fail the run; only errors do.
    return tally.errors == 0;
}

} // namespace kestrova
