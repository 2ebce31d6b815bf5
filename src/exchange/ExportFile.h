#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <functional>
#include <memory>

namespace kestrova {

class Database;

// What the CSV and XML exports share: the file in the program folder's "User" folder, a file that
// is replaced whole or not at all, and the rules about what may be replaced.
namespace ExportFile {

// "<program folder>/User/<name><extension>", the extension appended unless the name already ends in
// it; the "User" folder is made when missing. An empty name, or one with a path separator, gives an
// empty result and the reason in refusal.
QString userPath(const QString& typedName, const QString& extension, QString& refusal);

// The bytes of an export on their way to the file: gathered in a buffer of fixed size and written
// out in large pieces as rows are done, so memory stays the same however many movies there are.
class Writer {
public:
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void append(const char* data, qsizetype size) {
        if (size == 0)
            return; // an empty view may carry no pointer at all, which memcpy must not get
        if (size > m_capacity - m_used)
            makeRoom(size);
        std::memcpy(m_data.get() + m_used, data, size_t(size));
        m_used += size;
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    template <qsizetype N> void append(const char (&literal)[N]) { append(literal, N - 1); }
    void append(char c) {
        if (m_used == m_capacity)
            makeRoom(1);
        m_data[size_t(m_used++)] = c;
    }
    // After each row: writes the gathered bytes once there are enough of them.
    void rowDone() {
        if (m_used >= kFlushAt)
            flush();
    }

private:
    friend int replace(Database&, const QString&, const std::function<int(Writer&)>&);
    static constexpr qsizetype kFlushAt = 1 << 18;
    Writer(int fd, const QString& target);
    void makeRoom(qsizetype size);
    void flush();
    void finish();

    int m_fd;
    QString m_target;
    std::unique_ptr<char[]> m_data;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    qint64 m_written = 0;
};

// What an export wrote: the movies, and for a CSV file in Windows-1252 the values that held
// characters it cannot carry (written with "?" in their place).
struct Result {
    int movies = 0;
    int unwritable = 0;
};

// Writes the export of the collection open in source to path, through a temporary file that is
// renamed over path only when it is complete. write() fills the writer and returns the number of
// movies. With none, nothing is written and an existing file at path stays as it is. Refused with a
// KestrovaError that names the cause, and nothing changed: a path that is the source itself, a
// collection file (a SQLite file, or a name ending in ".ksv"), a folder, a read-only file, a folder
// that is missing or read-only; a full disk says so, and leaves an existing file as it was.
int replace(Database& source, const QString& path, const std::function<int(Writer&)>& write);

// Test seam: asked before each write to the file with the number of bytes already written; a
// non-zero errno value makes that write fail as the system would have (ENOSPC: a full disk).
void setWriteFailureHook(std::function<int(qint64 written)> hook);

// How the dialog's export ended and what the dialog tells: "Finished" (with the count of values that
// Windows-1252 could not carry, if any), the notice that the collection has no movies, or why the
// name was refused (a warning).
struct Outcome {
    bool written = false;
    QString message;
    bool warning = false;
};

// The dialog's "&Export": the path for the typed name, then the export.
Outcome exportToUserFolder(const QString& typedName, const QString& extension,
                           const std::function<Result(const QString& path)>& exportTo);

} // namespace ExportFile

} // namespace kestrova
