/*
 * Loads, saves and deletes one movie row of Filmer together with its cast, credit, subtitle,
 * language and genre rows, and answers lookups over the movie table. A single static column table
 * ties each Filmer column to a Film member through a pointer-to-member. Loading, inserting,
 * updating and the narrowed new-row insert all walk that table in the same order, so placeholders
 * and values line up. Comment and special-features texts are cut into four pieces spread over four
 * columns and joined again on load. Save writes the movie row first, then each child list it was
 * given, then genres. All of this runs in one Transaction that is committed only after the row
 * write succeeds.
 */
#include "model/Film.h"

#include "model/Actor.h"
#include "model/Credit.h"
#include "model/SpokenLanguage.h"
#include "model/Undertext.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Settings.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <variant>

namespace kestrova {

namespace {

// Four pieces of 250 units cover the 1000-unit cap that setKommentar and setSpecialFeatures apply.
constexpr int kPieceLength = 250;

// At most n UTF-16 units from the left, never splitting a surrogate pair.
QString leftChars(const QString& s, qsizetype n) {
    if (s.size() <= n)
        return s;
    // With n=10 and a high surrogate at index 9, only 9 units are kept, so the pair's low half is
    // not left dangling in the next piece.
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// Piece i (0..3) of a comment: 250 units each, a boundary moved back rather than split a pair; the
// last piece takes the rest.
QString piece(const QString& s, int i) {
    qsizetype start = 0;
    // Each earlier piece's real length is added, so a piece shortened to 249 makes the next one
    // start at 249. For example, a 600-unit text gives pieces of 250, 250 and 100 units, and an
    // empty fourth piece.
    for (int k = 0; k < i; ++k)
        start += leftChars(s.mid(start), kPieceLength).size();
    // The fourth piece takes everything left, so the units that shortened boundaries pushed
    // forward are not lost.
    return i == 3 ? s.mid(start) : leftChars(s.mid(start), kPieceLength);
}

// A value as a column's default stands in the table's definition: quoted text or a number.
QString defaultLiteral(const QVariant& v) {
    // The text It's becomes 'It''s', with the quote doubled the way SQL quotes it. A bool or
    // number becomes its digits, for example 0.
    if (v.typeId() == QMetaType::QString)
        return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    return QString::number(v.toLongLong());
}

std::optional<qint32> movieNumber(const QString& text) {
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12. "12a" or an empty string gives no
    // number.
    const qint32 n = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(n) : std::nullopt;
}

} // namespace

// One entry per written column. The variant holds whichever member type the column maps to, and
// std::visit picks the matching branch when reading or writing.
struct Film::Column {
    const char* name;
    std::variant<QString Film::*, qint32 Film::*, bool Film::*> member;
    int piece; // 0..3 for the pieces of Kommentar and SpecialFeatures, else -1
};

// The columns of Filmer that a movie writes, in the order of an insert.
const std::vector<Film::Column>& Film::columns() {
    // Loading relies on the order here: piece 0 of each split text must come before pieces 1 to 3,
    // because piece 0 assigns and the later pieces append.
    static const std::vector<Column> table = {
        {"MovFilmNr", &Film::m_FilmNr, -1},
        {"MovBandNr", &Film::m_BandNr, -1},
        {"MovUPC", &Film::m_UPC, -1},
        {"MovFilmNamn", &Film::m_FilmNamn, -1},
        {"MovGenreText", &Film::m_GenreText, -1},
        {"MovShortPlay", &Film::m_ShortPlay, -1},
        {"MovBetyg", &Film::m_Betyg, -1},
        {"MovKvalitet", &Film::m_Kvalitet, -1},
        {"MovLjudKvalitet", &Film::m_LjudKvalitet, -1},
        {"MovRegissor", &Film::m_Regissör, -1},
        {"MovProducent", &Film::m_Producent, -1},
        {"MovFilmLangd", &Film::m_FilmLängd, -1},
        {"MovBalID", &Film::m_BandLängdID, -1},
        {"MovSkadespelare", &Film::m_Skådespelare, -1},
        {"MovBatID", &Film::m_BandTypID, -1},
        {"MovMedID", &Film::m_MediaID, -1},
        {"MovUntID", &Film::m_UndertextID, -1},
        {"MovOriginal", &Film::m_Original, -1},
        {"MovPerID", &Film::m_PersonID, -1},
        {"MovRegID", &Film::m_RegionID, -1},
        {"MovBifID", &Film::m_BildformatID, -1},
        {"MovLjfID", &Film::m_LjudformatID, -1},
        {"MovUtlanad", &Film::m_Utlånad, -1},
        {"MovInspelning", &Film::m_Inspelning, -1},
        {"MovPaus", &Film::m_PausVidReklam, -1},
        {"MovOrdning", &Film::m_Ordning, -1},
        {"MovProdAr", &Film::m_ProduktionsÅr, -1},
        {"MovBildFormat", &Film::m_Bildformat, -1},
        {"MovOklippt", &Film::m_Oklippt, -1},
        {"MovAlgID", &Film::m_ÅldersgränsID, -1},
        {"MovOriginalTitel", &Film::m_OriginalTitel, -1},
        {"MovTitleExtension", &Film::m_TitleExtension, -1},
        {"MovFormat", &Film::m_Format, -1},
        {"MovLjud", &Film::m_Ljud, -1},
        {"MovDubID", &Film::m_DubbadID, -1},
        {"MovSettFilmen", &Film::m_SettFilmen, -1},
        {"MovRecommended", &Film::m_Recommended, -1},
        {"MovVetEjBetyg", &Film::m_VetEjBetyg, -1},
        {"MovVetEjKvalitet", &Film::m_VetEjKvalitet, -1},
        {"MovVetEjLjudKvalitet", &Film::m_VetEjLjudKvalitet, -1},
        {"MovUtlaningsDatum", &Film::m_UtlåningsDatum, -1},
        {"MovFarg", &Film::m_Färg, -1},
        {"MovInkopsPris", &Film::m_InköpsPris, -1},
        {"MovInforskDatum", &Film::m_InförskDatum, -1},
        {"MovGava", &Film::m_Gåva, -1},
        {"MovRum", &Film::m_Rum, -1},
        {"MovPlats", &Film::m_Plats, -1},
        {"MovHylla", &Film::m_Hylla, -1},
        {"MovOverspKlar", &Film::m_ÖverspKlar, -1},
        {"MovOverspEv", &Film::m_ÖverspEv, -1},
        {"MovOverspIgen", &Film::m_ÖverspIgen, -1},
        {"MovOmslagSokvag", &Film::m_OmslagSökväg1, -1},
        {"MovOmslagSokvag2", &Film::m_OmslagSökväg2, -1},
        {"MovKommentar1", &Film::m_Kommentar, 0},
        {"MovKommentar2", &Film::m_Kommentar, 1},
        {"MovKommentar3", &Film::m_Kommentar, 2},
        {"MovKommentar4", &Film::m_Kommentar, 3},
        {"MovEnhancedForWSTV", &Film::m_EnhancedForWidescreenTVs, -1},
        {"MovSpecFeat1", &Film::m_SpecialFeatures, 0},
        {"MovSpecFeat2", &Film::m_SpecialFeatures, 1},
        {"MovSpecFeat3", &Film::m_SpecialFeatures, 2},
        {"MovSpecFeat4", &Film::m_SpecialFeatures, 3},
        {"MovDigitallyMastered", &Film::m_DigitallyMastered, -1},
        {"MovCustom1", &Film::m_Custom1, -1},
        {"MovCustom2", &Film::m_Custom2, -1},
        {"MovCustom3", &Film::m_Custom3, -1},
        {"MovCustom4", &Film::m_Custom4, -1},
        {"MovMetID", &Film::m_MediaTypID, -1},
        {"MovMefID", &Film::m_MediaFilID, -1},
        {"MovMecID", &Film::m_MediaCodecID, -1},
        {"MovCret10", &Film::m_Cret10, -1},
        {"MovIMDbID", &Film::m_IMDbID, -1},
        {"MovTagline", &Film::m_Tagline, -1},
        {"MovCret3", &Film::m_Cret3, -1},
        {"MovCustom5", &Film::m_Custom5, -1},
        {"MovCustom6", &Film::m_Custom6, -1},
        {"movMoviePath", &Film::m_MoviePath, -1},
        {"MovZEMAbID", &Film::m_ZEMAbID, -1},
        {"MovOnline", &Film::m_Online, -1},
        {"MovNew", &Film::m_NewFlag, -1},
        {"MovEditionID", &Film::m_EditionID, -1},
        {"MovDiscs", &Film::m_Discs, -1},
    };
    return table;
}

// The genre collection works on the same database as the movie.
Film::Film(Database& db) : m_db(&db), m_GenreCollection(db) {}

// Each of these setters cuts its text with leftChars to a fixed length, so a value that is too
// long is shortened rather than refused. For example, a 12-unit band number keeps its first 10
// units.
void Film::setBandNr(const QString& v) {
    m_BandNr = leftChars(v, 10);
}
void Film::setUPC(const QString& v) {
    m_UPC = leftChars(v, 15);
}
void Film::setRegissör(const QString& v) {
    m_Regissör = leftChars(v, 100);
}
void Film::setProducent(const QString& v) {
    m_Producent = leftChars(v, 100);
}
void Film::setFilmLängd(const QString& v) {
    m_FilmLängd = leftChars(v, 10);
}
void Film::setSkådespelare(const QString& v) {
    m_Skådespelare = leftChars(v, 255);
}
void Film::setProduktionsÅr(const QString& v) {
    m_ProduktionsÅr = leftChars(v, 4);
}
void Film::setOriginalTitel(const QString& v) {
    m_OriginalTitel = leftChars(v, 100);
}
void Film::setTitleExtension(const QString& v) {
    m_TitleExtension = leftChars(v, 60);
}
void Film::setInköpsPris(const QString& v) {
    m_InköpsPris = leftChars(v, 10);
}
void Film::setKommentar(const QString& v) {
    m_Kommentar = leftChars(v, 1000);
}
void Film::setSpecialFeatures(const QString& v) {
    m_SpecialFeatures = leftChars(v, 1000);
}
void Film::setCustom1(const QString& v) {
    m_Custom1 = leftChars(v, 50);
}
void Film::setCustom2(const QString& v) {
    m_Custom2 = leftChars(v, 50);
}
void Film::setCustom3(const QString& v) {
    m_Custom3 = leftChars(v, 50);
}
void Film::setCustom4(const QString& v) {
    m_Custom4 = leftChars(v, 50);
}
void Film::setCret10(const QString& v) {
    m_Cret10 = leftChars(v, 100);
}
void Film::setTagline(const QString& v) {
    m_Tagline = leftChars(v, 250);
}
void Film::setCret3(const QString& v) {
    m_Cret3 = leftChars(v, 100);
}
void Film::setCustom5(const QString& v) {
    m_Custom5 = leftChars(v, 50);
}
void Film::setCustom6(const QString& v) {
    m_Custom6 = leftChars(v, 50);
}

void Film::setFilmNamn(const QString& v) {
    QString t = v;
    // One pair of enclosing double quotes is removed: "Alien" in quotes becomes Alien. A lone
    // quote character is kept because the size must be at least 2.
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        t = t.mid(1, t.size() - 2);
    m_FilmNamn = leftChars(t, 100);
}

// A split text gives only its own 250-unit piece. A bool is written as 1 or 0, and a number as it
// is.
QVariant Film::columnValue(const Column& c) const {
    return std::visit(
        [&](auto member) -> QVariant {
            const auto& v = this->*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>)
                return c.piece >= 0 ? piece(v, c.piece) : v;
            else if constexpr (std::is_same_v<V, bool>)
                return v ? 1 : 0;
            else
                return v;
        },
        c.member);
}

bool Film::holdsSameValue(const Column& c, const Film& other) const {
    // Split-text columns compare the whole member, so all four pieces count as one value.
    return std::visit([&](auto member) { return this->*member == other.*member; }, c.member);
}

// Loading

bool Film::Finns(const QString& filmNr) {
    // Text that is not a movie number returns false without a query.
    const auto n = movieNumber(filmNr);
    return n && Finns(*n);
}

bool Film::Finns(qint32 filmNr) {
    // The LEFT JOIN keeps movies that have no matching edition; their editionName comes back
    // empty.
    const QueryResult r = m_db->query(
        QStringLiteral(
            "SELECT movFilmNr,movFilmNamn,movBandNr,"
            "MovGenreText,MovShortPlay,MovBetyg,MovKvalitet,MovLjudKvalitet,"
            "MovRegissor,MovProducent,MovFilmLangd,MovBalID,MovSkadespelare,"
            "MovBatID,MovMedID,MovUntID,MovOriginal,MovPerID,"
            "MovRegID,MovBifID,MovLjfID,MovUtlanad,MovInspelning,"
            "MovPaus,MovOrdning,MovFordral,MovOmslag,MovEtikett,"
            "MovProdAr,MovBildFormat,MovOklippt,MovAlgID,"
            "MovOriginalTitel,MovFormat,MovLjud,MovDubID,MovSettFilmen,"
            "MovVetEjBetyg,MovVetEjKvalitet,MovVetEjLjudKvalitet,MovUtlaningsDatum,MovFarg,"
            "MovInkopsPris,MovInforskDatum,MovGava,MovRum,MovPlats,"
            "MovHylla,MovOverspKlar,MovOverspEv,MovOverspIgen,MovOmslagSokvag,"
            "MovKommentar1,MovKommentar2,MovKommentar3,MovKommentar4,MovEnhancedForWSTV,"
            "MovDigitallyMastered,MovSpecFeat1,MovSpecFeat2,MovSpecFeat3,MovSpecFeat4,"
            "MovUPC,MovCustom1,MovCustom2,MovCustom3,MovCustom4,MovOmslagSokvag2,MovRecommended,"
            "MovMetID,MovMefID,MovMecID,MovTitleExtension,MovCret10,MovIMDbID,movTagline,movCret3,"
            "movCustom5,movCustom6,movMoviePath,movZEMAbID,movOnline,movNew,movEditionID,editionName,"
            "movDiscs"
            " FROM Filmer"
            " LEFT JOIN Edition ON Filmer.movEditionID=Edition.editionID"
            " WHERE MovFilmNr=?"),
        {filmNr});
    // When no movie has that number, the members keep their previous values.
    if (r.isEmpty())
        return false;

    // These texts are rebuilt from their pieces below.
    m_Kommentar.clear();
    m_SpecialFeatures.clear();
    // Every member in the column table is overwritten from the first row, looked up by column
    // name.
    for (const Column& c : columns()) {
        const QString name = QString::fromLatin1(c.name);
        std::visit(
            [&](auto member) {
                auto& v = this->*member;
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, QString>) {
                    // Pieces 1 to 3 are appended to the text that piece 0 assigned.
                    if (c.piece > 0)
                        v += r.text(name, 0);
                    else
                        v = r.text(name, 0);
                } else if constexpr (std::is_same_v<V, bool>) {
                    // Any non-zero stored value reads as true.
                    v = r.number(name, 0) != 0;
                } else {
                    v = qint32(r.number(name, 0));
                }
            },
            c.member);
    }
    m_EditionName = r.text(QStringLiteral("editionName"), 0);

    // The genre list is replaced, not merged. Each genre is keyed by its id as text.
    m_GenreCollection.ClearCollection();
    const QueryResult g = m_db->query(QStringLiteral("SELECT mgGenreID,genName,genSystem FROM MovieGenre"
                                                     " LEFT JOIN Genre ON MovieGenre.mgGenreID=Genre.genID"
                                                     " WHERE mgMovieID=?"),
                                      {m_FilmNr});
    for (int row = 0; row < g.rowCount(); ++row) {
        const qint32 id = qint32(g.number(0, row));
        m_GenreCollection.Add(id, g.text(1, row), QString::number(id));
    }
    return true;
}

// Saving

bool Film::insertRow() {
    // The statement text depends only on the column table: made once.
    static const QString sql = [] {
        // The statement is built once and then reused by every Film, since the column table never
        // changes.
        QStringList names, marks;
        for (const Column& c : columns()) {
            names << QString::fromLatin1(c.name);
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO Filmer(%1) VALUES (%2)").arg(names.join(u','), marks.join(u','));
    }();
    // Values are collected in the same table order as the placeholders.
    QVariantList values;
    values.reserve(qsizetype(columns().size()));
    for (const Column& c : columns())
        values << columnValue(c);
    // Success means exactly one row was inserted.
    return m_db->execute(sql, values) == 1;
}

bool Film::updateRow() {
    // MovFilmNr is left out of SET because it is the key that WHERE matches.
    static const QString sql = [] {
        QStringList sets;
        for (const Column& c : columns()) {
            if (qstrcmp(c.name, "MovFilmNr") != 0)
                sets << QString::fromLatin1(c.name) + QStringLiteral("=?");
        }
        return QStringLiteral("UPDATE Filmer SET %1 WHERE movFilmNr=?").arg(sets.join(u','));
    }();
    QVariantList values;
    for (const Column& c : columns()) {
        if (qstrcmp(c.name, "MovFilmNr") != 0)
            values << columnValue(c);
    }
    // The movie number fills the last placeholder, the one in WHERE.
    values << m_FilmNr;
    return m_db->execute(sql, values) == 1;
}

bool Film::Save(const FilmChildren& children) {
    // The row write and all child writes share this transaction. A failed row write returns before
    // commit.
    Transaction tx(*m_db);
    if (!(m_Ny ? insertRow() : updateRow()))
        return false;
    // A child list that is not supplied leaves that movie's existing rows untouched. A supplied
    // list replaces them all.
    if (children.cast)
        SparaSkådespelare(*children.cast);
    if (children.credits)
        SparaCredits(*children.credits);
    if (children.subtitles)
        SparaUndertexter(*children.subtitles);
    if (children.spokenLanguages)
        SparaSpokenLanguages(*children.spokenLanguages);
    // Genres are always written from m_GenreCollection, even when no child list is given.
    SaveGenres();
    tx.commit();
    return true;
}

// The column set is worked out once, so the same statement can serve many new movies through
// SaveNew.
Film::NewRowInsert::NewRowInsert(Database& db, const QStringList& columns)
    : m_fresh(std::make_shared<Film>(db)) {
    // A column without a default, or with another than a new movie's value, is written.
    QHash<QString, QString> defaults;
    // SQLite's table info gives each column's declared default. Columns without a default come
    // back null and are skipped.
    const QueryResult table =
        db.query(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info('Filmer')"));
    for (int row = 0; row < table.rowCount(); ++row) {
        if (!table.isNull(1, row))
            defaults.insert(table.text(0, row).toLower(), table.text(1, row));
    }
    const std::vector<Column>& all = Film::columns();
    QStringList names, marks;
    for (size_t i = 0; i < all.size(); ++i) {
        const QString name = QString::fromLatin1(all[i].name);
        // Names are compared in lower case, so movMoviePath still finds MovMoviePath.
        const auto stored = defaults.constFind(name.toLower());
        // A column is left to the table's default only if the caller did not ask for it, the table
        // declares a default, and that default reads exactly as a fresh Film would write it. For
        // example, a default of '' matches an empty string, and 0 matches a false bool.
        if (!columns.contains(name, Qt::CaseInsensitive) && stored != defaults.constEnd() &&
            *stored == defaultLiteral(m_fresh->columnValue(all[i]))) {
            m_defaulted.push_back(i);
            continue;
        }
        m_written.push_back(i);
        names << name;
        marks << QStringLiteral("?");
    }
    m_sql = QStringLiteral("INSERT INTO Filmer(%1) VALUES (%2)").arg(names.join(u','), marks.join(u','));
}

// Adds a new movie row and its genres. No cast, credit, subtitle or language rows are written
// here.
bool Film::SaveNew(const NewRowInsert& insert) {
    const std::vector<Column>& all = columns();
    // The short statement is used only when every left-out column still holds the fresh movie's
    // value; otherwise a left-out column would get the table default instead of this movie's
    // value.
    const bool narrow = std::all_of(insert.m_defaulted.begin(), insert.m_defaulted.end(),
                                    [&](size_t i) { return holdsSameValue(all[i], *insert.m_fresh); });
    if (narrow) {
        QVariantList values;
        values.reserve(qsizetype(insert.m_written.size()));
        for (const size_t i : insert.m_written)
            values << columnValue(all[i]);
        if (m_db->execute(insert.m_sql, values) != 1)
            return false;
    } else if (!insertRow()) {
        return false;
    }
    SaveGenres();
    return true;
}

bool Film::KonvSpara() {
    Transaction tx(*m_db);
    // The commit runs whether or not the insert succeeded; the result is returned through ok.
    const bool ok = insertRow();
    tx.commit();
    return ok;
}

int Film::TaBort(const QString& filmNr) {
    // Text that is not a number deletes nothing and returns 0.
    const auto n = movieNumber(filmNr);
    return n ? TaBort(*n) : 0;
}

int Film::TaBort(qint32 filmNr) {
    Transaction tx(*m_db);
    const int rows = m_db->execute(QStringLiteral("DELETE * FROM Filmer WHERE MovFilmNr=?"), {filmNr});
    m_db->execute(QStringLiteral("DELETE * FROM SkadespelareRad WHERE AcrMovFilmNr=?"), {filmNr});
    // The temporary credit rows kept at filmNr plus TemporaryCreditOffset go too. The sum is
    // computed as qint64, so a number such as 2000000000 does not overflow qint32.
    m_db->execute(QStringLiteral("DELETE * FROM Credits WHERE creMovFilmNr=? OR creMovFilmNr=?"),
                  {filmNr, qint64(filmNr) + TemporaryCreditOffset});
    m_db->execute(QStringLiteral("DELETE * FROM UndertexterRad WHERE UnrMovFilmNr=?"), {filmNr});
    m_db->execute(QStringLiteral("DELETE * FROM DubbningarRad WHERE DurMovFilmNr=?"), {filmNr});
    m_db->execute(QStringLiteral("DELETE * FROM MovieGenre WHERE mgMovieID=?"), {filmNr});
    tx.commit();
    // Only the count of movie rows removed is returned, not the child rows.
    return rows;
}

void Film::SaveZEMAbID() {
    // Storing the online id also marks the movie as online.
    m_db->execute(QStringLiteral("UPDATE Filmer SET movZEMAbID=?, MovOnline=1 WHERE movFilmNr=?"),
                  {m_ZEMAbID, m_FilmNr});
}

// Child rows

void Film::SparaSkådespelare(const Actors& cast) {
    // The movie's cast rows are deleted, then one row is inserted per actor in list order. An
    // empty list just removes the cast.
    Transaction tx(*m_db);
    m_db->execute(QStringLiteral("DELETE * FROM SkadespelareRad WHERE AcrMovFilmNr=?"), {m_FilmNr});
    for (const Actor& a : cast) {
        m_db->execute(
            QStringLiteral("INSERT INTO SkadespelareRad(AcrActID,AcrMovFilmNr,AcrRoleText) VALUES (?,?,?)"),
            {a.ActID, m_FilmNr, a.RoleText});
    }
    tx.commit();
}

// This replaces the subtitle rows in the same way as the cast.
void Film::SparaUndertexter(const Undertexter& subtitles) {
    Transaction tx(*m_db);
    m_db->execute(QStringLiteral("DELETE * FROM UndertexterRad WHERE UnrMovFilmNr=?"), {m_FilmNr});
    for (const Undertext& u : subtitles) {
        m_db->execute(QStringLiteral("INSERT INTO UndertexterRad(UnrUntID,UnrMovFilmNr) VALUES (?,?)"),
                      {u.ID, m_FilmNr});
    }
    tx.commit();
}

// This replaces the spoken-language rows in the same way as the cast.
void Film::SparaSpokenLanguages(const SpokenLanguages& languages) {
    Transaction tx(*m_db);
    m_db->execute(QStringLiteral("DELETE * FROM DubbningarRad WHERE DurMovFilmNr=?"), {m_FilmNr});
    for (const SpokenLanguage& l : languages) {
        m_db->execute(QStringLiteral("INSERT INTO DubbningarRad(DurDubID,DurMovFilmNr) VALUES (?,?)"),
                      {l.ID, m_FilmNr});
    }
    tx.commit();
}

void Film::writeCredits(const Credits& credits, bool ownNumbers) {
    Transaction tx(*m_db);
    // Only the rows filed under m_FilmNr are removed first, whatever movie numbers the new rows
    // carry.
    m_db->execute(QStringLiteral("DELETE * FROM Credits WHERE creMovFilmNr=?"), {m_FilmNr});
    for (const Credit& c : credits) {
        // With ownNumbers, each credit keeps its own FilmNr, for example a temporary number above
        // TemporaryCreditOffset. Otherwise every credit is filed under this movie.
        m_db->execute(
            QStringLiteral("INSERT INTO Credits(creID,creMovFilmNr,creCretID,creCrepID,creComment) "
                           "VALUES (?,?,?,?,?)"),
            {c.ID, ownNumbers ? c.FilmNr : m_FilmNr, c.CreditTypeID, c.CreditedPeopleID, c.Comment});
    }
    tx.commit();
}

// Writes the credits under the movie numbers they carry.
void Film::SaveCredits(const Credits& credits) {
    writeCredits(credits, true);
}

// Writes every credit under this movie's number.
void Film::SparaCredits(const Credits& credits) {
    writeCredits(credits, false);
}

void Film::SaveGenres() {
    static const QString clear = QStringLiteral("DELETE * FROM MovieGenre WHERE mgMovieID=?");
    // Without genres the one statement needs no savepoint around it.
    if (m_GenreCollection.Count() == 0) {
        m_db->execute(clear, {m_FilmNr});
        return;
    }
    Transaction tx(*m_db);
    m_db->execute(clear, {m_FilmNr});
    // The next id is read again after each insert, so the ids rise by one. With a highest mgID of
    // 7, three genres get 8, 9 and 10.
    for (const Genre& g : m_GenreCollection)
        SaveMovieGenre(GetNextAvailableMovieGenreNumber(), m_FilmNr, g.ID);
    tx.commit();
}

void Film::SaveMovieGenre(qint32 id, qint32 filmNr, qint32 genreID) {
    m_db->execute(QStringLiteral("INSERT INTO MovieGenre(mgID,mgMovieID,mgGenreID) VALUES (?,?,?)"),
                  {id, filmNr, genreID});
}

int Film::DeleteAllMovieGenres() {
    return m_db->execute(QStringLiteral("DELETE * FROM MovieGenre"));
}

// With no rows the scalar is null and the result is 1. Otherwise it is the highest mgID plus 1.
qint32 Film::GetNextAvailableMovieGenreNumber() {
    const QVariant last =
        m_db->scalar(QStringLiteral("SELECT TOP 1 mgID FROM MovieGenre ORDER BY mgID DESC"));
    return last.isNull() ? 1 : qint32(last.toLongLong() + 1);
}

// Conversion

int Film::KonvTöm() {
    // These conversion helpers empty a whole table and return the number of rows removed.
    return m_db->execute(QStringLiteral("DELETE * FROM Filmer"));
}
int Film::KonvTömSkådespelarRader() {
    return m_db->execute(QStringLiteral("DELETE * FROM SkadespelareRad"));
}
int Film::KonvTömUndertexterRader() {
    return m_db->execute(QStringLiteral("DELETE * FROM UndertexterRad"));
}
int Film::KonvTömDubbningarRader() {
    return m_db->execute(QStringLiteral("DELETE * FROM DubbningarRad"));
}

// Builds a comma-separated list in m_ConvSQL. A column that Filmer lacks, in any case, is passed
// over without error. For example, adding MovA and then MovB gives MovA,MovB.
void Film::ConvVerifyField(const QString& column) {
    const QStringList existing = m_db->columns(QStringLiteral("Filmer"));
    if (!existing.contains(column, Qt::CaseInsensitive))
        return;
    if (!m_ConvSQL.isEmpty())
        m_ConvSQL += u',';
    m_ConvSQL += column;
}

// Queries

qint64 Film::AntalFilmer() {
    return m_db->scalar(QStringLiteral("SELECT COUNT(*) AS thecount FROM Filmer")).toLongLong();
}

// Text that is not a number gives false without a query.
bool Film::FinnsFilmNr(const QString& filmNr) {
    const auto n = movieNumber(filmNr);
    return n && m_db->scalar(QStringLiteral("SELECT Filmer.MovFilmNr FROM Filmer WHERE MovFilmNr=?"), {*n})
                    .isValid();
}

namespace {

// The column's spelling and kind as the table itself reports them.
struct FilmerColumn {
    QString name; // as Filmer spells it
    bool text;
};

// KestrovaError for a name that is not a column of Filmer.
FilmerColumn filmerColumn(Database& db, const QString& column) {
    // The statement is built only from a name the table itself reports, so the caller's text never
    // goes into the SQL.
    const QueryResult r = db.query(QStringLiteral("SELECT name, type FROM pragma_table_info('Filmer')"));
    for (int row = 0; row < r.rowCount(); ++row) {
        if (r.text(0, row).compare(column, Qt::CaseInsensitive) == 0)
            return {r.text(0, row),
                    r.text(1, row).startsWith(QStringLiteral("VARCHAR"), Qt::CaseInsensitive)};
    }
    throw KestrovaError(ErrorNumber::Database, QStringLiteral("No column %1 in Filmer").arg(column),
                        QStringLiteral("Film"));
}

// A text column compares with the text as given; a number column with the number.
QVariant comparedValue(const FilmerColumn& c, const QString& value) {
    // For example, " 42 " against a number column becomes the number 42. Against a VARCHAR column
    // it stays " 42 ". Non-numeric text against a number column is compared as text.
    bool isNumber = false;
    const qint64 n = value.trimmed().toLongLong(&isNumber);
    return (c.text || !isNumber) ? QVariant(value) : QVariant(n);
}

} // namespace

bool Film::FinnsFilmMedID(const QString& column, const QString& value) {
    const FilmerColumn c = filmerColumn(*m_db, column);
    return m_db
        ->scalar(QStringLiteral("SELECT Filmer.MovFilmNr FROM Filmer WHERE %1=?").arg(c.name),
                 {comparedValue(c, value)})
        .isValid();
}

// When no movie matches, the empty scalar converts to 0. Both this and FinnsFilmMedID throw
// KestrovaError for an unknown column.
qint32 Film::GetMatchingMovieID(const QString& column, const QString& value) {
    const FilmerColumn c = filmerColumn(*m_db, column);
    return qint32(m_db->scalar(QStringLiteral("SELECT Filmer.MovFilmNr FROM Filmer WHERE %1=?").arg(c.name),
                               {comparedValue(c, value)})
                      .toLongLong());
}

// These checks tell whether any movie still links to the given actor, language, subtitle or genre.
bool Film::FinnsFilmMedSkådespelare(qint32 actID) {
    return m_db
        ->scalar(QStringLiteral("SELECT TOP 1 AcrActID FROM SkadespelareRad WHERE AcrActID=?"), {actID})
        .isValid();
}

bool Film::FinnsFilmMedSpråk(qint32 dubID) {
    return m_db->scalar(QStringLiteral("SELECT TOP 1 DurDubID FROM DubbningarRad WHERE DurDubID=?"), {dubID})
        .isValid();
}

bool Film::FinnsFilmMedUndertext(qint32 untID) {
    return m_db->scalar(QStringLiteral("SELECT TOP 1 UnrUntID FROM UndertexterRad WHERE UnrUntID=?"), {untID})
        .isValid();
}

bool Film::FinnsFilmMedGenre(qint32 genreID) {
    return m_db->scalar(QStringLiteral("SELECT TOP 1 mgID FROM MovieGenre WHERE mgGenreID=?"), {genreID})
        .isValid();
}

bool Film::FinnsFilmMedGenres() {
    // Only links to genres with genSystem=0 count. A link whose genre row is missing joins to a
    // NULL genSystem and is not counted.
    return m_db
        ->scalar(QStringLiteral(
            "SELECT TOP 1 mgID FROM MovieGenre LEFT JOIN Genre ON MovieGenre.mgGenreID=Genre.genID"
            " WHERE genSystem=0"))
        .isValid();
}

// An empty string comes back when the text is not a number or the movie does not exist.
QString Film::FinnsRegionPåFilm(const QString& filmNr) {
    const auto n = movieNumber(filmNr);
    if (!n)
        return QString();
    const QueryResult r =
        m_db->query(QStringLiteral("SELECT Filmer.MovFilmNr, Regioner.RegNamn FROM Filmer"
                                   " LEFT JOIN Regioner ON Regioner.RegID=Filmer.MovRegID WHERE MovFilmNr=?"),
                    {*n});
    return r.isEmpty() ? QString() : r.text(1, 0);
}

QueryResult Film::HämtaAllaFilmNr() {
    return m_db->query(QStringLiteral("SELECT Filmer.MovFilmNr FROM Filmer"));
}

qint32 Film::HämtaSistaFilmNr() {
    return qint32(m_db->scalar(QStringLiteral("SELECT TOP 1 MovFilmNr FROM Filmer ORDER BY MovFilmNr DESC"))
                      .toLongLong());
}

QueryResult Film::HämtaAllaZEMAbID() {
    return m_db->query(QStringLiteral("SELECT MovZEMAbID FROM Filmer WHERE MovZEMAbID <> ''"));
}

// Only movies that have an online id and are flagged online are returned.
QueryResult Film::HämtaAllaZEMAbIDOnline() {
    return m_db->query(QStringLiteral("SELECT MovZEMAbID,MovNew,MovEditionID,MovFilmNamn FROM Filmer"
                                      " WHERE MovZEMAbID <> '' AND MovOnline=1"));
}

QueryResult Film::HämtaFilmensMovieGenres() {
    return m_db->query(QStringLiteral("SELECT * FROM MovieGenre WHERE mgMovieID=?"), {m_FilmNr});
}

qint32 Film::CalculateNextAvailableMovieNr(bool* lastNumber) {
    // When the setting is "0", which is also its default, the next number is one past the highest.
    // An empty table gives 0 + 1 = 1.
    if (Settings::read(QStringLiteral("Settings"), QStringLiteral("ForceFirstAvailable"),
                       QStringLiteral("0")) == QStringLiteral("0")) {
        if (lastNumber)
            *lastNumber = true;
        return HämtaSistaFilmNr() + 1;
    }
    const QueryResult r = HämtaAllaFilmNr();
    std::vector<qint64> numbers;
    numbers.reserve(r.rowCount());
    for (int row = 0; row < r.rowCount(); ++row)
        numbers.push_back(r.number(0, row));
    // Sorting lets one pass find the lowest gap.
    std::sort(numbers.begin(), numbers.end());
    // For 1, 2, 4 the loop gives 2, then 3, then stops at 4 with next=3. For 1, 2, 3 it ends at 4.
    qint32 next = 1;
    for (const qint64 n : numbers) {
        if (n < next)
            continue;
        if (n > next)
            break;
        ++next;
    }
    if (lastNumber)
        *lastNumber = next > qint64(numbers.size());
    return next;
}

} // namespace kestrova
