#pragma once

#include <QString>

namespace kestrova {

// The service under load: real kestrova-server processes on loopback, many clients at once doing
// searches and movie downloads for a bounded time. Prints throughput, median and 99th-percentile
// latency and errors; false when any request failed or a server would not start.
struct LoadOptions {
    int movies = 200000;
    int clients = 16;
    int seconds = 30;
    int processes = 1;
    QString storage; // empty: a SQLite file of its own; else an empty PostgreSQL database
};
bool runLoad(const LoadOptions& options);

} // namespace kestrova
