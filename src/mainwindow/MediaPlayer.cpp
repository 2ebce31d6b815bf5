#include "mainwindow/MediaPlayer.h"

#include <QStandardPaths>

namespace kestrova {

QString MediaPlayer::search() {
    // Players that take a file name on their command line, with what makes each start full screen.
    static const struct {
        const char* program;
        const char* arguments;
    } players[] = {{"mpv", " --fullscreen"},
                   {"vlc", " --fullscreen"},
                   {"mplayer", " -fs"},
                   {"smplayer", " -fullscreen"},
                   {"totem", ""},
                   {"celluloid", ""},
                   {"parole", ""}};
    for (const auto& p : players) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(p.program));
        if (found.isEmpty())
            continue;
        // A path with blanks is quoted, so the command line still names the program whole.
        const QString program = found.contains(u' ') ? u'"' + found + u'"' : found;
        return program + QString::fromLatin1(p.arguments);
    }
    return {};
}

} // namespace kestrova
