// kestrova-cli: headless operations on collection files.
#include "exchange/ExchangeCli.h"
#include "launcher/UpgradeCli.h"
#include "printing/PrintCli.h"
#include "store/AtomicFile.h"
#include "store/CliErrors.h"
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Schema.h"
#include "store/Version.h"
#include "upgrade/OldCollectionGenerator.h"
#include "upgrade/UpgradeCollection.h"

#include "KestrovaInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace kestrova;

namespace {

// The commands' usage lines, in blocks: a block starts at the line naming its command.
QString commandLines() {
    // The seven-space indent lines the blocks up under "usage: " in helpText. commandHelp finds a
    // block by its first line, which starts with "kestrova-cli " once trimmed, while its
    // continuation lines do not. The lines appended from the other command sets are searched the
    // same way.
    return QStringLiteral(
               "       kestrova-cli new FILE.ksv   create an empty collection\n"
               "       kestrova-cli info FILE.ksv  print its format version and row counts\n"
               "       kestrova-cli convert OLD.ksv NEW.ksv\n"
               "                                   convert a collection of an older version;\n"
               "                                   prints the title extensions to re-enter\n"
               "       kestrova-cli make-old-collection VERSION FILE [MOVIES]\n"
               "                                   write a test collection of an older version\n") +
           ExchangeCli::usage() + PrintCli::usage() + UpgradeCli::usage();
}

QString helpText() {
    return QStringLiteral("usage: kestrova-cli COMMAND ARGUMENTS...\n"
                          "       kestrova-cli COMMAND --help\n"
                          "       kestrova-cli --help | --version\n"
                          "Works on Kestrova collection files without the window.\n\n"
                          "Commands:\n") +
           commandLines() +
           QStringLiteral(
               "\nExit status: 0 done, 1 an error (a missing, damaged or foreign file, a target that\n"
               "exists, a failed import or export), 2 a usage error.\n");
}

// The usage block of one command; empty when there is no such command.
QString commandHelp(const QString& command) {
    QString block;
    // Example for "convert": the "new" and "info" lines name other commands and are skipped. The
    // "convert" line opens the block, and its two indented lines are added. The
    // "make-old-collection" line then ends the block, because a block is already open.
    for (const QString& line : commandLines().split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QStringLiteral("kestrova-cli "))) {
            if (!block.isEmpty())
                break;
            if (trimmed.section(u' ', 1, 1) != command)
                continue;
        }
        if (!block.isEmpty() || trimmed.startsWith(QStringLiteral("kestrova-cli ")))
            block += line + u'\n';
    }
    // The block begins with seven spaces. Dropping six and putting "usage:" in front gives "usage:
    // kestrova-cli convert ...", and the continuation lines keep their indent.
    return block.isEmpty() ? block : QStringLiteral("usage:") + block.mid(6);
}

// Help goes to stderr here. Exit status 2 marks a usage error, so callers can write "return
// usage();".
int usage() {
    std::fputs(qPrintable(helpText()), stderr);
    return 2;
}

using cli::fail;

// A target that must not exist yet; also clears what killed runs left in its folder.
bool refuseExisting(const QString& path) {
    // QFileInfo::exists follows links, so a link to nothing counts as absent. The second test
    // refuses that case too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        fail(path + QStringLiteral(" already exists; choose another name."));
        return true;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        fail(QStringLiteral("The folder %1 does not exist.").arg(folder));
        return true;
    }
    // Stale files are cleared only after both checks pass, so a refused target leaves its folder
    // untouched.
    AtomicFile::removeStale(folder);
    return false;
}

int newCollection(const QString& path) {
    if (refuseExisting(path))
        return 1;
    if (!QFileInfo::exists(Paths::templateFile()))
        return fail(QStringLiteral("Can't find new2000.dat (looked in %1).").arg(Paths::resourceFolder()));
    AtomicFile::copy(Paths::templateFile(), path);
    // Owner read and write, group and others read only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::printf("created %s\n", qPrintable(path));
    return 0;
}

int info(const QString& path) {
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1: no such file").arg(path));
    // info only reads, so the file is opened read-only and not exclusive.
    Database db;
    Database::Options o;
    o.readOnly = true;
    o.exclusive = false;
    QString version;
    try {
        db.open(path, o);
        if (!HämtaVersionsNr(db, version))
            return fail(path + QStringLiteral(" is not a Kestrova collection (no System row)"));
    } catch (const KestrovaError& e) {
        return fail(path + QStringLiteral(" is not a Kestrova collection or is damaged: ") + e.description());
    }
    std::printf("SysVersion: %s\n", qPrintable(version));
    // Only the tables this program knows: names from the file never go into SQL text.
    for (const SchemaTable& t : Schema::current().tables) {
        // A table this program knows but that an older file lacks is skipped, not counted as an
        // error.
        if (!db.tableExists(t.name))
            continue;
        const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name)).toLongLong();
        std::printf("%s: %lld\n", qPrintable(t.name), static_cast<long long>(n));
    }
    return 0;
}

int convert(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("%1: no such file").arg(source));
    // The source is checked first, so a missing source never leads to stale files being cleared in
    // the target's folder.
    if (refuseExisting(target))
        return 1;
    try {
        // convertFile returns the lines to report, and each is printed on its own line.
        for (const QString& line : convertFile(source, target))
            std::printf("%s\n", qPrintable(line));
    } catch (const KestrovaError& e) {
        return fail(e.description());
    }
    return 0;
}

int makeOldCollection(const QString& version, const QString& path, const QString& movies) {
    if (!Version::isOlder(version))
        return fail(version + QStringLiteral(" is not one of the older versions: ") +
                    Version::older().join(QStringLiteral(", ")));
    bool ok = true;
    // When the optional MOVIES argument is absent, args.value(4) yields an empty string and the
    // count is 4. "abc" fails toInt, "-1" fails the range, and "0" is accepted.
    const int count = movies.isEmpty() ? 4 : movies.toInt(&ok);
    if (!ok || count < 0)
        return fail(QStringLiteral("MOVIES must be a number of 0 or more"));
    if (refuseExisting(path))
        return 1;
    writeOldCollection(path, {version, false, count});
    std::printf("created %s (%s, %d movies)\n", qPrintable(path), qPrintable(version), count);
    return 0;
}

// Reports need fonts, so their commands run a GUI application; offscreen, as they show no window.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    // The application's type must be chosen before it is built, so the command is read straight
    // from argv. A platform the user has already set is kept.
    if (argc >= 2 && PrintCli::handles(QString::fromLocal8Bit(argv[1]))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    // The application lives until main returns, because the commands run while it exists.
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    const QStringList args = app.arguments();
    const auto isHelp = [](const QString& a) { return a == u"--help" || a == u"-h"; };
    // Only a lone help argument prints the full help to stdout with status 0. "kestrova-cli info
    // --help" falls through to the per-command help below.
    if (args.size() == 2 && (isHelp(args[1]) || args[1] == u"help")) {
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    }
    if (args.size() == 2 && (args[1] == u"--version" || args[1] == u"-v")) {
        std::printf("kestrova-cli %s\n", KESTROVA_VERSION);
        return 0;
    }
    // Any argument after the command may ask for help. An unknown command, as in "kestrova-cli
    // --help foo", has no block and gets the full usage with status 2.
    if (args.size() >= 3 && std::any_of(args.begin() + 2, args.end(), isHelp)) {
        const QString help = commandHelp(args[1]);
        if (help.isEmpty())
            return usage();
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    // The other command sets are asked first and receive the arguments from the command name on.
    if (args.size() >= 2 && ExchangeCli::handles(args[1]))
        return ExchangeCli::run(args.mid(1));
    if (args.size() >= 2 && PrintCli::handles(args[1]))
        return PrintCli::run(args.mid(1));
    if (args.size() >= 2 && UpgradeCli::handles(args[1]))
        return UpgradeCli::run(args.mid(1));
    // A KestrovaError thrown outside a command's own catch, for example from newCollection or
    // makeOldCollection, is reported here.
    try {
        if (args.size() == 4 && args[1] == u"convert")
            return convert(args[2], args[3]);
        if ((args.size() == 4 || args.size() == 5) && args[1] == u"make-old-collection")
            return makeOldCollection(args[2], args[3], args.value(4));
        // Every remaining built-in command takes exactly one argument. A wrong count, such as
        // "convert A.ksv", ends as a usage error.
        if (args.size() != 3)
            return usage();
        if (args[1] == u"new")
            return newCollection(args[2]);
        if (args[1] == u"info")
            return info(args[2]);
    } catch (const KestrovaError& e) {
        return fail(e.description());
    }
    // Reached for an unknown command given exactly one argument.
    return usage();
}
