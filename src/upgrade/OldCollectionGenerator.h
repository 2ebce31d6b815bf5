#pragma once

#include <QString>

namespace kestrova {

// Writes collection files of the older formats, filled with seeded content that exercises the
// conversion: apostrophes in every text, a comment of 1000 characters, media names in other spellings,
// shared categories, comma-separated credit texts, encoded roles, user genres, a temporary credit row,
// title extensions and an empty custom caption. The same arguments always give the same rows.
struct OldCollectionOptions {
    QString version;            // one of the thirty older versions
    bool withUncertain = false; // see OldFormat::format
    int movies = 4;             // 0: an empty collection (lookup lists only)
};

// Creates the file (replacing one that exists); throws KestrovaError.
void writeOldCollection(const QString& path, const OldCollectionOptions& options);

} // namespace kestrova
