#pragma once

#include <QString>

namespace kestrova {

// The program that plays a movie file: the setting "MediaPlayer" holds its command line, to which the
// quoted path of the file is added when a movie is played.
namespace MediaPlayer {

// The command line of the first known player found on the search path; empty when none is found.
QString search();

} // namespace MediaPlayer

} // namespace kestrova
