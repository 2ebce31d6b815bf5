#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

namespace kestrova {

// A columnar report's design as the wizard holds it: up to ten columns, each a field entry with its
// left position and width in twips (kept as typed, so the checks can name what is wrong), one sort
// row with its direction, and the caption.
struct ReportColumn {
    QString field; // the entry text of the field list; " " for nothing
    QString left;
    QString width;
    bool operator==(const ReportColumn&) const = default;
};

enum class SortOrder { None, Ascending, Descending };

struct ReportDesign {
    static constexpr int MaxColumns = 10;
    // The widest a report may be: the sum of a column's left and width, in twips.
    static constexpr int MaxRight = 10200;

    QString caption;
    int count = 5;
    std::array<ReportColumn, MaxColumns> columns;
    int sortRow = 0; // 0-based
    SortOrder order = SortOrder::Ascending;

    // Five columns: title, media, genre, playing time and actors, sorted by the title.
    static ReportDesign predefined();
};

// The first fault of a design that cannot be printed, with the box that gets the focus.
struct DesignFault {
    enum class Box { Field, Left, Width };
    QString message;
    int row; // 0-based
    Box box;
};
std::optional<DesignFault> checkDesign(const ReportDesign& design);

// A position or width as a number of twips; nothing unless the text is a whole number >= 0.
std::optional<int> twips(const QString& text);

// What a report design file (*.rpd) says, line by line: Windows-1252 text, CRLF line ends.
struct RpdContent {
    struct Field {
        QString entry;
        QString left;
        QString width;
    };
    std::optional<QString> caption;
    std::optional<int> count;
    std::map<int, Field> fields; // by 0-based row
    std::optional<int> sortRow;  // 0-based
    bool descending = false;
};

namespace RpdFile {

enum class Status { Loaded, WrongVersion, Error };

// Reads a design file; currentCount is the wizard's count until a "FIELDS:" line sets it. Lines that
// would put a value out of range, and files that are not small text files, are an Error. Throws
// KestrovaError when the file cannot be read.
Status read(const QString& path, int currentCount, RpdContent& content);
// The text of a design file, as bytes.
QByteArray format(const ReportDesign& design);
// Writes the file through a temporary file; throws KestrovaError when it cannot be written.
void write(const QString& path, const ReportDesign& design);
// Puts what a file said into a design; entries that the field list lacks leave their row's field.
void apply(const RpdContent& content, const QStringList& knownEntries, ReportDesign& design);

} // namespace RpdFile

} // namespace kestrova
