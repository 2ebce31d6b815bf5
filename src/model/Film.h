#pragma once

#include "model/Genre.h"
#include "store/QueryResult.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace kestrova {

class Actors;
class Credits;
class Database;
class SpokenLanguages;
class Undertexter;

// The child lists that Film::Save rewrites together with the movie row; a null list is left as stored.
struct FilmChildren {
    const Actors* cast = nullptr;
    const Credits* credits = nullptr; // written under the movie's own number
    const Undertexter* subtitles = nullptr;
    const SpokenLanguages* spokenLanguages = nullptr;
};

// One movie: a row of Filmer with its genres. Texts are plain (an apostrophe is one apostrophe);
// the setters keep at most the stated number of characters, from the left.
class Film {
public:
    explicit Film(Database& db);

    // Properties. Limits: BandNr 10 (a new movie has "0"), UPC 15, FilmNamn 100 after dropping a pair
    // of enclosing double quotes, OriginalTitel 100, TitleExtension 60, Tagline 250, Regissör and
    // Producent 100, Skådespelare 255, Cret3 and Cret10 100, FilmLängd 10, ProduktionsÅr 4,
    // InköpsPris 10, Kommentar and SpecialFeatures 1000 (stored as four pieces of 250), Custom1..6 50.
    // Link ids are 0 for none. EditionName is filled by Finns only; UPCText, FörfattarID and
    // ConvSQL are not stored.
    qint32 FilmNr() const { return m_FilmNr; }
    void setFilmNr(qint32 v) { m_FilmNr = v; }
    QString BandNr() const { return m_BandNr; }
    void setBandNr(const QString& v);
    QString UPC() const { return m_UPC; }
    void setUPC(const QString& v);
    QString FilmNamn() const { return m_FilmNamn; }
    void setFilmNamn(const QString& v);
    QString GenreText() const { return m_GenreText; }
    void setGenreText(const QString& v) { m_GenreText = v; }
    bool ShortPlay() const { return m_ShortPlay; }
    void setShortPlay(bool v) { m_ShortPlay = v; }
    qint32 Betyg() const { return m_Betyg; }
    void setBetyg(qint32 v) { m_Betyg = v; }
    qint32 Kvalitet() const { return m_Kvalitet; }
    void setKvalitet(qint32 v) { m_Kvalitet = v; }
    qint32 LjudKvalitet() const { return m_LjudKvalitet; }
    void setLjudKvalitet(qint32 v) { m_LjudKvalitet = v; }
    QString Regissör() const { return m_Regissör; }
    void setRegissör(const QString& v);
    QString Producent() const { return m_Producent; }
    void setProducent(const QString& v);
    QString FilmLängd() const { return m_FilmLängd; }
    void setFilmLängd(const QString& v);
    qint32 BandLängdID() const { return m_BandLängdID; }
    void setBandLängdID(qint32 v) { m_BandLängdID = v; }
    QString Skådespelare() const { return m_Skådespelare; }
    void setSkådespelare(const QString& v);
    qint32 BandTypID() const { return m_BandTypID; }
    void setBandTypID(qint32 v) { m_BandTypID = v; }
    qint32 MediaID() const { return m_MediaID; }
    void setMediaID(qint32 v) { m_MediaID = v; }
    qint32 UndertextID() const { return m_UndertextID; }
    void setUndertextID(qint32 v) { m_UndertextID = v; }
    bool Original() const { return m_Original; }
    void setOriginal(bool v) { m_Original = v; }
    qint32 PersonID() const { return m_PersonID; }
    void setPersonID(qint32 v) { m_PersonID = v; }
    qint32 RegionID() const { return m_RegionID; }
    void setRegionID(qint32 v) { m_RegionID = v; }
    qint32 BildformatID() const { return m_BildformatID; }
    void setBildformatID(qint32 v) { m_BildformatID = v; }
    qint32 LjudformatID() const { return m_LjudformatID; }
    void setLjudformatID(qint32 v) { m_LjudformatID = v; }
    bool Utlånad() const { return m_Utlånad; }
    void setUtlånad(bool v) { m_Utlånad = v; }
    QString Inspelning() const { return m_Inspelning; }
    void setInspelning(const QString& v) { m_Inspelning = v; }
    bool PausVidReklam() const { return m_PausVidReklam; }
    void setPausVidReklam(bool v) { m_PausVidReklam = v; }
    qint32 Ordning() const { return m_Ordning; }
    void setOrdning(qint32 v) { m_Ordning = v; }
    QString ProduktionsÅr() const { return m_ProduktionsÅr; }
    void setProduktionsÅr(const QString& v);
    QString Bildformat() const { return m_Bildformat; }
    void setBildformat(const QString& v) { m_Bildformat = v; }
    bool Oklippt() const { return m_Oklippt; }
    void setOklippt(bool v) { m_Oklippt = v; }
    qint32 ÅldersgränsID() const { return m_ÅldersgränsID; }
    void setÅldersgränsID(qint32 v) { m_ÅldersgränsID = v; }
    QString OriginalTitel() const { return m_OriginalTitel; }
    void setOriginalTitel(const QString& v);
    QString TitleExtension() const { return m_TitleExtension; }
    void setTitleExtension(const QString& v);
    QString Format() const { return m_Format; }
    void setFormat(const QString& v) { m_Format = v; }
    QString Ljud() const { return m_Ljud; }
    void setLjud(const QString& v) { m_Ljud = v; }
    qint32 DubbadID() const { return m_DubbadID; }
    void setDubbadID(qint32 v) { m_DubbadID = v; }
    bool SettFilmen() const { return m_SettFilmen; }
    void setSettFilmen(bool v) { m_SettFilmen = v; }
    bool Recommended() const { return m_Recommended; }
    void setRecommended(bool v) { m_Recommended = v; }
    bool VetEjBetyg() const { return m_VetEjBetyg; }
    void setVetEjBetyg(bool v) { m_VetEjBetyg = v; }
    bool VetEjKvalitet() const { return m_VetEjKvalitet; }
    void setVetEjKvalitet(bool v) { m_VetEjKvalitet = v; }
    bool VetEjLjudKvalitet() const { return m_VetEjLjudKvalitet; }
    void setVetEjLjudKvalitet(bool v) { m_VetEjLjudKvalitet = v; }
    QString UtlåningsDatum() const { return m_UtlåningsDatum; }
    void setUtlåningsDatum(const QString& v) { m_UtlåningsDatum = v; }
    QString Färg() const { return m_Färg; }
    void setFärg(const QString& v) { m_Färg = v; }
    QString InköpsPris() const { return m_InköpsPris; }
    void setInköpsPris(const QString& v);
    QString InförskDatum() const { return m_InförskDatum; }
    void setInförskDatum(const QString& v) { m_InförskDatum = v; }
    bool Gåva() const { return m_Gåva; }
    void setGåva(bool v) { m_Gåva = v; }
    QString Rum() const { return m_Rum; }
    void setRum(const QString& v) { m_Rum = v; }
    QString Plats() const { return m_Plats; }
    void setPlats(const QString& v) { m_Plats = v; }
    QString Hylla() const { return m_Hylla; }
    void setHylla(const QString& v) { m_Hylla = v; }
    bool ÖverspKlar() const { return m_ÖverspKlar; }
    void setÖverspKlar(bool v) { m_ÖverspKlar = v; }
    bool ÖverspEv() const { return m_ÖverspEv; }
    void setÖverspEv(bool v) { m_ÖverspEv = v; }
    bool ÖverspIgen() const { return m_ÖverspIgen; }
    void setÖverspIgen(bool v) { m_ÖverspIgen = v; }
    QString OmslagSökväg1() const { return m_OmslagSökväg1; }
    void setOmslagSökväg1(const QString& v) { m_OmslagSökväg1 = v; }
    QString OmslagSökväg2() const { return m_OmslagSökväg2; }
    void setOmslagSökväg2(const QString& v) { m_OmslagSökväg2 = v; }
    QString Kommentar() const { return m_Kommentar; }
    void setKommentar(const QString& v);
    bool EnhancedForWidescreenTVs() const { return m_EnhancedForWidescreenTVs; }
    void setEnhancedForWidescreenTVs(bool v) { m_EnhancedForWidescreenTVs = v; }
    QString SpecialFeatures() const { return m_SpecialFeatures; }
    void setSpecialFeatures(const QString& v);
    bool DigitallyMastered() const { return m_DigitallyMastered; }
    void setDigitallyMastered(bool v) { m_DigitallyMastered = v; }
    QString Custom1() const { return m_Custom1; }
    void setCustom1(const QString& v);
    QString Custom2() const { return m_Custom2; }
    void setCustom2(const QString& v);
    QString Custom3() const { return m_Custom3; }
    void setCustom3(const QString& v);
    QString Custom4() const { return m_Custom4; }
    void setCustom4(const QString& v);
    qint32 MediaTypID() const { return m_MediaTypID; }
    void setMediaTypID(qint32 v) { m_MediaTypID = v; }
    qint32 MediaFilID() const { return m_MediaFilID; }
    void setMediaFilID(qint32 v) { m_MediaFilID = v; }
    qint32 MediaCodecID() const { return m_MediaCodecID; }
    void setMediaCodecID(qint32 v) { m_MediaCodecID = v; }
    QString Cret10() const { return m_Cret10; }
    void setCret10(const QString& v);
    QString IMDbID() const { return m_IMDbID; }
    void setIMDbID(const QString& v) { m_IMDbID = v; }
    QString Tagline() const { return m_Tagline; }
    void setTagline(const QString& v);
    QString Cret3() const { return m_Cret3; }
    void setCret3(const QString& v);
    QString Custom5() const { return m_Custom5; }
    void setCustom5(const QString& v);
    QString Custom6() const { return m_Custom6; }
    void setCustom6(const QString& v);
    QString MoviePath() const { return m_MoviePath; }
    void setMoviePath(const QString& v) { m_MoviePath = v; }
    QString ZEMAbID() const { return m_ZEMAbID; }
    void setZEMAbID(const QString& v) { m_ZEMAbID = v; }
    bool Online() const { return m_Online; }
    void setOnline(bool v) { m_Online = v; }
    bool NewFlag() const { return m_NewFlag; }
    void setNewFlag(bool v) { m_NewFlag = v; }
    qint32 EditionID() const { return m_EditionID; }
    void setEditionID(qint32 v) { m_EditionID = v; }
    qint32 Discs() const { return m_Discs; }
    void setDiscs(qint32 v) { m_Discs = v; }
    QString UPCText() const { return m_UPCText; }
    void setUPCText(const QString& v) { m_UPCText = v; }
    qint32 FörfattarID() const { return m_FörfattarID; }
    void setFörfattarID(qint32 v) { m_FörfattarID = v; }
    QString EditionName() const { return m_EditionName; }
    void setEditionName(const QString& v) { m_EditionName = v; }
    QString ConvSQL() const { return m_ConvSQL; }
    void setConvSQL(const QString& v) { m_ConvSQL = v; }
    Genres& GenreCollection() { return m_GenreCollection; }
    const Genres& GenreCollection() const { return m_GenreCollection; }
    // True: Save inserts; false: it updates the row FilmNr.
    bool Ny() const { return m_Ny; }
    void setNy(bool v) { m_Ny = v; }

    // Loading and saving.
    // Loads the movie and its genres; false (and nothing changed) when there is no such movie.
    bool Finns(const QString& filmNr);
    bool Finns(qint32 filmNr);
    // Inserts or updates the movie row, rewrites the given child lists and the genres, all in one
    // transaction. False, with nothing written, when an update finds no movie; a database error
    // raises KestrovaError and leaves the collection as it was.
    bool Save(const FilmChildren& children = {});
    // An insert for many new movies that fill only a few fields (an import). Made once for a run:
    // the columns named, and every column whose stored default is not the value a new movie holds,
    // are written; the others take their defaults, so a row is the same as Save writes.
    class NewRowInsert {
    public:
        NewRowInsert(Database& db, const QStringList& columns);

    private:
        friend class Film;
        QString m_sql;
        std::vector<size_t> m_written;   // into columns()
        std::vector<size_t> m_defaulted; // left to the table's defaults
        std::shared_ptr<const Film> m_fresh;
    };
    // Save of a new movie without child lists, in the caller's transaction: the row through insert
    // (through the full insert when a defaulted field was changed after all) and its genres.
    bool SaveNew(const NewRowInsert& insert);
    // The insert of the conversion.
    bool KonvSpara();
    // Deletes the movie with its cast, credit, subtitle, spoken-language and genre rows; returns the
    // number of movie rows deleted (0 for a text that is not a number).
    int TaBort(const QString& filmNr);
    int TaBort(qint32 filmNr);
    // Stores ZEMAbID and marks the movie as known online.
    void SaveZEMAbID();

    // Child rows of the movie: each deletes the movie's rows of its table and inserts the list.
    void SparaSkådespelare(const Actors& cast);
    void SparaUndertexter(const Undertexter& subtitles);
    void SparaSpokenLanguages(const SpokenLanguages& languages);
    // Each credit under its own movie number.
    void SaveCredits(const Credits& credits);
    // Each credit under FilmNr.
    void SparaCredits(const Credits& credits);
    void SaveGenres();
    void SaveMovieGenre(qint32 id, qint32 filmNr, qint32 genreID);
    int DeleteAllMovieGenres();
    qint32 GetNextAvailableMovieGenreNumber();

    // Conversion.
    int KonvTöm();
    int KonvTömSkådespelarRader();
    int KonvTömUndertexterRader();
    int KonvTömDubbningarRader();
    // Appends the column to ConvSQL (comma-separated) when Filmer has it.
    void ConvVerifyField(const QString& column);

    // Queries.
    qint64 AntalFilmer();
    bool FinnsFilmNr(const QString& filmNr);
    // column must be a column of Filmer (else KestrovaError). A text column compares with the text as
    // given, without regard to case; a number column with the number.
    bool FinnsFilmMedID(const QString& column, const QString& value);
    // The first matching movie number, or 0.
    qint32 GetMatchingMovieID(const QString& column, const QString& value);
    bool FinnsFilmMedSkådespelare(qint32 actID);
    bool FinnsFilmMedSpråk(qint32 dubID);
    bool FinnsFilmMedUndertext(qint32 untID);
    bool FinnsFilmMedGenre(qint32 genreID);
    // Some movie has a genre of the user's own.
    bool FinnsFilmMedGenres();
    // The region name of the movie; empty for a text that is not a number, no movie or no region.
    QString FinnsRegionPåFilm(const QString& filmNr);
    QueryResult HämtaAllaFilmNr();
    // The highest movie number, 0 when there is none.
    qint32 HämtaSistaFilmNr();
    QueryResult HämtaAllaZEMAbID();
    QueryResult HämtaAllaZEMAbIDOnline();
    QueryResult HämtaFilmensMovieGenres();

    // The number for a new movie: the highest plus 1, or with the setting "ForceFirstAvailable" "1"
    // the lowest unused number. lastNumber tells whether the result lies above every number in use.
    qint32 CalculateNextAvailableMovieNr(bool* lastNumber = nullptr);

private:
    struct Column;
    static const std::vector<Column>& columns();
    QVariant columnValue(const Column& c) const;
    bool holdsSameValue(const Column& c, const Film& other) const;
    bool insertRow();
    bool updateRow();
    void writeCredits(const Credits& credits, bool ownNumbers);

    Database* m_db;
    qint32 m_FilmNr = 0;
    QString m_BandNr = QStringLiteral("0");
    QString m_UPC;
    QString m_FilmNamn;
    QString m_GenreText;
    bool m_ShortPlay = false;
    qint32 m_Betyg = 0;
    qint32 m_Kvalitet = 0;
    qint32 m_LjudKvalitet = 0;
    QString m_Regissör;
    QString m_Producent;
    QString m_FilmLängd;
    qint32 m_BandLängdID = 0;
    QString m_Skådespelare;
    qint32 m_BandTypID = 0;
    qint32 m_MediaID = 0;
    qint32 m_UndertextID = 0;
    bool m_Original = false;
    qint32 m_PersonID = 0;
    qint32 m_RegionID = 0;
    qint32 m_BildformatID = 0;
    qint32 m_LjudformatID = 0;
    bool m_Utlånad = false;
    QString m_Inspelning;
    bool m_PausVidReklam = false;
    qint32 m_Ordning = 0;
    QString m_ProduktionsÅr;
    QString m_Bildformat;
    bool m_Oklippt = false;
    qint32 m_ÅldersgränsID = 0;
    QString m_OriginalTitel;
    QString m_TitleExtension;
    QString m_Format;
    QString m_Ljud;
    qint32 m_DubbadID = 0;
    bool m_SettFilmen = false;
    bool m_Recommended = false;
    bool m_VetEjBetyg = false;
    bool m_VetEjKvalitet = false;
    bool m_VetEjLjudKvalitet = false;
    QString m_UtlåningsDatum;
    QString m_Färg;
    QString m_InköpsPris;
    QString m_InförskDatum;
    bool m_Gåva = false;
    QString m_Rum;
    QString m_Plats;
    QString m_Hylla;
    bool m_ÖverspKlar = false;
    bool m_ÖverspEv = false;
    bool m_ÖverspIgen = false;
    QString m_OmslagSökväg1;
    QString m_OmslagSökväg2;
    QString m_Kommentar;
    bool m_EnhancedForWidescreenTVs = false;
    QString m_SpecialFeatures;
    bool m_DigitallyMastered = false;
    QString m_Custom1;
    QString m_Custom2;
    QString m_Custom3;
    QString m_Custom4;
    qint32 m_MediaTypID = 0;
    qint32 m_MediaFilID = 0;
    qint32 m_MediaCodecID = 0;
    QString m_Cret10;
    QString m_IMDbID;
    QString m_Tagline;
    QString m_Cret3;
    QString m_Custom5;
    QString m_Custom6;
    QString m_MoviePath;
    QString m_ZEMAbID;
    bool m_Online = false;
    bool m_NewFlag = false;
    qint32 m_EditionID = 0;
    qint32 m_Discs = 0;
    QString m_UPCText;
    qint32 m_FörfattarID = 0;
    QString m_EditionName;
    QString m_ConvSQL;
    Genres m_GenreCollection;
    bool m_Ny = false;
};

} // namespace kestrova
