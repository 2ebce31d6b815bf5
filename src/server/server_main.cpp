// kestrova-server: the online service for Kestrova, and its admin commands on the same data folder.

#include "launcher/UpgradePackage.h"
#include "launcher/UpgradeSignature.h"
#include "server/CollectionImport.h"
#include "server/ServerSetup.h"
#include "server/ServerStore.h"
#include "server/ServiceHandlers.h"
#include "server/StorageMigration.h"
#include "store/AtomicFile.h"
#include "store/KestrovaError.h"
#include "store/Windows1252.h"

#include "KestrovaInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <cstdio>
#include <httplib.h>
#include <iostream>

using namespace kestrova;

namespace {

// Printed to stdout for --help, and to stderr after any command line that cannot be used.
const char* kUsage =
    "usage: kestrova-server COMMAND --data DIR [--database STORAGE] [options]\n"
    "  The data are kept in DIR, or in STORAGE: sqlite:FILE or postgresql://... (several servers may\n"
    "  share one PostgreSQL database); upgrade packages are always kept in DIR.\n"
    "  serve [--listen HOST:PORT]       answer the online service (default 127.0.0.1:8274; port 0 picks "
    "one)\n"
    "        [--threads N] [--session-hours N]\n"
    "  add-user LOGIN NAME EMAIL [--activated]   the password is read from the first line of stdin\n"
    "  activate LOGIN\n"
    "  set-supporter LOGIN [1|0]\n"
    "  set-password LOGIN              the password is read from the first line of stdin\n"
    "  import-collection FILE.ksv      seed the movie data from a collection\n"
    "  discard MOVIE_ID [1|0]          take a movie (a duplicate) out of the service, or back in\n"
    "  set-version-answer LATEST ANSWER   clients older than LATEST (e.g. 2.7.0.8) get ANSWER\n"
    "  add-package FILE                   serve FILE as /packages/NAME (an upgrade package)\n"
    "  publish-upgrade NAME.zlib VERSION ADDRESS --key SECRET.key\n"
    "                                     sign the package, serve it and its .sig, and offer it\n"
    "                                     at ADDRESS to clients older than VERSION\n"
    "  expire-sessions                 end every open session\n"
    "  migrate --from sqlite:FILE --to postgresql://...   copy a server's data to an empty database\n";

// Every failure reported here exits with status 2, the same status as a usage error.
int fail(const QString& message) {
    std::fprintf(stderr, "kestrova-server: %s\n", qPrintable(message));
    return 2;
}

// Fields start empty except listen, threads and session hours, which hold the serve defaults.
struct Args {
    QString command, data, database, from, to, key, listen = QStringLiteral("127.0.0.1:8274");
    QStringList positional;
    bool activated = false;
    int threads = 8;
    int sessionHours = 24;
};

// Returns nullopt for an unknown option, an option without its value, no command, or a command
// without the storage it needs; the first bare word is the command and later words are positional.
std::optional<Args> parse(const QStringList& argv) {
    Args a;
    for (int i = 1; i < argv.size(); ++i) {
        const QString& s = argv[i];
        // Takes the next argument as the current option's value and advances i past it; at the end
        // of argv there is none.
        const auto next = [&]() -> std::optional<QString> {
            if (i + 1 >= argv.size())
                return std::nullopt;
            return argv[++i];
        };
        // Options that take a value; any other "--" word except --activated is rejected.
        static const QStringList valued{QStringLiteral("--data"),    QStringLiteral("--database"),
                                        QStringLiteral("--from"),    QStringLiteral("--to"),
                                        QStringLiteral("--listen"),  QStringLiteral("--key"),
                                        QStringLiteral("--threads"), QStringLiteral("--session-hours")};
        if (valued.contains(s)) {
            const auto v = next();
            if (!v)
                return std::nullopt;
            // Numbers are clamped, not rejected: "--threads 100" becomes 64, and a non-number
            // reads as 0 and becomes 1; session hours run from 1 to 8760, a year.
            if (s == QLatin1String("--data"))
                a.data = *v;
            else if (s == QLatin1String("--database"))
                a.database = *v;
            else if (s == QLatin1String("--from"))
                a.from = *v;
            else if (s == QLatin1String("--to"))
                a.to = *v;
            else if (s == QLatin1String("--key"))
                a.key = *v;
            else if (s == QLatin1String("--listen"))
                a.listen = *v;
            else if (s == QLatin1String("--threads"))
                a.threads = qBound(1, v->toInt(), 64);
            else
                a.sessionHours = qBound(1, v->toInt(), 24 * 365);
        } else if (s == QLatin1String("--activated")) {
            a.activated = true;
        } else if (s.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else if (a.command.isEmpty()) {
            a.command = s;
        } else {
            a.positional << s;
        }
    }
    if (a.command.isEmpty())
        return std::nullopt;
    // migrate needs both --from and --to; every other command needs --data or --database.
    if (a.command == QLatin1String("migrate") ? (a.from.isEmpty() || a.to.isEmpty())
                                              : (a.data.isEmpty() && a.database.isEmpty()))
        return std::nullopt;
    return a;
}

// Only the first line is read; a trailing CR from a Windows line end is dropped, and the UTF-8
// text is stored as Windows-1252 bytes.
QByteArray passwordFromStdin() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Windows1252::encode(QString::fromUtf8(line));
}

int serve(ServerStore& store, const Args& a) {
    // Splitting at the last colon keeps the inner colons of a bracketed IPv6 host such as
    // "[::1]:8274".
    const qsizetype colon = a.listen.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    // Without a colon past the first character, ok stays false and the address is refused.
    const int port = colon > 0 ? a.listen.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port < 0 || port > 65535)
        return fail(QStringLiteral("--listen wants HOST:PORT"));
    // Brackets are removed so bind receives the bare address, e.g. "[::1]" becomes "::1".
    const std::string host =
        a.listen.left(colon).remove(QLatin1Char('[')).remove(QLatin1Char(']')).toStdString();

    httplib::Server server;
    // Upgrade packages placed with "add-package", served as plain files for the launcher's download.
    if (!a.data.isEmpty()) {
        // Packages are served only from DIR; with just --database there is no /packages mount.
        const QString packages = QDir(a.data).filePath(QStringLiteral("packages"));
        QDir().mkpath(packages);
        server.set_mount_point("/packages", QFile::encodeName(packages).toStdString());
    }
    // The store's pool and the server's threads are given the same count.
    store.setPoolSize(a.threads);
    ServiceHandlers::Limits limits;
    // Hours to seconds: the default 24 gives 86400.
    limits.sessionSeconds = qint64(a.sessionHours) * 3600;
    ServiceHandlers handlers(store, limits);
    configureServer(server, handlers, a.threads);

    // Port 0 lets the system choose, and bound then holds the chosen port; a failed fixed bind
    // gives -1.
    const int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        return fail(QStringLiteral("cannot listen on ") + a.listen);
    std::printf("kestrova-server: listening on %s:%d\n", host.c_str(), bound);
    // Flushed at once so a process reading stdout learns the port before listen_after_bind blocks.
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}

int addUser(ServerStore& store, const QString& login, const QString& name, const QString& email,
            bool activated) {
    const QByteArray password = passwordFromStdin();
    if (password.isEmpty())
        return fail(QStringLiteral("no password on stdin"));
    // Hashing happens before the lock, which is then held only for the store work.
    const QByteArray hash = hashPassword(password);
    auto lock = store.lock();
    // A taken login is refused before anything is written.
    if (store.userByLogin(login))
        return fail(QStringLiteral("the login is taken: ") + login);
    const qint64 id = store.addUser(login, hash, name, email, activated);
    // The new user is read back to print the code the store gave it.
    std::printf("kestrova-server: user %lld added (code %s)\n", id,
                store.userByLogin(login)->uid.constData());
    return 0;
}

int setPassword(ServerStore& store, const QString& login) {
    const QByteArray password = passwordFromStdin();
    if (password.isEmpty())
        return fail(QStringLiteral("no password on stdin"));
    const QByteArray hash = hashPassword(password);
    auto lock = store.lock();
    // A false result from setPassword means no user has this login.
    return store.setPassword(login, hash) ? 0 : fail(QStringLiteral("no such login: ") + login);
}

// A copy of the file in the data folder's packages, replacing one of the same name whole.
int addPackage(const QString& data, const QString& path) {
    if (data.isEmpty())
        return fail(QStringLiteral("packages are kept in the folder of --data DIR"));
    const QFileInfo file(path);
    if (!file.isFile())
        return fail(path + QStringLiteral(": no such file"));
    const QString folder = QDir(data).filePath(QStringLiteral("packages"));
    QDir().mkpath(folder);
    try {
        // AtomicFile::copy fills a temporary beside the target and renames it over the old file,
        // so a download never sees a half-copied package.
        AtomicFile::copy(file.absoluteFilePath(), QDir(folder).filePath(file.fileName()));
    } catch (const KestrovaError& e) {
        return fail(e.description());
    }
    std::printf("kestrova-server: /packages/%s\n", qPrintable(file.fileName()));
    return 0;
}

// Signs a package with the publisher's key, serves it with its signature, and offers it.
int publishUpgrade(const QString& data, ServerStore& store, const QStringList& p, const QString& keyFile) {
    // For "abc_12.zlib" the name is "abc_12" and the suffix "zlib".
    const QString name = QFileInfo(p[0]).completeBaseName();
    // Exactly six characters, each a letter, digit, underscore or hyphen.
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_-]{6}$"));
    if (!validName.match(name).hasMatch() || QFileInfo(p[0]).suffix() != u"zlib")
        return fail(QStringLiteral("the package must be named NAME.zlib with six of A-Z a-z 0-9 _ -"));
    if (!UpgradePackage::parseVersion(p[1]))
        return fail(p[1] + QStringLiteral(" is not four numbers such as 2.7.0.8"));
    // StrictMode rejects malformed addresses instead of repairing them; the path must end in the
    // package's file name, e.g. "/abc_12.zlib".
    const QUrl address(p[2], QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() ||
        !address.path().endsWith(u'/' + name + QStringLiteral(".zlib")))
        return fail(QStringLiteral("ADDRESS must be an http(s) address ending in /") + name +
                    QStringLiteral(".zlib"));
    QFile key(keyFile), package(p[0]);
    // Opening stops at the key when it fails, so an open key means the package was the file that
    // could not be read.
    if (!key.open(QIODevice::ReadOnly) || !package.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + (key.isOpen() ? p[0] : keyFile));
    // At most 4096 bytes of the key file are read; an empty result is taken as no key of
    // SecretKeySize.
    const QByteArray secret = UpgradeSignature::decode(key.read(4096), UpgradeSignature::SecretKeySize);
    if (secret.isEmpty())
        return fail(keyFile + QStringLiteral(" holds no signing key"));
    // The signature is written into a scratch folder that is removed when the function returns;
    // addPackage copies it into packages beside the package.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString signature = scratch.filePath(name + QStringLiteral(".zlib.sig"));
    AtomicFile::writeWith(signature, [&](const QString& temp) {
        QFile f(temp);
        // The signature covers the whole package and is stored as base64 with a trailing newline.
        const QByteArray text = UpgradeSignature::sign(package.readAll(), secret).toBase64() + '\n';
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            throw KestrovaError(75, QStringLiteral("Can't write the file ") + temp);
    });
    // The package goes first, then its signature; addPackage has already printed any failure, so
    // only the status is returned here.
    if (addPackage(data, p[0]) != 0 || addPackage(data, signature) != 0)
        return 2;
    auto lock = store.lock();
    // The offer is stored only after both files are in place, so no client is offered a package
    // that cannot yet be downloaded.
    store.setMeta(QStringLiteral("latest_version"), p[1]);
    // Stored as '1', then the name, then the fully encoded address, with no separators.
    store.setMeta(QStringLiteral("version_answer"), u'1' + name + address.toString(QUrl::FullyEncoded));
    return 0;
}

int migrateStorage(const QString& from, const QString& to) {
    const qint64 rows = copyServerData(from, to);
    std::printf("kestrova-server: %lld rows copied\n", rows);
    return 0;
}

int run(const Args& a) {
    // Hashing is set up before any command runs, and a failure stops every command.
    if (!initPasswordHashing())
        return fail(QStringLiteral("libsodium cannot start"));
    // migrate opens its own stores from --from and --to, so no store is made from --data.
    if (a.command == QLatin1String("migrate") && a.positional.isEmpty())
        return migrateStorage(a.from, a.to);
    // --database takes precedence over --data when both are given.
    ServerStore store(a.database.isEmpty() ? a.data : a.database);
    const QStringList& p = a.positional;
    // Each command requires an exact count of positional words; any other count falls through to
    // the usage text.
    const auto need = [&](int n) { return p.size() == n; };
    if (a.command == QLatin1String("serve") && need(0))
        return serve(store, a);
    if (a.command == QLatin1String("add-user") && need(3))
        return addUser(store, p[0], p[1], p[2], a.activated);
    if (a.command == QLatin1String("set-password") && need(1))
        return setPassword(store, p[0]);
    if (a.command == QLatin1String("activate") && need(1)) {
        auto lock = store.lock();
        return store.setActivated(p[0], true) ? 0 : fail(QStringLiteral("no such login: ") + p[0]);
    }
    if (a.command == QLatin1String("set-supporter") && (need(1) || need(2))) {
        auto lock = store.lock();
        // A missing second word, or any word but "0", turns it on.
        const bool on = p.size() == 1 || p[1] != QLatin1String("0");
        return store.setSupporter(p[0], on) ? 0 : fail(QStringLiteral("no such login: ") + p[0]);
    }
    if (a.command == QLatin1String("import-collection") && need(1)) {
        const int n = importCollection(store, p[0]);
        std::printf("kestrova-server: %d movies imported\n", n);
        return 0;
    }
    if (a.command == QLatin1String("discard") && (need(1) || need(2))) {
        bool ok = false;
        const qint64 id = p[0].toLongLong(&ok);
        auto lock = store.lock();
        const bool on = p.size() == 1 || p[1] != QLatin1String("0");
        // A non-numeric id gets the same message as an unknown movie.
        return ok && store.setDiscarded(id, on) ? 0 : fail(QStringLiteral("no such movie: ") + p[0]);
    }
    if (a.command == QLatin1String("add-package") && need(1))
        return addPackage(a.data, p[0]);
    if (a.command == QLatin1String("publish-upgrade") && need(3)) {
        if (a.key.isEmpty())
            return fail(QStringLiteral("publish-upgrade needs --key SECRET.key"));
        return publishUpgrade(a.data, store, p, a.key);
    }
    if (a.command == QLatin1String("set-version-answer") && need(2)) {
        auto lock = store.lock();
        store.setMeta(QStringLiteral("latest_version"), p[0]);
        store.setMeta(QStringLiteral("version_answer"), p[1]);
        return 0;
    }
    if (a.command == QLatin1String("expire-sessions") && need(0)) {
        auto lock = store.lock();
        std::printf("kestrova-server: %d sessions ended\n", store.expireSessions());
        return 0;
    }
    // Reached for an unknown command or a wrong count of words.
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // These are answered before parse, which would reject them for naming no command.
    if (app.arguments().size() == 2 && (app.arguments()[1] == u"--help" || app.arguments()[1] == u"-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (app.arguments().size() == 2 && app.arguments()[1] == u"--version") {
        std::printf("kestrova-server %s\n", KESTROVA_VERSION);
        return 0;
    }
    const auto args = parse(app.arguments());
    if (!args) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Errors thrown from a command become one message on stderr and status 2.
    try {
        return run(*args);
    } catch (const KestrovaError& e) {
        return fail(e.description());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
