#pragma once

#include <QString>

namespace kestrova {

// Where a movie's stored cover path points on this machine. Stored paths may come from Windows
// ("C:\Covers\x.JPG") or be a bare file name in the collection's default cover folder; when the
// path itself is not a file, its file name is looked for in the cover folders. A name is matched
// exactly first, then without regard to letter case (Windows names never differed by case alone);
// among several case-only matches the first in name order is taken.
namespace CoverFiles {

struct Located {
    QString path;           // the file to show; empty when none was found
    bool corrected = false; // path differs from the stored one and should be saved
};

// front: the default cover folder is searched before the program folder's "Covers"; the back cover
// only looks in "Covers".
Located locate(const QString& stored, bool front, const QString& defaultCoverFolder);
// The stored form: the file name alone when the file lies in the default cover folder.
QString storedForm(const QString& path, const QString& defaultCoverFolder);
// The program folder's "Covers".
QString programCovers();

} // namespace CoverFiles

} // namespace kestrova
