#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <array>

namespace kestrova {

class Database;

// The fields of the advanced search. A criterion keeps the field's id, so a custom caption that
// equals a built-in caption never takes the built-in field's place.
enum class SearchFieldId {
    MovieId,
    Title,
    OriginalTitle,
    Director,
    Producer,
    ProductionYear,
    PlayingTime,
    Order,
    Comment,
    DateOfLending,
    StorageRoom,
    StoragePlace,
    StorageShelf,
    PurchasePrice,
    DateOfPurchase,
    SpecialFeatures,
    MovieNumber,
    Upc,
    Custom1,
    Custom2,
    Custom3,
    Custom4,
    Custom5,
    Custom6,
    TitleExtension,
    Tagline,
    Original,
    Uncut,
    EnhancedForWidescreen,
    DigitallyMastered,
    SeenTheMovie,
    GradeUnknown,
    QualityUnknown,
    SoundQualityUnknown,
    LentOut,
    Gift,
    CoverPictureAdded,
    CommercialStop,
    Color,
    Format,
    Grade,
    Quality,
    SoundQuality,
    MarkedForReplacement,
    Recording,
    RecordingSpeed,
    TypeOfCover,
    Actor,
    Writer,
    Genre,
    Dubbing,
    Media,
    MediaFileType,
    MediaCodec,
    LentTo,
    PictureFormat,
    Rating,
    Region,
    AudioFormat,
    SpokenLanguage,
    Subtitle,
    LengthOfTape,
    TypeOfTape
};

// N: numeric comparison; T: text, contains or begins with; L: a value picked from a list.
enum class SearchFieldKind { Numeric, Text, List };

struct SearchField {
    SearchFieldId id;
    QString caption;
    SearchFieldKind kind;
};

namespace SearchFields {
// Every field of the Add dialog with its caption (custom fields take the collection's captions).
QList<SearchField> all(const std::array<QString, 6>& customCaptions);
SearchFieldKind kind(SearchFieldId id);
// The fixed values offered for a list field that does not read a lookup table (empty otherwise).
QStringList fixedValues(SearchFieldId id);
// Actor, spoken language and subtitle criteria store the row's id, not its name.
bool storesId(SearchFieldId id);
// The values a list field offers: its fixed values, or the names of its lookup table in name order
// (enabled genres only; writers: the people credited as writers).
QStringList listValues(SearchFieldId id, Database& db);
// The stored value of a chosen name: the row's id as text for actors, spoken languages and
// subtitles (empty when the name is unknown), the name itself for every other field.
QString storedValue(SearchFieldId id, const QString& name, Database& db);
// "=" followed by six blanks and "(EQUALS)", and so on: the condition list's entries.
QStringList conditions(SearchFieldKind kind);
// The condition a chosen entry stands for.
QString conditionOf(const QString& entry);
} // namespace SearchFields

// One criterion: field, condition ("=", ">", ">=", "<", "<=", "CONTAINS STRING", "BEGINS WITH") and
// value (text; the row id for actors, spoken languages and subtitles).
struct Criteria {
    SearchFieldId FieldId;
    QString Field; // the caption it was chosen by
    QString Condition;
    QString Value;
};

// The criteria of the program's run, in the order they were added. Item and Remove count from 1.
class Criterias {
public:
    Criteria& Add(SearchFieldId fieldId, const QString& field, const QString& condition,
                  const QString& value);
    void Remove(int index);
    const Criteria& Item(int index) const;
    int Count() const { return int(m_items.size()); }
    void clear() { m_items.clear(); }
    QList<Criteria>::const_iterator begin() const { return m_items.begin(); }
    QList<Criteria>::const_iterator end() const { return m_items.end(); }

private:
    QList<Criteria> m_items;
};

struct ComposedQuery {
    QString sql;
    QVariantList params;
};

namespace AdvancedSearch {
// The list query of the movie list filtered by every criterion (joined with AND). Values are bound;
// a criterion that contributes no rule adds nothing.
ComposedQuery compose(const Criterias& criterias);
// The readable "search string" of the search window. Names of actors, spoken languages and
// subtitles are looked up by the stored id.
QString searchString(const Criterias& criterias, Database& db);
// One line of the remove dialog.
QString describe(const Criteria& criteria, Database& db);
} // namespace AdvancedSearch

} // namespace kestrova
