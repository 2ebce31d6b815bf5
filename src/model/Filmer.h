#pragma once

#include "model/Film.h"
#include "model/KeyedCollection.h"
#include "store/QueryResult.h"

#include <QString>
#include <QVariantList>
#include <array>

namespace kestrova {

class Database;

// Positions of the movie list's columns (FilmListSQL); the list view takes the fields by position.
namespace FilmListColumn {
enum : int {
    MovFilmNr = 0,
    MovBandNr,
    MovFilmNamn,
    MovGenreText,
    MovUtlanad,
    MovOverspKlar,
    MovOverspEv,
    MovOverspIgen,
    MedNamn,
    MovFilmLangd,
    MovRegissor,
    MovProducent,
    MovSkadespelare,
    MovUPC,
    MovCustom1,
    MovCustom2,
    MovCustom3,
    MovCustom4,
    PerNamn,
    RegNamn,
    MovCret10,
    MovRegID,
    MovOriginalTitel,
    MovProdAr,
    MovBifID,
    MovLjfID,
    MovAlgID,
    MetNamn,
    MefNamn,
    MecNamn,
    MovMetID,
    MovMefID,
    MovMecID,
    MovTitleExtension,
    MovIMDbID,
    MovTagline,
    MovCret3,
    MovCustom5,
    MovCustom6,
    MovGenreText2,
    EditionName,
    MovZEMAbID,
    MovNew,
    MovOnline,
    Count
};
}

// The values of the fast search, copied from the detail pane before each search. Texts match when
// the column contains them, numbers when equal; an empty text or 0 takes no part.
struct SökVärden {
    QString FilmNamn; // always part of the search; empty matches every movie
    QString BandNr, OriginalTitel, Regissör, Producent, ProduktionsÅr, FilmLängd, InköpsPris;
    QString Rum, Plats, Hylla, UPC;
    std::array<QString, 6> Custom;
    qint32 FörfattarID = 0, ÅldersgränsID = 0, DubbadID = 0, BandTypID = 0, MediaTypID = 0, MediaFilID = 0,
           MediaCodecID = 0, BandLängdID = 0, PersonID = 0, RegionID = 0, BildformatID = 0, LjudformatID = 0;
};

// The queries that give many movies at once, and the child lists of one movie. Every result is a
// column-major QueryResult; a result without rows is empty. Also a keyed list of Film records.
class Filmer {
public:
    // The detail pane's original-title box: the original title takes part in the fast search only when
    // it was the last text box with focus.
    static constexpr int OriginalTitleTextBox = 8;

    explicit Filmer(Database& db) : m_db(&db) {}

    // The 44 columns of FilmListColumn; every list query appends its condition.
    static QString FilmListSQL();
    // Columns as FilmListSQL up to MovAlgID, then MovGenreText, BifNamn, LjfNamn, AlgNamn, MovRecommended,
    // MetNamn, MefNamn, MecNamn, MovTitleExtension, MovIMDbID, MovTagline, MovCret3, MovCustom5, MovCustom6.
    static QString PrintSQL();

    QueryResult HämtaFilmer();
    QueryResult HämtaUtlånadeFilmer();
    // Any of the three replacement marks.
    QueryResult HämtaMarkeradeFörÖverspelning();
    QueryResult GetRecommendedMovies();
    QueryResult GetMoviesWithMedia(qint32 mediaTypID);
    // The fast search: the title contains FilmNamn, and the conditions of GenereraSökfält.
    QueryResult SökFilmer(const SökVärden& values, int lastFocusedTextBox);
    // Appends " AND ..." conditions with their bound values for the set search values.
    void GenereraSökfält(const SökVärden& values, int lastFocusedTextBox, QString& sql, QVariantList& params);
    // Runs a complete statement of the advanced search.
    QueryResult HämtaFilmerAvanceradSök(const QString& statement, const QVariantList& params = {});
    // The print SQL followed by the condition and the order text.
    QueryResult HämtaFilmerFörUtskrift(const QString& condition, const QString& order,
                                       const QVariantList& params = {});

    // creID, creMovFilmNr, creCretID, creCrepID, creComment, cretName, crepName, crepIMDbID, crepZEMAbID,
    // by credit type.
    QueryResult GetCredits(qint32 filmNr);
    // AcrActID, ActNamn, AcrRoleText; most important first, ties by actor number.
    QueryResult HämtaSkådespelare(qint32 filmNr);
    // UnrUntID, UntNamn.
    QueryResult HämtaUndertexterna(qint32 filmNr);
    // DurDubID, DubNamn.
    QueryResult HämtaSpokenLanguages(qint32 filmNr);

    // The list of Film records (0-based); an empty key adds without a key.
    Film& Add(const QString& key = QString()) { return m_items.add(Film(*m_db), key); }
    Film& Item(int index) const { return m_items.item(index); }
    Film& Item(const QString& key) const { return m_items.item(key); }
    int Count() const { return m_items.count(); }
    void Remove(int index) { m_items.remove(index); }
    void Remove(const QString& key) { m_items.remove(key); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    Database* m_db;
    KeyedCollection<Film> m_items;
};

} // namespace kestrova
