#pragma once

#include <QFile>
#include <QString>

// Reads a Windows-1252 text file one line at a time. A line ends at a carriage return, a line feed
// or both; each line is trimmed of blanks at either end and empty lines are passed over.
class CsvLineReader {
public:
    // Throws KestrovaError 53 when the file is missing, 75 when it cannot be read.
    explicit CsvLineReader(const QString& path);

    // The next non-empty line; false at the end of the file.
    bool next(QString& line);

private:
    bool fill();
    qsizetype findBreak() const;

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
};
