/*
 * Provides the predefined report design, the checks on a design's boxes, and the reading and
 * writing of report design files. read takes a Windows-1252 file of limited size line by line into
 * an RpdContent, and apply merges that content into a design; format and write produce the file
 * text with CRLF line ends and write it through AtomicFile. twips is the one number parser for
 * positions, widths, the column count and the sort row.
 */
#include "printing/ReportDesign.h"

#include "store/AtomicFile.h"
#include "store/KestrovaError.h"
#include "store/TextTable.h"
#include "store/Windows1252.h"

#include <QFile>
#include <QStringList>

namespace kestrova {

namespace {

// A design file holds about a dozen short lines; anything much larger is not one.
constexpr qint64 kMaxFileBytes = 64 * 1024;
// A decoded line longer than this makes the whole file an error.
constexpr qsizetype kMaxLineChars = 4096;

} // namespace

ReportDesign ReportDesign::predefined() {
    ReportDesign d;
    d.count = 5;
    // Positions and widths are twips as text; only the first five columns are used, and the rest
    // hold a single-space entry with empty boxes, as apply also leaves unused columns.
    d.columns[0] = {HämtaText(100), QStringLiteral("100"), QStringLiteral("3900")};
    d.columns[1] = {HämtaText(118), QStringLiteral("3000"), QStringLiteral("1500")};
    d.columns[2] = {QStringLiteral("Genre"), QStringLiteral("4500"), QStringLiteral("1000")};
    d.columns[3] = {HämtaText(110), QStringLiteral("5500"), QStringLiteral("1000")};
    d.columns[4] = {HämtaText(107), QStringLiteral("6500"), QStringLiteral("3500")};
    for (int i = 5; i < MaxColumns; ++i)
        d.columns[size_t(i)] = {QStringLiteral(" "), QString(), QString()};
    d.sortRow = 0;
    d.order = SortOrder::Ascending;
    return d;
}

// Only one to nine ASCII digits after trimming are accepted, so signs, separators and decimals are
// refused and the value always fits an int: " 0300 " gives 300, "1e3" and "-5" give nothing.
std::optional<int> twips(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toInt();
}

std::optional<DesignFault> checkDesign(const ReportDesign& d) {
    using Box = DesignFault::Box;
    // The used columns are checked in order and the first fault returns, with its column index and
    // the box to point at.
    for (int i = 0; i < d.count && i < ReportDesign::MaxColumns; ++i) {
        const ReportColumn& c = d.columns[size_t(i)];
        const QString n = QString::number(i + 1);
        if (c.field.trimmed().isEmpty())
            return DesignFault{QStringLiteral("You must select a database field for Field ") + n, i,
                               Box::Field};
        if (c.left.trimmed().isEmpty())
            return DesignFault{QStringLiteral("Left position must be defined for Field ") + n, i, Box::Left};
        const std::optional<int> left = twips(c.left);
        if (!left)
            return DesignFault{QStringLiteral("Left position must be numeric for Field ") + n, i, Box::Left};
        if (c.width.trimmed().isEmpty())
            return DesignFault{QStringLiteral("Width must be defined for Field ") + n, i, Box::Width};
        const std::optional<int> width = twips(c.width);
        if (!width)
            return DesignFault{QStringLiteral("Width must be numeric for Field ") + n, i, Box::Width};
        // The sum is taken as qint64, so two nine-digit values cannot overflow before the
        // comparison with MaxRight.
        if (qint64(*left) + *width > ReportDesign::MaxRight)
            return DesignFault{QStringLiteral("The sum of left and width may not exceed 10200"), i,
                               Box::Left};
    }
    return std::nullopt;
}

namespace RpdFile {

namespace {

// A box value read from a file: empty, or a number that keeps the column on the page.
bool plausible(const QString& text) {
    // A value is acceptable when empty, or a twips number not beyond MaxRight.
    return text.trimmed().isEmpty() || (twips(text) && *twips(text) <= ReportDesign::MaxRight);
}

bool readField(const QString& rest, RpdContent::Field& field) {
    const qsizetype first = rest.indexOf(u',');
    const qsizetype second = first < 0 ? -1 : rest.indexOf(u',', first + 1);
    if (second < 0)
        return false;
    // The text after "FIELDn:" is split at its first two commas: "Title,100,3900" gives entry
    // "Title", left "100" and width "3900"; the entry is not trimmed, left and width are, and any
    // further comma stays in the width, which then fails the number check.
    field = {rest.left(first), rest.mid(first + 1, second - first - 1).trimmed(),
             rest.mid(second + 1).trimmed()};
    if (!plausible(field.left) || !plausible(field.width))
        return false;
    const std::optional<int> left = twips(field.left), width = twips(field.width);
    // The sum is checked only when both boxes are numbers; empty boxes pass here and are refused
    // later by checkDesign.
    return !left || !width || *left + *width <= ReportDesign::MaxRight;
}

// One line; false when it is an error of the design.
bool readLine(const QString& line, QString& version, int& count, RpdContent& c) {
    const auto rest = [&](const QString& key) { return line.mid(key.size()); };
    if (line.startsWith(u"PW_VERSION:")) {
        version = rest(QStringLiteral("PW_VERSION:")).trimmed();
    } else if (line.startsWith(u"CAPTION:")) {
        if (const QString caption = rest(QStringLiteral("CAPTION:")).trimmed(); !caption.isEmpty())
            c.caption = caption;
    } else if (line.startsWith(u"FIELDS:")) {
        // The count must be 1..MaxColumns; the local count is updated too, so later FIELDn and
        // SORT lines are read against it while earlier ones were read against the previous count.
        const std::optional<int> n = twips(rest(QStringLiteral("FIELDS:")));
        if (!n || *n < 1 || *n > ReportDesign::MaxColumns)
            return false;
        c.count = count = *n;
    } else if (line.startsWith(u"SORT:")) {
        // A SORT line counts only after a "1.1" version line; in a 1.0 file, or before any version
        // line, it is ignored.
        if (version != u"1.1")
            return true;
        const QString value = rest(QStringLiteral("SORT:"));
        // The last character is the direction and the digits before it are the 1-based row:
        // "SORT:3D" gives row 2, descending, while "SORT:3" leaves no digits and is an error; any
        // last character other than 'D' means ascending.
        const std::optional<int> row = value.isEmpty() ? std::nullopt : twips(value.chopped(1));
        if (!row || *row < 1 || *row > count)
            return false;
        c.sortRow = *row - 1;
        c.descending = value.endsWith(u'D');
    } else {
        // A line matching no key, such as the file's comment line, is ignored; "FIELD1:" does not
        // match a "FIELD10:" line because the colon differs.
        for (int i = 1; i <= count; ++i) {
            const QString key = QStringLiteral("FIELD%1:").arg(i);
            if (!line.startsWith(key))
                continue;
            RpdContent::Field field;
            if (!readField(rest(key), field))
                return false;
            c.fields[i - 1] = field;
        }
    }
    return true;
}

} // namespace

Status read(const QString& path, int currentCount, RpdContent& content) {
    QFile file(path);
    // A file that cannot be opened throws instead of returning a status.
    if (!file.open(QIODevice::ReadOnly))
        throw KestrovaError(ErrorNumber::FileNotFound, file.errorString() + QStringLiteral(": ") + path,
                            QStringLiteral("RpdFile"));
    if (file.size() > kMaxFileBytes)
        return Status::Error;
    // The size is checked both as reported and as actually read, one byte over the limit at most,
    // so a file that grows meanwhile is still refused; a NUL byte marks it as not text.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes || bytes.contains('\0'))
        return Status::Error;
    content = RpdContent{};
    QString version;
    // The count starts from the caller's, clamped to 1..MaxColumns, for files whose FIELD lines
    // come before or without a FIELDS line.
    int count = qBound(1, currentCount, int(ReportDesign::MaxColumns));
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = Windows1252::decode(raw);
        if (line.size() > kMaxLineChars)
            return Status::Error;
        // Any version other than 1.0 or 1.1 stops the read with WrongVersion before readLine
        // stores it.
        if (line.startsWith(u"PW_VERSION:")) {
            const QString v = line.mid(11).trimmed();
            if (v != u"1.0" && v != u"1.1")
                return Status::WrongVersion;
        }
        if (!readLine(line, version, count, content))
            return Status::Error;
    }
    // Without a FIELDS line the starting count is stored, so a loaded content always carries a
    // count.
    if (!content.count)
        content.count = count;
    return Status::Loaded;
}

QByteArray format(const ReportDesign& d) {
    QStringList lines{QStringLiteral("// Kestrova report design"), QStringLiteral("PW_VERSION:1.1"),
                      QStringLiteral("CAPTION:") + d.caption, QStringLiteral("FIELDS:%1").arg(d.count)};
    for (int i = 0; i < d.count && i < ReportDesign::MaxColumns; ++i) {
        const ReportColumn& c = d.columns[size_t(i)];
        lines << QStringLiteral("FIELD%1:%2,%3,%4").arg(i + 1).arg(c.field, c.left, c.width);
    }
    // An order that is neither ascending nor descending is written as a space, which read takes as
    // ascending.
    const QChar order = d.order == SortOrder::Ascending    ? u'A'
                        : d.order == SortOrder::Descending ? u'D'
                                                           : u' ';
    // For example sortRow 2 descending is written as "SORT:3D".
    lines << QStringLiteral("SORT:%1").arg(d.sortRow + 1) + order;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += Windows1252::encode(line) + "\r\n";
    return bytes;
}

void write(const QString& path, const ReportDesign& design) {
    const QByteArray bytes = format(design);
    // Any failure to open, write fully or flush the temporary file throws a KestrovaError naming
    // the target path.
    AtomicFile::writeWith(path, [&](const QString& temp) {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
            !f.flush())
            throw KestrovaError(ErrorNumber::PathFileAccess, f.errorString() + QStringLiteral(": ") + path,
                                QStringLiteral("RpdFile"));
    });
}

void apply(const RpdContent& content, const QStringList& knownEntries, ReportDesign& d) {
    if (content.caption)
        d.caption = *content.caption;
    if (content.count)
        d.count = *content.count;
    for (const auto& [row, field] : content.fields) {
        ReportColumn& c = d.columns[size_t(row)];
        // An entry not among the known ones leaves the column's previous field, but its left and
        // width are always taken from the file.
        if (knownEntries.contains(field.entry))
            c.field = field.entry;
        c.left = field.left;
        c.width = field.width;
    }
    // The sort changes only when the file had a SORT line that read accepted.
    if (content.sortRow) {
        d.sortRow = *content.sortRow;
        d.order = content.descending ? SortOrder::Descending : SortOrder::Ascending;
    }
    // Columns beyond the count are reset to a blank entry and empty boxes.
    for (int i = d.count; i < ReportDesign::MaxColumns; ++i)
        d.columns[size_t(i)] = {QStringLiteral(" "), QString(), QString()};
}

} // namespace RpdFile

} // namespace kestrova
