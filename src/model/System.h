#pragma once

#include <QString>
#include <array>

namespace kestrova {

class Database;

// The collection's own settings: the single row of the table System (SysID 1).
class System {
public:
    explicit System(Database& db) : m_db(&db) {}

    QString Custom1Caption() const { return m_captions[0]; }
    void setCustom1Caption(const QString& caption) { m_captions[0] = caption; }
    QString Custom2Caption() const { return m_captions[1]; }
    void setCustom2Caption(const QString& caption) { m_captions[1] = caption; }
    QString Custom3Caption() const { return m_captions[2]; }
    void setCustom3Caption(const QString& caption) { m_captions[2] = caption; }
    QString Custom4Caption() const { return m_captions[3]; }
    void setCustom4Caption(const QString& caption) { m_captions[3] = caption; }
    QString Custom5Caption() const { return m_captions[4]; }
    void setCustom5Caption(const QString& caption) { m_captions[4] = caption; }
    QString Custom6Caption() const { return m_captions[5]; }
    void setCustom6Caption(const QString& caption) { m_captions[5] = caption; }
    QString AlternativeZEMAURL() const { return m_alternativeZEMAURL; }
    void setAlternativeZEMAURL(const QString& url) { m_alternativeZEMAURL = url; }

    // Folders: blanks trimmed; a folder that is not empty ends in a separator ("/" is added unless it
    // already ends in "/" or in "\" of a Windows path).
    QString DefaultCoverPath() const { return m_defaultCoverPath; }
    void setDefaultCoverPath(const QString& path) { m_defaultCoverPath = folder(path); }
    QString DefaultMoviePath() const { return m_defaultMoviePath; }
    void setDefaultMoviePath(const QString& path) { m_defaultMoviePath = folder(path); }
    QString BackupPath() const { return m_backupPath; } // not stored
    void setBackupPath(const QString& path) { m_backupPath = folder(path); }

    // Without an open collection the captions are "Custom 1" .. "Custom 6" and the result false;
    // false too when the row is missing.
    bool GetSystemParams();
    // Writes the captions, the address and the two folders.
    bool SaveSystemParams();
    bool HämtaVersionsNr(QString& version);
    void SparaVersionsNr();

    static QString folder(const QString& path);

private:
    Database* m_db;
    std::array<QString, 6> m_captions;
    QString m_alternativeZEMAURL;
    QString m_defaultCoverPath;
    QString m_defaultMoviePath;
    QString m_backupPath;
};

} // namespace kestrova
