// kestrova-cli: headless operations on collection files.
#include "store/AtomicFile.h"
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kestrova-cli new FILE.ksv   create an empty collection\n"
                         "       kestrova-cli info FILE.ksv  print its format version and row counts\n");
    return 2;
}

int fail(const QString& message) {
    std::fprintf(stderr, "kestrova-cli: %s\n", qPrintable(message));
    return 1;
}

int newCollection(const QString& path) {
    if (QFileInfo::exists(path))
        return fail(path + QStringLiteral(" already exists; choose another name."));
    if (!QFileInfo::exists(Paths::templateFile()))
        return fail(QStringLiteral("Can't find new2000.dat (looked in %1).").arg(Paths::resourceFolder()));
    AtomicFile::copy(Paths::templateFile(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::printf("created %s\n", qPrintable(path));
    return 0;
}

int info(const QString& path) {
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1: no such file").arg(path));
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
        if (!db.tableExists(t.name))
            continue;
        const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name)).toLongLong();
        std::printf("%s: %lld\n", qPrintable(t.name), static_cast<long long>(n));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return usage();
    try {
        if (args[1] == u"new")
            return newCollection(args[2]);
        if (args[1] == u"info")
            return info(args[2]);
    } catch (const KestrovaError& e) {
        return fail(e.description());
    }
    return usage();
}
