#include "server/QuickAck.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace kestrova {

namespace {

int port(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

std::string address(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = a.ss_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(a).sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr);
    return inet_ntop(a.ss_family, raw, text, sizeof text) ? std::string(text) : std::string();
}

// The server's end of the request's connection: its own port the request's local one, its peer the
// request's remote address and port. The client's end, in the same process in tests, has them the
// other way round.
bool isConnection(int fd, const httplib::Request& req) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        port(local) != req.local_port)
        return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        port(peer) != req.remote_port)
        return false;
    return address(peer) == req.remote_addr;
}

} // namespace

// httplib keeps a connection on one worker thread and does not tell its handlers the socket: it is
// looked up once per connection among the open descriptors and remembered by the thread.
int connectionSocket(const httplib::Request& req) {
    thread_local int known = -1;
    if (known >= 0 && isConnection(known, req))
        return known;
    known = -1;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != dirfd(dir) && isConnection(int(fd), req)) {
            known = int(fd);
            break;
        }
    }
    closedir(dir);
    return known;
}

void acknowledgeAtOnce(const httplib::Request& req) {
    const int fd = connectionSocket(req);
    if (fd < 0)
        return;
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &yes, sizeof yes);
}

} // namespace kestrova
