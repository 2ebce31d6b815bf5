#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrova {

// The program that plays a movie file: the setting "MediaPlayer" holds its command line, to which the
// quoted path of the file is added when a movie is played.
namespace MediaPlayer {

// The command line of the first known player found on the search path; empty when none is found.
QString search();

struct Launch {
    QString program;
    QStringList arguments;
};
// The program and its arguments for a command line and a file: the command is split as a shell
// would split words (quotes group, nothing is expanded) and the file added as one last argument.
// Nothing when the command names no program.
std::optional<Launch> launchFor(const QString& command, const QString& file);

// Plays the movie file: the stored path (relative to the default movie path when it begins with a
// separator) made absolute and handed to the player of the setting "MediaPlayer" as one argument,
// never through a shell. Without a player the user may let one be searched; with none, the desktop's
// default application opens the file.
void play(const QString& moviePath, const QString& defaultMoviePath);

} // namespace MediaPlayer

} // namespace kestrova
