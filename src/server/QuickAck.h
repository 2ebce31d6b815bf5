#pragma once

namespace httplib {
struct Request;
}

namespace kestrova {

// Asks the kernel to acknowledge what this request's connection receives at once. After an answer
// on a kept-alive connection the kernel delays its acknowledgements, and a client that sends a body
// with Nagle's algorithm on (Qt's does) then holds the body's last small segment for that delayed
// acknowledgement: some 40 ms for many a 50 kB upload. Does nothing when the socket is not found.
void acknowledgeAtOnce(const httplib::Request& req);

// The server's socket of the request's connection, -1 when not found.
int connectionSocket(const httplib::Request& req);

} // namespace kestrova
