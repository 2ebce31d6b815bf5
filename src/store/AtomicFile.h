#pragma once

#include <QString>
#include <functional>

namespace kestrova {

// Writes a file so that a crash, a full disk or a failed write never leaves it half written: the new
// content goes to a temporary file in the target's folder, is synced, and only then renamed over it.
namespace AtomicFile {

// Synced: on disk before the rename (the user's files). Unsynced: still never half written, but a
// power cut may lose it (working copies and courtesy backups, which are made again anyway).
enum class Durability { Synced, Unsynced };

// Temporary files are named ".<name>.kestrova-<pid>-<random>.tmp" beside their target. A symbolic
// link at the target is replaced, never followed; a caller that means the linked file passes
// finalTarget(target).

// Copies source over target. Throws KestrovaError 75 when the target exists read-only, 53 when the
// source is missing, 75 on any other failure; the target is then as it was.
void copy(const QString& source, const QString& target, Durability durability = Durability::Synced);

// The bytes of source into a new file at temp (a temporary of target, which names errors).
void copyBytes(const QString& source, const QString& temp, const QString& target);

// Lets fill() write the temporary file (given its path), then syncs and renames it over target.
void writeWith(const QString& target, const std::function<void(const QString& tempPath)>& fill,
               Durability durability = Durability::Synced);

// The file a write to target replaces (symbolic links followed).
QString finalTarget(const QString& target);

// A new temporary name beside target, for a caller that renames or removes it itself.
QString temporaryFor(const QString& target);

// Whether a file name is one of our temporary files (or a journal beside one).
bool isOurTemporary(const QString& fileName);

// Removes our temporary files in folder whose writing process no longer runs; returns how many.
int removeStale(const QString& folder);

// Test seam: called with the synced temporary file just before the rename. A throw from it
// aborts the write as a crash at that moment would.
void setBeforeRenameHook(std::function<void(const QString& tempPath)> hook);

} // namespace AtomicFile

} // namespace kestrova
