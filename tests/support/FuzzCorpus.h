#pragma once

#include <QDir>
#include <QFile>
#include <QTest>
#include <cstddef>
#include <cstdint>

namespace kestrova {

// Replaying the fuzzers' committed seeds (and any input that once broke them) in the ordinary build.
using FuzzEntry = bool (*)(const std::uint8_t* data, std::size_t size);

// One row (target, path) per seed under root/<target>; a target without seeds fails the test.
inline void addFuzzCorpusRows(const QString& root, const QStringList& targets) {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    for (const QString& target : targets) {
        const QDir folder(root + u'/' + target);
        const QStringList files = folder.entryList(QDir::Files);
        QVERIFY2(!files.isEmpty(), qPrintable(QStringLiteral("no seeds in ") + folder.path()));
        for (const QString& file : files)
            QTest::addRow("%s/%s", qPrintable(target), qPrintable(file)) << target << folder.filePath(file);
    }
}

// The seed's bytes through the entry point; false when the file cannot be read or the entry refuses.
inline bool replaySeed(const QString& path, FuzzEntry entry) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    return entry(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
}

} // namespace kestrova
