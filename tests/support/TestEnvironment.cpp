/*
 * Gives a test private program, settings and scratch folders. The constructor creates home, config
 * and files inside a QTemporaryDir and points KESTROVA_HOME and XDG_CONFIG_HOME at the first two.
 * The destructor writes the saved values back, and the temporary directory is deleted with the
 * object.
 */
#include "support/TestEnvironment.h"

#include "store/AtomicFile.h"
#include "store/Paths.h"

#include <QDir>

namespace kestrova {

TestEnvironment::TestEnvironment() {
    // Saved before qputenv overwrites them, so the destructor can write them back.
    m_oldHome = qgetenv("KESTROVA_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("files"));
    qputenv("KESTROVA_HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
}

TestEnvironment::~TestEnvironment() {
    qputenv("KESTROVA_HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

QString TestEnvironment::home() const {
    return QDir(m_root.path()).filePath(QStringLiteral("home"));
}

QString TestEnvironment::scratchFolder() const {
    return QDir(m_root.path()).filePath(QStringLiteral("files"));
}

QString TestEnvironment::scratch(const QString& name) const {
    return QDir(scratchFolder()).filePath(name);
}

QString TestEnvironment::newCollection(const QString& name) const {
    const QString path = scratch(name);
    // Relies on Paths::templateFile resolving to a readable template.
    AtomicFile::copy(Paths::templateFile(), path);
    return path;
}

} // namespace kestrova
