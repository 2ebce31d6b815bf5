#pragma once

#include <QString>
#include <functional>

namespace kestrova {

// The program versions the launcher can start: the installed one (read-only, owned by the package
// manager) and upgrades in "versions/<version>" under the per-user program folder. "versions/current"
// is a symbolic link to the folder in use, replaced in one rename, so an interrupted upgrade always
// leaves the previous choice in place.
class InstalledVersions {
public:
    struct Program {
        QString path;
        QString version; // four parts
        bool upgraded = false;
    };

    // installedProgram: the installed main; installedVersion: its four-part version.
    InstalledVersions(QString installedProgram, QString installedVersion);

    // The newest complete program: the upgrade "current" points to when it is newer than the
    // installed one and its program is there, else the installed one.
    Program active() const;
    bool installedExists() const;

    // Installs the tree of archivePath as version and switches "current" to it. Returns false with
    // *error set when the archive could not be unpacked or holds no valid program; nothing is then
    // changed. afterWrite (a test seam) runs after each step that writes.
    bool install(const QString& archivePath, QString* error);
    // Removes what an interrupted install left: partial folders, a version placed but never switched
    // to and a half-made link.
    void removeLeftovers() const;

    static QString versionsFolder();
    std::function<void(const QString& step)> afterWrite;

private:
    bool placeVersion(const QString& partial, QString* error);
    QString m_installedProgram;
    QString m_installedVersion;
};

} // namespace kestrova
