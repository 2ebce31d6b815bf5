/*
 * Implements the two publisher commands of kestrova-cli. make-upgrade-key creates a signing key
 * pair, and make-upgrade-package builds a package from a program tree and signs it. run() matches
 * the exact argument shape of each command and turns a KestrovaError from either one into a
 * failure through cli::fail. Anything else prints the usage and returns exit code 2.
 */
#include "launcher/UpgradeCli.h"

#include "launcher/UpgradePackage.h"
#include "launcher/UpgradeSignature.h"
#include "store/AtomicFile.h"
#include "store/CliErrors.h"
#include "store/KestrovaError.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace kestrova {

namespace {

using cli::fail;

void writeAtomically(const QString& path, const QByteArray& data, QFile::Permissions permissions) {
    AtomicFile::writeWith(path, [&](const QString& temp) {
        QFile f(temp);
        // Permissions are set on the temporary file before any data goes in. A failed open,
        // permission change, short write or flush throws KestrovaError 75 naming the final path.
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(permissions) || f.write(data) != data.size() ||
            !f.flush())
            throw KestrovaError(75, QStringLiteral("Can't write the file ") + path);
    });
}

int makeKey(const QString& path) {
    // isSymLink also catches a link whose target is missing, which exists() does not count.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return fail(path + QStringLiteral(" already exists; choose another name."));
    const UpgradeSignature::KeyPair keys = UpgradeSignature::generate();
    // The secret key is readable by its owner alone.
    writeAtomically(path, keys.secretKey.toBase64() + '\n', QFile::ReadOwner | QFile::WriteOwner);
    std::printf("public key (build with -DKESTROVA_UPGRADE_PUBLIC_KEY=...): %s\n",
                keys.publicKey.toBase64().constData());
    return 0;
}

int makePackage(const QString& folder, const QString& version, const QString& out, const QString& keyFile) {
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly))
        return fail(keyFile + QStringLiteral(": cannot read the key"));
    // At most 4096 bytes are read, and an empty result from decode is refused.
    const QByteArray secret = UpgradeSignature::decode(key.read(4096), UpgradeSignature::SecretKeySize);
    if (secret.isEmpty())
        return fail(keyFile + QStringLiteral(" holds no signing key"));
    const QByteArray package = UpgradePackage::build(folder, version);
    const QByteArray signature = UpgradeSignature::sign(package, secret);
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // The package and its signature are readable by all, unlike the secret key.
    writeAtomically(out, package, readable);
    writeAtomically(out + QLatin1String(UpgradePackage::kSignatureSuffix), signature.toBase64() + '\n',
                    readable);
    std::printf("wrote %s (%lld bytes) and its signature %s%s\n", qPrintable(out),
                static_cast<long long>(package.size()), qPrintable(out), UpgradePackage::kSignatureSuffix);
    return 0;
}

} // namespace

bool UpgradeCli::handles(const QString& command) {
    return command == u"make-upgrade-key" || command == u"make-upgrade-package";
}

QString UpgradeCli::usage() {
    return QStringLiteral(
        "       kestrova-cli make-upgrade-key SECRET.key\n"
        "                                   a new key pair for signing upgrades; prints\n"
        "                                   the public key the launcher is built with\n"
        "       kestrova-cli make-upgrade-package FOLDER VERSION OUT.zlib --key SECRET.key\n"
        "                                   package a program tree (lib/kestrova/main...)\n"
        "                                   as VERSION (2.7.0.8), signed in OUT.zlib.sig\n");
}

int UpgradeCli::run(const QStringList& args) {
    try {
        // Any other argument count or order falls through to the usage.
        if (args.size() == 2 && args[0] == u"make-upgrade-key")
            return makeKey(args[1]);
        if (args.size() == 6 && args[0] == u"make-upgrade-package" && args[4] == u"--key")
            return makePackage(args[1], args[2], args[3], args[5]);
    } catch (const KestrovaError& e) {
        return fail(e.description());
    }
    // usage() starts each command line with seven spaces. Dropping six gives "usage: kestrova-cli
    // ..." on the first line, and the second command's kestrova-cli lines up under it.
    std::fputs(qPrintable(QStringLiteral("usage:") + usage().mid(6)), stderr);
    return 2;
}

} // namespace kestrova
