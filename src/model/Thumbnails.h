#pragma once

#include <QString>

namespace kestrova {

// The local thumbnails in the program folder's "Thumbs": one file per movie, named after its ZEMAb ID.
// File names come only from an id of digits, so nothing outside that folder is ever read or removed.
namespace Thumbnails {

constexpr qint64 kMaxBytes = 25000;
constexpr int kWidth = 170;
constexpr int kHeight = 240;

enum class Check { Ok, TooLarge, WrongWidth, WrongHeight, UnknownType, Unreadable };

// An id that may name a thumbnail file: 1 to 9 digits.
bool isValidId(const QString& id);
QString folder();
// The shown thumbnail of the movie: id + ".gif", ".jpg" or ".png", the first found; empty when none
// or when the id is not valid.
QString find(const QString& id);
// Checks a picture against the thumbnail rules (size in bytes, then width, then height); extension
// receives "gif", "jpg", "png" or "bmp".
Check check(const QString& file, QString* extension = nullptr);
// The message for a refused picture; empty for Ok.
QString message(Check c);
// Copies a checked picture in as the movie's thumbnail, replacing what was there; the file written.
// Throws KestrovaError when it cannot be written.
QString add(const QString& id, const QString& file, const QString& extension);
// Removes every file named id + "." + anything in the folder; the number removed.
int remove(const QString& id);

} // namespace Thumbnails

} // namespace kestrova
