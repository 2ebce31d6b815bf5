#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kestrova {

// Builds a small one-disk zip archive in memory: deflated entries with sizes and CRC in their local
// headers, the form our zip reader takes. Entries are recorded as made on Unix, with their
// permission bits, so an executable stays executable when extracted.
class ZipWriter {
public:
    // name uses "/" between folders; mode holds the permission bits (0644, 0755).
    void add(const QString& name, const QByteArray& data, int mode = 0644);
    QByteArray finish() const;

private:
    struct Entry {
        QByteArray name;
        QByteArray data;
        int mode;
    };
    std::vector<Entry> m_entries;
};

} // namespace kestrova
