#pragma once

#include "server/BoundedTaskQueue.h"
#include "server/ServiceHandlers.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace kestrova {

// The largest segment the server offers its peers: Ethernet's.
constexpr int kSegmentBytes = 1460;

// The one configuration of the HTTP side: workers and a bounded queue of connections, request size
// caps, time-outs and keep-alive limits, then the endpoints. Used by "serve" and by the benchmark.
inline void configureServer(httplib::Server& server, ServiceHandlers& handlers, int threads) {
    server.new_task_queue = [threads] { return new BoundedTaskQueue(size_t(threads), size_t(threads) * 4); };
    // Answers go out at once: headers and body are separate writes, and waiting to merge them
    // (Nagle against delayed ACK) costs each request some 40 ms. Accepted sockets inherit it.
    // The same stall hits a request body that a client (Qt's among them) sends in writes smaller
    // than a segment: on loopback a segment is some 64 kB, so every 16 kB write of a 50 kB backup
    // part waited for our delayed ACK. Offering an Ethernet-sized segment makes each write span
    // full segments, which are acknowledged at once; clients on a real network see no change. The
    // body's small last segment still waits, unless the request is acknowledged at once (QuickAck.h).
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        int segment = kSegmentBytes;
        setsockopt(sock, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    });
    server.set_payload_max_length(256 * 1024);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(2);
    handlers.install(server);
}

} // namespace kestrova
