#include "server/QuickAck.h"

#include <QTest>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

using namespace kestrova;

namespace {

int port(int fd, bool peer) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    const int r = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&a), &length)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return r == 0 ? ntohs(a.sin_port) : -1;
}

} // namespace

// The socket behind a request, looked up by the server while its clients live in the same process.
class tst_ServerSocket : public QObject {
    Q_OBJECT

private slots:
    void requestFindsTheServersEndOfItsConnection() {
        struct Seen {
            int remotePort, ownPort, peerPort;
        };
        std::vector<Seen> seen;
        std::mutex guard;
        httplib::Server server;
        server.Post("/part", [&](const httplib::Request& req, httplib::Response& res) {
            acknowledgeAtOnce(req);
            const int fd = connectionSocket(req);
            const std::lock_guard lock(guard);
            seen.push_back({req.remote_port, fd < 0 ? -1 : port(fd, false), fd < 0 ? -1 : port(fd, true)});
            res.set_content("1", "text/plain");
        });
        const int serverPort = server.bind_to_any_port("127.0.0.1");
        QVERIFY(serverPort > 0);
        std::thread serving([&] { server.listen_after_bind(); });

        // Two requests on one kept-alive connection, then one on another; both closed before the
        // server stops, which otherwise waits out the kept-alive one.
        bool sent = false;
        {
            httplib::Client first("127.0.0.1", serverPort), second("127.0.0.1", serverPort);
            first.set_keep_alive(true);
            const std::string body(50001, 'x');
            sent = first.Post("/part", body, "application/octet-stream") &&
                   first.Post("/part", body, "application/octet-stream") &&
                   second.Post("/part", body, "application/octet-stream");
        }
        server.stop();
        serving.join();
        QVERIFY(sent);
        QCOMPARE(seen.size(), size_t(3));
        for (const Seen& s : seen) {
            QCOMPARE(s.ownPort, serverPort);
            QCOMPARE(s.peerPort, s.remotePort);
        }
        QCOMPARE(seen[0].remotePort, seen[1].remotePort);
        QVERIFY(seen[2].remotePort != seen[0].remotePort);
    }
};

QTEST_GUILESS_MAIN(tst_ServerSocket)
#include "tst_ServerSocket.moc"
