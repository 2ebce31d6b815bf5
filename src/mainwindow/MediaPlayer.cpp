/*
 * Finds a movie player and starts it on a movie file. play resolves the stored path and reads the
 * player command from the settings. When that command is blank it offers to search the known
 * players, and saves any command found. launchFor then splits the command into a program and
 * arguments, and the file is passed as the last argument. Without a usable command, the file goes
 * to the desktop's default handler as a file URL.
 */
#include "mainwindow/MediaPlayer.h"

#include "model/MovieFile.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kestrova {

// Entries are tried in table order and the first one found wins, so the order is the preference.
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

// Example: command "\"/a b/p\" -fs" with file "/m/x.avi" gives program "/a b/p" and arguments
// ["-fs", "/m/x.avi"]. A blank command splits into no words, and a bare "" gives an empty first
// word; both yield nothing.
std::optional<MediaPlayer::Launch> MediaPlayer::launchFor(const QString& command, const QString& file) {
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty() || words.first().isEmpty())
        return std::nullopt;
    Launch launch;
    launch.program = words.takeFirst();
    launch.arguments = words;
    launch.arguments << file;
    return launch;
}

void MediaPlayer::play(const QString& moviePath, const QString& defaultMoviePath) {
    const QString file = MovieFile::resolve(moviePath, defaultMoviePath);
    // An unresolvable path plays nothing and opens nothing.
    if (file.isEmpty())
        return;
    const QString section = QStringLiteral("Settings");
    QString command = Settings::read(section, QStringLiteral("MediaPlayer"));
    // The user is asked only when the command is blank. Answering No, or a search that finds
    // nothing, leaves it blank, so play falls through to the default handler and nothing is saved.
    if (command.trimmed().isEmpty() &&
        Prompter::current().ask(QStringLiteral("Media Player is missing. Do you want to search for it?"),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Question) == Prompter::Answer::Yes) {
        command = search();
        if (!command.isEmpty())
            Settings::save(section, QStringLiteral("MediaPlayer"), command);
    }
    const auto launch = launchFor(command, file);
    if (launch)
        Prompter::current().startProgram(launch->program, launch->arguments);
    else
        Prompter::current().openUrl(QUrl::fromLocalFile(file).toString());
}

} // namespace kestrova
