#include "exchange/fuzz/FuzzTargets.h"

#include "exchange/CsvLineReader.h"
#include "exchange/SplitCSVLine.h"

#include <QTemporaryFile>
#include <array>

namespace kestrova {

namespace {

// Separators an import offers or a user may type, the empty one (one value a line) included.
const std::array<QString, 6> kSeparators{QStringLiteral(","), QStringLiteral(";"),  QStringLiteral("\t"),
                                         QString(),           QStringLiteral("||"), QStringLiteral("\",")};
const std::array<CsvEncoding, 3> kEncodings{CsvEncoding::Automatic, CsvEncoding::Utf8,
                                            CsvEncoding::Windows1252};

// One file for every input: the reader opens a path.
QTemporaryFile& scratchFile() {
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        qFatal("fuzzCsvReader: no scratch file");
    return file;
}

bool splitsWithinLine(const QString& record, const QString& separator) {
    const QStringList values = SplitCSVLine(record, separator);
    if (values.size() != CountCSVValues(record, separator) || values.size() > record.size() + 1)
        return false;
    qsizetype total = 0;
    for (const QString& v : values)
        total += v.size();
    return total <= record.size();
}

} // namespace

bool fuzzCsvReader(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return true;
    const QString& separator = kSeparators[data[0] % kSeparators.size()];
    const CsvEncoding encoding = kEncodings[(data[0] / kSeparators.size()) % kEncodings.size()];
    const QByteArrayView content(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    QTemporaryFile& file = scratchFile();
    if (!file.resize(0) || !file.seek(0) || file.write(content.data(), content.size()) != content.size() ||
        !file.flush())
        qFatal("fuzzCsvReader: cannot write the scratch file");

    CsvLineReader reader(file.fileName(), encoding, separator);
    CsvLineReader counter(file.fileName(), encoding, separator);
    QString record;
    qsizetype records = 0, characters = 0;
    while (reader.next(record)) {
        // The analysis counts a record's values from its bytes where it can: as many as in its text.
        qsizetype counted = -1;
        if (!counter.nextValueCount(counted) || counted != CountCSVValues(record, separator))
            return false;
        // Every record holds at most the file's bytes, one character or fewer each.
        characters += record.size();
        if (++records > content.size() || characters > content.size())
            return false;
        if (record.isEmpty() || record.front() == u' ' || record.back() == u' ' || record.contains(u'\r'))
            return false;
        if (!splitsWithinLine(record, separator))
            return false;
    }
    qsizetype more = 0;
    return !counter.nextValueCount(more) && reader.encoding() != CsvEncoding::Automatic;
}

} // namespace kestrova
