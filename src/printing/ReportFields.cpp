/*
 * Turns the wizard's report fields into text read from the print query's rows. entries builds the
 * field list, and fieldOf and listHeading work on its texts. A Reader resolves each field's query
 * column to an index once, keeping one slot per field plus three slots after Tagline for the media
 * parts; value then reads a cell by slot. The Reader keeps a reference to the QueryResult, so the
 * result must outlive it.
 */
#include "printing/ReportFields.h"

#include "store/QueryResult.h"
#include "store/TextTable.h"

namespace kestrova {

namespace ReportFields {

namespace {

// The print query's column behind each field; nullptr for a field made of several columns or none.
const char* columnOf(Field f) {
    switch (f) {
    case Field::Title:
        return "MovFilmNamn";
    case Field::MovieID:
        return "MovFilmNr";
    case Field::MovieNr:
        return "MovBandNr";
    case Field::Genre:
        return "MovGenreText";
    case Field::PlayingTime:
        return "MovFilmLangd";
    case Field::LentTo:
        return "PerNamn";
    case Field::Actors:
        return "MovSkadespelare";
    case Field::Director:
        return "MovRegissor";
    case Field::Producer:
        return "MovProducent";
    case Field::Writer:
        return "movCret10";
    case Field::UPC:
        return "MovUPC";
    case Field::OriginalTitle:
        return "movOriginalTitel";
    case Field::Year:
        return "movProdAr";
    case Field::PictureFormat:
        return "bifNamn";
    case Field::AudioFormat:
        return "ljfNamn";
    case Field::Rating:
        return "algNamn";
    case Field::Custom1:
        return "MovCustom1";
    case Field::Custom2:
        return "MovCustom2";
    case Field::Custom3:
        return "MovCustom3";
    case Field::Custom4:
        return "MovCustom4";
    case Field::Custom5:
        return "movCustom5";
    case Field::Custom6:
        return "movCustom6";
    case Field::TitleExtension:
        return "movTitleExtension";
    case Field::Tagline:
        return "movTagline";
    case Field::None:
    case Field::Media:
        break;
    }
    // None and Media fall through to here, so the Reader leaves their slots at -1 and a None value
    // reads as an empty string.
    return nullptr;
}

// Extra slots of the reader for the three media columns.
constexpr int kMediaType = 26, kMediaFile = 27, kMediaCodec = 28;

} // namespace

// The list is built anew on each call, so the custom entries always carry the captions passed in.
// Index 0 is None, and each later index equals its Field's value.
QList<Entry> entries(const std::array<QString, 6>& c) {
    return {
        {Field::None, QStringLiteral(" ")},
        {Field::Title, HämtaText(100)},
        {Field::MovieID, HämtaText(101)},
        {Field::MovieNr, HämtaText(102)},
        {Field::Genre, QStringLiteral("Genre")},
        {Field::Media, HämtaText(118)},
        {Field::PlayingTime, HämtaText(110)},
        {Field::LentTo, HämtaText(148)},
        {Field::Actors, HämtaText(107)},
        {Field::Director, HämtaText(105)},
        {Field::Producer, HämtaText(106)},
        {Field::Writer, HämtaText(191)},
        {Field::UPC, QStringLiteral("UPC")},
        {Field::OriginalTitle, HämtaText(103)},
        {Field::Year, QStringLiteral("Year")},
        {Field::PictureFormat, HämtaText(210)},
        {Field::AudioFormat, HämtaText(211)},
        {Field::Rating, HämtaText(114)},
        {Field::Custom1, c[0]},
        {Field::Custom2, c[1]},
        {Field::Custom3, c[2]},
        {Field::Custom4, c[3]},
        {Field::Custom5, c[4]},
        {Field::Custom6, c[5]},
        {Field::TitleExtension, QStringLiteral("Title extension")},
        {Field::Tagline, QStringLiteral("Tagline")},
    };
}

std::optional<Field> fieldOf(const QString& text, const std::array<QString, 6>& customCaptions) {
    // A linear search that returns the first match. If a custom caption repeats an earlier text,
    // for example "Genre", that text resolves to Field::Genre and never to the custom field.
    for (const Entry& e : entries(customCaptions))
        if (e.text == text)
            return e.field;
    return std::nullopt;
}

bool sortsAsNumber(Field field) {
    return field == Field::MovieID || field == Field::MovieNr || field == Field::PlayingTime ||
           field == Field::Year;
}

QString listHeading(const QString& entryText) {
    // Only the exact text "Year" gets another heading; every other entry, custom captions
    // included, is its own heading.
    return entryText == u"Year" ? HämtaText(109) : entryText;
}

Reader::Reader(const QueryResult& result) : m_r(result) {
    // Slots that no column is resolved into stay -1 and read as an empty string in value.
    m_columns.fill(-1);
    // The loop index is the Field value, so field f's column lands in slot f. Tagline, 25, is the
    // last field, which leaves slots 26 to 28 for the media parts.
    for (int f = 0; f <= int(Field::Tagline); ++f)
        if (const char* column = columnOf(Field(f)))
            m_columns[size_t(f)] = result.columnIndex(QString::fromLatin1(column));
    m_columns[kMediaType] = result.columnIndex(QStringLiteral("metNamn"));
    m_columns[kMediaFile] = result.columnIndex(QStringLiteral("mefNamn"));
    m_columns[kMediaCodec] = result.columnIndex(QStringLiteral("mecNamn"));
}

QString Reader::value(Field field, int row) const {
    const auto text = [&](int slot) {
        const int column = m_columns[size_t(slot)];
        return column < 0 ? QString() : m_r.text(column, row);
    };
    if (field != Field::Media)
        return text(int(field));
    // The media type, then its file type and codec when they are set.
    QString media = text(kMediaType);
    // No media type means no media text, even when a file type or codec is set.
    if (media.isEmpty())
        return media;
    // Only parts that are not empty are joined: type "A", no file type and codec "C" give "A, C".
    for (const int slot : {kMediaFile, kMediaCodec})
        if (const QString part = text(slot); !part.isEmpty())
            media += QStringLiteral(", ") + part;
    return media;
}

} // namespace ReportFields

} // namespace kestrova
