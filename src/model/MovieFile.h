#pragma once

#include <QString>

namespace kestrova {

// The movie's own video file: the stored path and the collection's default movie path.
namespace MovieFile {

// The file to play: a stored path beginning with "\" is relative to the default movie path (doubled
// separators reduced); the result is made absolute.
QString resolve(const QString& moviePath, const QString& defaultMoviePath);
// The path stored for a file the user chose: as chosen without a default path; otherwise a leading
// default path is stripped and the rest stored relative in the collection's form ("\sub\a.mkv").
QString fromChosen(const QString& chosen, const QString& defaultMoviePath);

} // namespace MovieFile

} // namespace kestrova
