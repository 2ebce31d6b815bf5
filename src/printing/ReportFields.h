#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace kestrova {

class QueryResult;

// The movie fields a report column can show, in the order of the wizard's field lists.
namespace ReportFields {

enum class Field {
    None,
    Title,
    MovieID,
    MovieNr,
    Genre,
    Media,
    PlayingTime,
    LentTo,
    Actors,
    Director,
    Producer,
    Writer,
    UPC,
    OriginalTitle,
    Year,
    PictureFormat,
    AudioFormat,
    Rating,
    Custom1,
    Custom2,
    Custom3,
    Custom4,
    Custom5,
    Custom6,
    TitleExtension,
    Tagline,
};

struct Entry {
    Field field;
    QString text;
};

// Every entry in list order, " " (nothing) first; the custom fields show the collection's captions.
QList<Entry> entries(const std::array<QString, 6>& customCaptions);
// The field of an entry text; nothing when no entry has that text.
std::optional<Field> fieldOf(const QString& text, const std::array<QString, 6>& customCaptions);
// Numbers sort by value ("9" before "10"), every other field as text.
bool sortsAsNumber(Field field);
// The heading of the movie list's column that shows this entry ("Year" is "Production year").
QString listHeading(const QString& entryText);

// Reads the fields from the rows of the print query (Filmer::PrintSQL).
class Reader {
public:
    explicit Reader(const QueryResult& result);
    QString value(Field field, int row) const;

private:
    const QueryResult& m_r;
    std::array<int, 32> m_columns{};
};

} // namespace ReportFields

} // namespace kestrova
