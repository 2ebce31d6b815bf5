#pragma once

#include <QString>

namespace kestrova {

// Writes a realistic synthetic collection from the template: every lookup used, cast, credits,
// genres, subtitles and spoken languages per movie, varied titles and comments. Same seed, same file.
namespace CollectionGenerator {

struct Options {
    int movies = 1000;
    quint32 seed = 1;
};

// Throws KestrovaError; refuses to overwrite an existing file.
void generate(const QString& path, const Options& options);

} // namespace CollectionGenerator

} // namespace kestrova
