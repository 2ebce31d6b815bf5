#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrova {

// Runs tests/archive/zip_fixtures.py, the independent producer and reference of these tests.
namespace ArchiveFixtures {

// Empty on success, else what went wrong (python3 missing, the script's own error output).
QString run(const QStringList& arguments);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

} // namespace ArchiveFixtures

} // namespace kestrova
