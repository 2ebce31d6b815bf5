/*
 * Builds the advanced movie search: a table of searchable fields with their captions and kinds,
 * the values and conditions each field offers, and the translation of a list of criteria into one
 * SQL query with bound parameters and into text a user reads. compose hands each criterion to
 * condition(), which picks a builder by field. Each builder either writes one SQL fragment plus
 * the values for its placeholders, or returns false, and compose leaves a false criterion out of
 * the query. Actor, subtitle and spoken language keep an id in Criteria::Value: storedValue turns
 * a chosen name into it, and lookupName turns it back for display.
 */
#include "search/Criteria.h"

#include "TextIds.h"
#include "model/Filmer.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/TextTable.h"

namespace kestrova {

namespace {

using Id = SearchFieldId;
using Kind = SearchFieldKind;

// Writers are credited as "Written by" (3) by the online service and the credits dialog, and as
// "Based on book by" (10) by the CSV import and the conversion of older files: the Writer field
// covers both.
#define KESTROVA_WRITER_CREDIT_TYPES "(3, 10)"

// The Custom1–Custom6 rows have neither a text number nor a literal; SearchFields::all takes their
// captions from the caller instead.
struct FieldDef {
    Id id;
    int text; // text number of the caption; 0 when literal
    const char* literal;
    Kind kind;
};

// In the order the composer recognises them.
const FieldDef kFields[] = {
    {Id::MovieId, 101, nullptr, Kind::Numeric},
    {Id::Actor, 336, nullptr, Kind::List},
    {Id::Dubbing, 333, nullptr, Kind::List},
    {Id::LentTo, 148, nullptr, Kind::List},
    {Id::Media, 118, nullptr, Kind::List},
    {Id::MediaFileType, 0, "Media file type", Kind::List},
    {Id::MediaCodec, 0, "Media codec", Kind::List},
    {Id::PictureFormat, 210, nullptr, Kind::List},
    {Id::Rating, 114, nullptr, Kind::List},
    {Id::Region, 313, nullptr, Kind::List},
    {Id::AudioFormat, 211, nullptr, Kind::List},
    {Id::Subtitle, 334, nullptr, Kind::List},
    {Id::SpokenLanguage, 335, nullptr, Kind::List},
    {Id::LengthOfTape, 130, nullptr, Kind::List},
    {Id::TypeOfTape, 129, nullptr, Kind::List},
    {Id::Color, 154, nullptr, Kind::List},
    {Id::Format, 347, nullptr, Kind::List},
    {Id::Grade, 142, nullptr, Kind::List},
    {Id::Quality, 143, nullptr, Kind::List},
    {Id::SoundQuality, 144, nullptr, Kind::List},
    {Id::MarkedForReplacement, 21, nullptr, Kind::List},
    {Id::Recording, 122, nullptr, Kind::List},
    {Id::RecordingSpeed, 127, nullptr, Kind::List},
    {Id::TypeOfCover, 150, nullptr, Kind::List},
    {Id::Genre, 0, "Genre", Kind::List},
    {Id::Writer, 191, nullptr, Kind::List},
    {Id::Comment, 337, nullptr, Kind::Text},
    {Id::DateOfLending, 149, nullptr, Kind::Text},
    {Id::DateOfPurchase, 165, nullptr, Kind::Text},
    {Id::Director, 105, nullptr, Kind::Text},
    {Id::Title, 100, nullptr, Kind::Text},
    {Id::Upc, 0, "UPC", Kind::Text},
    {Id::Custom1, 0, nullptr, Kind::Text},
    {Id::Custom2, 0, nullptr, Kind::Text},
    {Id::Custom3, 0, nullptr, Kind::Text},
    {Id::Custom4, 0, nullptr, Kind::Text},
    {Id::Custom5, 0, nullptr, Kind::Text},
    {Id::Custom6, 0, nullptr, Kind::Text},
    {Id::Order, 131, nullptr, Kind::Text},
    {Id::OriginalTitle, 103, nullptr, Kind::Text},
    {Id::PlayingTime, 110, nullptr, Kind::Text},
    {Id::Producer, 106, nullptr, Kind::Text},
    {Id::ProductionYear, 109, nullptr, Kind::Text},
    {Id::PurchasePrice, 163, nullptr, Kind::Text},
    {Id::SpecialFeatures, 214, nullptr, Kind::Text},
    {Id::StorageRoom, 338, nullptr, Kind::Text},
    {Id::StoragePlace, 339, nullptr, Kind::Text},
    {Id::StorageShelf, 340, nullptr, Kind::Text},
    {Id::MovieNumber, 102, nullptr, Kind::Text},
    {Id::TitleExtension, 0, "Title extension", Kind::Text},
    {Id::Tagline, 0, "Tagline", Kind::Text},
    {Id::CoverPictureAdded, 346, nullptr, Kind::List},
    {Id::DigitallyMastered, 341, nullptr, Kind::List},
    {Id::EnhancedForWidescreen, 212, nullptr, Kind::List},
    {Id::Gift, 166, nullptr, Kind::List},
    {Id::GradeUnknown, 342, nullptr, Kind::List},
    {Id::QualityUnknown, 343, nullptr, Kind::List},
    {Id::SoundQualityUnknown, 344, nullptr, Kind::List},
    {Id::LentOut, 345, nullptr, Kind::List},
    {Id::Original, 111, nullptr, Kind::List},
    {Id::CommercialStop, 0, "Recording - Commercial stop", Kind::List},
    {Id::SeenTheMovie, 141, nullptr, Kind::List},
    {Id::Uncut, 112, nullptr, Kind::List},
};

// A linear search of kFields; an id not in the table throws error 5. kind() relies on this, and so
// does searchString through it.
const FieldDef& def(Id id) {
    for (const FieldDef& f : kFields) {
        if (f.id == id)
            return f;
    }
    throw KestrovaError(5, QStringLiteral("Invalid procedure call or argument"),
                        QStringLiteral("AdvancedSearch"));
}

// Maps each custom field to its index in the six-entry customCaptions array; every other field
// gives -1.
int customIndex(Id id) {
    switch (id) {
    case Id::Custom1:
        return 0;
    case Id::Custom2:
        return 1;
    case Id::Custom3:
        return 2;
    case Id::Custom4:
        return 3;
    case Id::Custom5:
        return 4;
    case Id::Custom6:
        return 5;
    default:
        return -1;
    }
}

// The fields offered as TRUE/FALSE. These are the fields flagColumn knows, plus CoverPictureAdded,
// which has no flag column and is matched through its cover path in choiceCondition.
bool isFlagField(Id id) {
    switch (id) {
    case Id::Original:
    case Id::Uncut:
    case Id::EnhancedForWidescreen:
    case Id::DigitallyMastered:
    case Id::SeenTheMovie:
    case Id::GradeUnknown:
    case Id::QualityUnknown:
    case Id::SoundQualityUnknown:
    case Id::LentOut:
    case Id::Gift:
    case Id::CoverPictureAdded:
    case Id::CommercialStop:
        return true;
    default:
        return false;
    }
}

// Fields whose search-string value is a name shown between quotes after " = ".
bool quotedNameField(Id id) {
    switch (id) {
    case Id::Writer:
    case Id::Genre:
    case Id::Dubbing:
    case Id::Media:
    case Id::MediaFileType:
    case Id::MediaCodec:
    case Id::LentTo:
    case Id::PictureFormat:
    case Id::Rating:
    case Id::Region:
    case Id::AudioFormat:
    case Id::LengthOfTape:
    case Id::TypeOfTape:
        return true;
    default:
        return false;
    }
}

// nullptr sends columnCondition on to the text columns and then the name links.
const char* flagColumn(Id id) {
    switch (id) {
    case Id::Original:
        return "MovOriginal";
    case Id::Uncut:
        return "MovOklippt";
    case Id::EnhancedForWidescreen:
        return "MovEnhancedForWSTV";
    case Id::DigitallyMastered:
        return "MovDigitallyMastered";
    case Id::SeenTheMovie:
        return "MovSettFilmen";
    case Id::GradeUnknown:
        return "MovVetEjBetyg";
    case Id::QualityUnknown:
        return "MovVetEjKvalitet";
    case Id::SoundQualityUnknown:
        return "MovVetEjLjudKvalitet";
    case Id::LentOut:
        return "MovUtlanad";
    case Id::Gift:
        return "MovGava";
    case Id::CommercialStop:
        return "MovPaus";
    default:
        return nullptr;
    }
}

// Comment and SpecialFeatures are absent because their text is spread over numbered columns;
// piecedTextCondition handles them.
const char* textColumn(Id id) {
    switch (id) {
    case Id::DateOfLending:
        return "MovUtlaningsDatum";
    case Id::DateOfPurchase:
        return "MovInforskDatum";
    case Id::Director:
        return "MovRegissor";
    case Id::Title:
        return "MovFilmNamn";
    case Id::Upc:
        return "MovUPC";
    case Id::Custom1:
        return "MovCustom1";
    case Id::Custom2:
        return "MovCustom2";
    case Id::Custom3:
        return "MovCustom3";
    case Id::Custom4:
        return "MovCustom4";
    case Id::Custom5:
        return "MovCustom5";
    case Id::Custom6:
        return "MovCustom6";
    case Id::Order:
        return "MovOrdning";
    case Id::OriginalTitle:
        return "MovOriginalTitel";
    case Id::PlayingTime:
        return "MovFilmLangd";
    case Id::Producer:
        return "MovProducent";
    case Id::ProductionYear:
        return "MovProdAr";
    case Id::PurchasePrice:
        return "MovInkopsPris";
    case Id::StorageRoom:
        return "MovRum";
    case Id::StoragePlace:
        return "MovPlats";
    case Id::StorageShelf:
        return "MovHylla";
    case Id::MovieNumber:
        return "MovBandNr";
    case Id::TitleExtension:
        return "MovTitleExtension";
    case Id::Tagline:
        return "MovTagline";
    default:
        return nullptr;
    }
}

// A name that a movie links to through one of its columns: table, key, name, the movie's column.
struct NameLink {
    const char* table;
    const char* key;
    const char* name;
    const char* column;
};

// Serves both the conditions, which match the name through the link, and listValues, which lists
// every name in the linked table. Dubbing and SpokenLanguage share the Dubbningar table, but
// SpokenLanguage is matched by id through keyedRowCondition.
bool nameLink(Id id, NameLink& link) {
    switch (id) {
    case Id::Dubbing:
        link = {"Dubbningar", "DubID", "DubNamn", "MovDubID"};
        return true;
    case Id::LentTo:
        link = {"Personer", "PerID", "PerNamn", "MovPerID"};
        return true;
    case Id::Media:
        link = {"MediaTyp", "MetID", "MetNamn", "MovMetID"};
        return true;
    case Id::MediaFileType:
        link = {"MediaFil", "MefID", "MefNamn", "MovMefID"};
        return true;
    case Id::MediaCodec:
        link = {"MediaCodec", "MecID", "MecNamn", "MovMecID"};
        return true;
    case Id::PictureFormat:
        link = {"Bildformat", "BifID", "BifNamn", "MovBifID"};
        return true;
    case Id::Rating:
        link = {"Aldersgranser", "AlgID", "AlgNamn", "MovAlgID"};
        return true;
    case Id::Region:
        link = {"Regioner", "RegID", "RegNamn", "MovRegID"};
        return true;
    case Id::AudioFormat:
        link = {"Ljudformat", "LjfID", "LjfNamn", "MovLjfID"};
        return true;
    case Id::LengthOfTape:
        link = {"Bandlangder", "BalID", "BalNamn", "MovBalID"};
        return true;
    case Id::TypeOfTape:
        link = {"Bandtyper", "BatID", "BatNamn", "MovBatID"};
        return true;
    default:
        return false;
    }
}

// Only these two exact strings count. The numeric and list entries from conditions() are reduced
// to a bare operator by conditionOf, so they never match here.
bool isTextCondition(const QString& c) {
    return c == u"CONTAINS STRING" || c == u"BEGINS WITH";
}

bool isOperator(const QString& c) {
    return c == u"=" || c == u">" || c == u">=" || c == u"<" || c == u"<=";
}

// "BEGINS WITH" with value abc gives "abc%", and "CONTAINS STRING" gives "%abc%".
QString likePattern(const Criteria& c) {
    return (c.Condition == u"BEGINS WITH" ? QString() : QStringLiteral("%")) + c.Value + QStringLiteral("%");
}

// The reverse of storedValue: turns a stored id back into its name for display. A value that is
// not a number gives an empty string, and any other field returns the value unchanged.
QString lookupName(Database& db, Id id, const QString& value) {
    const char* sql = nullptr;
    switch (id) {
    case Id::Actor:
        sql = "SELECT ActNamn FROM Skadespelare WHERE ActID=?";
        break;
    case Id::SpokenLanguage:
        sql = "SELECT DubNamn FROM Dubbningar WHERE DubID=?";
        break;
    case Id::Subtitle:
        sql = "SELECT UntNamn FROM Undertexter WHERE UntID=?";
        break;
    default:
        return value;
    }
    bool ok = false;
    const qlonglong key = value.toLongLong(&ok);
    return ok ? db.scalar(QString::fromLatin1(sql), {key}).toString() : QString();
}

// A movie number compared with one of the operators.
bool movieNumberCondition(const Criteria& c, QString& sql, QVariantList& params) {
    // The value is trimmed before parsing, so " 42 " with ">=" gives "MovFilmNr >= ?" with 42. The
    // condition is joined into the SQL only after isOperator accepts it, so it must be a bare
    // operator, as conditionOf produces.
    bool ok = false;
    const qlonglong n = c.Value.trimmed().toLongLong(&ok);
    if (!ok || !isOperator(c.Condition))
        return false;
    sql = QStringLiteral("MovFilmNr ") + c.Condition + QStringLiteral(" ?");
    params << n;
    return true;
}

// Actors, subtitles and spoken languages: a row of the movie's list holds the chosen key.
bool keyedRowCondition(const Criteria& c, QString& sql, QVariantList& params) {
    // Value holds the id that storedValue produced, not a name. When storedValue found no row,
    // Value is empty, toLongLong fails, and the criterion is left out.
    const char* table = nullptr;
    const char* movieColumn = nullptr;
    const char* keyColumn = nullptr;
    switch (c.FieldId) {
    case Id::Actor:
        table = "SkadespelareRad", movieColumn = "AcrMovFilmNr", keyColumn = "AcrActID";
        break;
    case Id::Subtitle:
        table = "UndertexterRad", movieColumn = "UnrMovFilmNr", keyColumn = "UnrUntID";
        break;
    case Id::SpokenLanguage:
        table = "DubbningarRad", movieColumn = "DurMovFilmNr", keyColumn = "DurDubID";
        break;
    default:
        return false;
    }
    bool ok = false;
    const qlonglong key = c.Value.toLongLong(&ok);
    if (!ok)
        return false;
    // For an Actor with id 17 this gives EXISTS (SELECT 1 FROM SkadespelareRad WHERE
    // SkadespelareRad.AcrMovFilmNr = Filmer.MovFilmNr AND SkadespelareRad.AcrActID = ?), with 17
    // bound.
    sql = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %1.%2 = Filmer.MovFilmNr AND %1.%3 = ?)")
              .arg(QLatin1String(table), QLatin1String(movieColumn), QLatin1String(keyColumn));
    params << key;
    return true;
}

// Genres and writers: the movie links to the name.
bool namedRowCondition(const Criteria& c, QString& sql, QVariantList& params) {
    // The name must match exactly; Condition is not read. The writer subquery accepts both credit
    // types that the macro lists.
    if (c.FieldId == Id::Genre)
        sql = QStringLiteral(
            "EXISTS (SELECT 1 FROM MovieGenre INNER JOIN Genre ON Genre.genID = MovieGenre.mgGenreID "
            "WHERE MovieGenre.mgMovieID = Filmer.MovFilmNr AND Genre.genName = ?)");
    else
        sql = QStringLiteral(
            "EXISTS (SELECT 1 FROM Credits INNER JOIN CreditedPeople ON "
            "CreditedPeople.crepID = Credits.creCrepID WHERE Credits.creMovFilmNr = Filmer.MovFilmNr "
            "AND Credits.creCretID IN " KESTROVA_WRITER_CREDIT_TYPES " AND CreditedPeople.crepName = ?)");
    params << c.Value;
    return true;
}

// Colour, format and recording: the shown choice stands for a one-letter code in the column.
bool codedCondition(const Criteria& c, QString& sql, QVariantList& params) {
    // A value that is not one of the shown choices leaves code empty, and the criterion drops out.
    // Recording also requires MovOriginal = 0, so original copies never match a recording choice.
    const QString& v = c.Value;
    QString code;
    switch (c.FieldId) {
    case Id::Color:
        code = v == HämtaText(Txt::Color)         ? QStringLiteral("F")
               : v == HämtaText(Txt::BlackWhite)  ? QStringLiteral("S")
               : v == HämtaText(Txt::Postcolored) ? QStringLiteral("E")
                                                  : QString();
        sql = QStringLiteral("MovFarg = ?");
        break;
    case Id::Format:
        code = v == u"PAL" ? QStringLiteral("P") : v == u"NTSC" ? QStringLiteral("N") : QString();
        sql = QStringLiteral("MovFormat = ?");
        break;
    case Id::Recording:
        code = v == HämtaText(Txt::Copy_123) ? QStringLiteral("K")
               : v == HämtaText(Txt::FromTV) ? QStringLiteral("T")
               : v == u"Commercial channel"  ? QStringLiteral("R")
                                             : QString();
        sql = QStringLiteral("(MovInspelning = ? AND MovOriginal = 0)");
        break;
    default:
        break;
    }
    // The SQL was already written in the switch, so it is cleared to leave nothing behind when no
    // code matched.
    if (code.isEmpty()) {
        sql.clear();
        return false;
    }
    params << code;
    return true;
}

// Grade and the two qualities: a number equal to the column.
bool gradeCondition(const Criteria& c, QString& sql, QVariantList& params) {
    // Condition is ignored: the grade is always compared for equality, even when a non-list
    // condition was given.
    bool ok = false;
    const int n = c.Value.toInt(&ok);
    if (!ok)
        return false;
    const Id id = c.FieldId;
    sql = QLatin1String(id == Id::Grade     ? "MovBetyg"
                        : id == Id::Quality ? "MovKvalitet"
                                            : "MovLjudKvalitet") +
          QStringLiteral(" = ?");
    params << n;
    return true;
}

// Fields whose shown choices each stand for a fixed condition without values.
bool choiceCondition(const Criteria& c, QString& sql) {
    // sql arrives empty from compose. An unmatched choice leaves it empty, and the return then
    // reports no condition.
    const QString& v = c.Value;
    switch (c.FieldId) {
    case Id::MarkedForReplacement:
        if (v == HämtaText(Txt::Replace))
            sql = QStringLiteral("MovOverspKlar = 1");
        else if (v == HämtaText(Txt::MightBeReplaced))
            sql = QStringLiteral("MovOverspEv = 1");
        else if (v == HämtaText(Txt::ReRecord))
            sql = QStringLiteral("MovOverspIgen = 1");
        break;
    case Id::RecordingSpeed:
        if (v == u"Standardplay")
            sql = QStringLiteral("(MovShortPlay = 1 AND MovOriginal = 0)");
        else if (v == HämtaText(Txt::Longplay))
            sql = QStringLiteral("(MovShortPlay = 0 AND MovOriginal = 0)");
        break;
    case Id::TypeOfCover:
        // The older cover flags: an ordinary case, or the original cover.
        if (v == HämtaText(Txt::Ordinary))
            sql = QStringLiteral("MovFordral <> 0");
        else if (v == HämtaText(Txt::Originalcover))
            sql = QStringLiteral("MovOmslag <> 0");
        break;
    case Id::CoverPictureAdded:
        // Any value other than TRUE (in any case) means no picture, which matches an empty path as
        // well as NULL.
        sql = v.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0
                  ? QStringLiteral("MovOmslagSokvag <> ''")
                  : QStringLiteral("(MovOmslagSokvag = '' OR MovOmslagSokvag IS NULL)");
        break;
    default:
        break;
    }
    return !sql.isEmpty();
}

// Comment and special features: a text kept in four numbered columns.
bool piecedTextCondition(const Criteria& c, QString& sql, QVariantList& params) {
    // Only the two text conditions apply here; any other condition drops the criterion.
    const QString p =
        c.FieldId == Id::Comment ? QStringLiteral("MovKommentar") : QStringLiteral("MovSpecFeat");
    if (!isTextCondition(c.Condition))
        return false;
    // The four pieces are one text: a match may cross a piece boundary.
    QStringList pieces;
    // Each piece is wrapped in IFNULL because concatenating a NULL with || yields NULL in SQL,
    // which would keep the whole text from matching.
    for (int i = 1; i <= 4; ++i)
        pieces << QStringLiteral("IFNULL(%1%2,'')").arg(p).arg(i);
    sql = u'(' + pieces.join(QStringLiteral(" || ")) + QStringLiteral(") LIKE ?");
    params << likePattern(c);
    return true;
}

// The remaining fields by their column: a flag, a text, or a linked name.
bool columnCondition(const Criteria& c, QString& sql, QVariantList& params) {
    // The order of the checks matters: flag columns, then text columns, then name links. A field
    // in none of them, or a text field given a non-text condition, yields no condition.
    const Id id = c.FieldId;
    if (const char* flag = flagColumn(id)) {
        // TRUE matches any non-zero flag, and every other value matches 0 or NULL.
        const bool yes = c.Value.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
        sql = yes ? QStringLiteral("%1 <> 0").arg(QLatin1String(flag))
                  : QStringLiteral("(%1 = 0 OR %1 IS NULL)").arg(QLatin1String(flag));
        return true;
    }
    if (const char* column = textColumn(id)) {
        if (!isTextCondition(c.Condition))
            return false;
        sql = QStringLiteral("%1 LIKE ?").arg(QLatin1String(column));
        params << likePattern(c);
        return true;
    }
    NameLink link{};
    if (nameLink(id, link)) {
        sql = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %1.%2 = Filmer.%4 AND %1.%3 = ?)")
                  .arg(QLatin1String(link.table), QLatin1String(link.key), QLatin1String(link.name),
                       QLatin1String(link.column));
        params << c.Value;
        return true;
    }
    return false;
}

// One criterion's condition and its values; false when the field has no rule for the value.
bool condition(const Criteria& c, QString& sql, QVariantList& params) {
    // Each field goes to exactly one builder, and the fields not listed here go to
    // columnCondition.
    switch (c.FieldId) {
    case Id::MovieId:
        return movieNumberCondition(c, sql, params);
    case Id::Actor:
    case Id::Subtitle:
    case Id::SpokenLanguage:
        return keyedRowCondition(c, sql, params);
    case Id::Genre:
    case Id::Writer:
        return namedRowCondition(c, sql, params);
    case Id::Color:
    case Id::Format:
    case Id::Recording:
        return codedCondition(c, sql, params);
    case Id::Grade:
    case Id::Quality:
    case Id::SoundQuality:
        return gradeCondition(c, sql, params);
    case Id::MarkedForReplacement:
    case Id::RecordingSpeed:
    case Id::TypeOfCover:
    case Id::CoverPictureAdded:
        return choiceCondition(c, sql);
    case Id::Comment:
    case Id::SpecialFeatures:
        return piecedTextCondition(c, sql, params);
    default:
        return columnCondition(c, sql, params);
    }
}

} // namespace

// Captions follow the order of kFields. A custom field takes its caption from customCaptions, a
// field with a text number takes the text of that number, and any other field takes its literal.
QList<SearchField> SearchFields::all(const std::array<QString, 6>& customCaptions) {
    QList<SearchField> out;
    for (const FieldDef& f : kFields) {
        const int custom = customIndex(f.id);
        const QString caption = custom >= 0 ? customCaptions[size_t(custom)]
                                : f.text    ? HämtaText(f.text)
                                            : QString::fromUtf8(f.literal);
        out.append({f.id, caption, f.kind});
    }
    return out;
}

SearchFieldKind SearchFields::kind(SearchFieldId id) {
    return def(id).kind;
}

// For these three fields Criteria::Value holds an id; searchString and describe show the name
// through lookupName.
bool SearchFields::storesId(SearchFieldId id) {
    return id == Id::Actor || id == Id::SpokenLanguage || id == Id::Subtitle;
}

// Flag fields offer TRUE and FALSE, and grade and the two qualities offer 1 to 10. An empty list
// means the choices come from the database in listValues.
QStringList SearchFields::fixedValues(SearchFieldId id) {
    if (isFlagField(id))
        return {QStringLiteral("TRUE"), QStringLiteral("FALSE")};
    switch (id) {
    case Id::Color:
        return {HämtaText(Txt::Color), HämtaText(Txt::BlackWhite), HämtaText(Txt::Postcolored)};
    case Id::Format:
        return {QStringLiteral("PAL"), QStringLiteral("NTSC")};
    case Id::Grade:
    case Id::Quality:
    case Id::SoundQuality: {
        QStringList v;
        for (int i = 1; i <= 10; ++i)
            v << QString::number(i);
        return v;
    }
    case Id::MarkedForReplacement:
        return {HämtaText(Txt::Replace), HämtaText(Txt::MightBeReplaced), HämtaText(Txt::ReRecord)};
    case Id::Recording:
        return {HämtaText(Txt::Copy_123), HämtaText(Txt::FromTV), QStringLiteral("Commercial channel")};
    case Id::RecordingSpeed:
        return {QStringLiteral("Standardplay"), HämtaText(Txt::Longplay)};
    case Id::TypeOfCover:
        return {HämtaText(Txt::Ordinary), HämtaText(Txt::Originalcover)};
    default:
        return {};
    }
}

// Fixed choices win; otherwise the names are read from the database, sorted. Dubbing and
// SpokenLanguage list the same Dubbningar names, and a spoken-language choice is later turned into
// its DubID by storedValue.
QStringList SearchFields::listValues(SearchFieldId id, Database& db) {
    const QStringList fixed = fixedValues(id);
    if (!fixed.isEmpty())
        return fixed;
    const char* sql = nullptr;
    switch (id) {
    case Id::Actor:
        sql = "SELECT ActNamn FROM Skadespelare ORDER BY ActNamn";
        break;
    case Id::Writer:
        sql = "SELECT DISTINCT crepName FROM CreditedPeople INNER JOIN Credits ON Credits.creCrepID = "
              "CreditedPeople.crepID WHERE Credits.creCretID IN " KESTROVA_WRITER_CREDIT_TYPES
              " AND Credits.creMovFilmNr < 900000000 "
              "ORDER BY crepName";
        break;
    case Id::Genre:
        sql = "SELECT genName FROM Genre WHERE genEnabled <> 0 ORDER BY genName";
        break;
    case Id::Dubbing:
    case Id::SpokenLanguage:
        sql = "SELECT DubNamn FROM Dubbningar ORDER BY DubNamn";
        break;
    case Id::Subtitle:
        sql = "SELECT UntNamn FROM Undertexter ORDER BY UntNamn";
        break;
    default: {
        NameLink link{};
        if (!nameLink(id, link))
            return {};
        // Any other field with a name link lists every name of its linked table; a field without a
        // link and without fixed values gets an empty list.
        const QueryResult r = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                           .arg(QLatin1String(link.name), QLatin1String(link.table)));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i);
        return out;
    }
    }
    const QueryResult r = db.query(QString::fromLatin1(sql));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(0, i);
    return out;
}

// Turns a chosen name into the id that keyedRowCondition compares. No matching row gives an empty
// string, which keyedRowCondition then rejects. Every other field keeps the name as its value.
QString SearchFields::storedValue(SearchFieldId id, const QString& name, Database& db) {
    const char* sql = nullptr;
    switch (id) {
    case Id::Actor:
        sql = "SELECT ActID FROM Skadespelare WHERE ActNamn=?";
        break;
    case Id::SpokenLanguage:
        sql = "SELECT DubID FROM Dubbningar WHERE DubNamn=?";
        break;
    case Id::Subtitle:
        sql = "SELECT UntID FROM Undertexter WHERE UntNamn=?";
        break;
    default:
        return name;
    }
    const QVariant v = db.scalar(QString::fromLatin1(sql), {name});
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Pads each operator to a fixed width with 8 - 2 × length spaces: "=" gets 6 and ">=" gets 4,
// giving "=      (EQUALS)". conditionOf reads the operator back from the first two characters, so
// no operator may be longer than two.
QStringList SearchFields::conditions(SearchFieldKind kind) {
    const auto entry = [](const char* op, const char* description) {
        const QString o = QString::fromLatin1(op);
        return o + QString(std::max<qsizetype>(0, 8 - 2 * o.size()), u' ') + QString::fromLatin1(description);
    };
    switch (kind) {
    case Kind::Numeric:
        return {entry("=", "(EQUALS)"), entry(">", "(HIGHER THAN)"), entry(">=", "(HIGHER THAN OR EQUALS)"),
                entry("<", "(LESS THAN)"), entry("<=", "(LESS THAN OR EQUALS)")};
    case Kind::Text:
        return {QStringLiteral("CONTAINS STRING"), QStringLiteral("BEGINS WITH")};
    case Kind::List:
        break;
    }
    return {entry("=", "(EQUALS)")};
}

// "= " trims to "=", and ">=" stays ">=". The text conditions come back whole.
QString SearchFields::conditionOf(const QString& entry) {
    if (isTextCondition(entry))
        return entry;
    return entry.left(2).trimmed();
}

// The returned reference points into the list and is only good until the list next changes.
Criteria& Criterias::Add(SearchFieldId fieldId, const QString& field, const QString& condition,
                         const QString& value) {
    m_items.append({fieldId, field, condition, value});
    return m_items.last();
}

// Indexes are 1-based: 1 removes the first criterion, and 0 or more than the count throws error 9.
void Criterias::Remove(int index) {
    if (index < 1 || index > m_items.size())
        throw KestrovaError(9, QStringLiteral("Subscript out of range"), QStringLiteral("Criterias"));
    m_items.removeAt(index - 1);
}

const Criteria& Criterias::Item(int index) const {
    if (index < 1 || index > m_items.size())
        throw KestrovaError(9, QStringLiteral("Subscript out of range"), QStringLiteral("Criterias"));
    return m_items[index - 1];
}

// The parameters of each criterion are appended in the same order as its fragment, so the
// placeholders and values stay aligned across the AND-joined parts. When no criterion yields a
// condition, the base film-list query is returned with no WHERE.
ComposedQuery AdvancedSearch::compose(const Criterias& criterias) {
    ComposedQuery q{Filmer::FilmListSQL(), {}};
    QStringList parts;
    for (const Criteria& c : criterias) {
        QString sql;
        QVariantList params;
        if (condition(c, sql, params)) {
            parts << sql;
            q.params << params;
        }
    }
    if (!parts.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return q;
}

// Lists every criterion, including those that compose leaves out. A text field reads, for example,
// Title CONTAINS STRING "abc", and a list field with a quoted name reads Media = "DVD".
QString AdvancedSearch::searchString(const Criterias& criterias, Database& db) {
    QString s = QStringLiteral("SELECT ALL Movies");
    bool first = true;
    for (const Criteria& c : criterias) {
        s += first ? QStringLiteral(" WHERE\n") : QStringLiteral(" AND\n");
        first = false;
        if (SearchFields::storesId(c.FieldId))
            s += c.Field + QStringLiteral(" = \"") + lookupName(db, c.FieldId, c.Value) + u'"';
        else if (quotedNameField(c.FieldId))
            s += c.Field + QStringLiteral(" = \"") + c.Value + u'"';
        else if (SearchFields::kind(c.FieldId) == SearchFieldKind::Text)
            s += c.Field + u' ' + c.Condition + QStringLiteral(" \"") + c.Value + u'"';
        else
            s += c.Field + u' ' + c.Condition + u' ' + c.Value;
    }
    return s;
}

// The value is quoted when it is a looked-up name or the condition is a text one; for example,
// Actor = "name", but Grade = 5 without quotes.
QString AdvancedSearch::describe(const Criteria& c, Database& db) {
    const bool ids = SearchFields::storesId(c.FieldId);
    const QString value = ids ? lookupName(db, c.FieldId, c.Value) : c.Value;
    const bool quoted = ids || isTextCondition(c.Condition);
    return c.Field + u' ' + c.Condition + u' ' + (quoted ? u'"' + value + u'"' : value);
}

} // namespace kestrova
