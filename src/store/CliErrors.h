#pragma once

#include <QString>
#include <cstdio>

namespace kestrova::cli {

// A command of kestrova-cli that failed: the reason on stderr, exit status 1.
inline int fail(const QString& message) {
    std::fprintf(stderr, "kestrova-cli: %s\n", qPrintable(message));
    return 1;
}

// Wrong options or arguments: exit status 2, as for every command.
inline int usageError(const QString& message) {
    fail(message);
    return 2;
}

} // namespace kestrova::cli
