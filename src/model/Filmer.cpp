/*
 * Builds and runs the SQL that reads many movies at once from Filmer, and the cast, credit,
 * subtitle and spoken-language rows of one movie, each returned by Database as a QueryResult. The
 * two base statements join Filmer to its lookup tables with LEFT JOINs, so a movie whose link id
 * matches no lookup row still appears, with empty names. List queries append a WHERE clause to
 * FilmListSQL, and the print query appends caller text to PrintSQL. The fast search is built in
 * two steps: SökFilmer opens the WHERE clause and GenereraSökfält appends AND conditions, each
 * with its bound value, in matching order.
 */
#include "model/Filmer.h"

#include "store/Database.h"
#include "store/Settings.h"

namespace kestrova {

// The column order here must match FilmListColumn, because the list view reads fields by position;
// adding or moving a column means changing the enum as well. movGenreText is selected twice, and
// its second copy is FilmListColumn::MovGenreText2.
QString Filmer::FilmListSQL() {
    // Each LEFT JOIN is wrapped in parentheses around the ones before it, so a new join needs one
    // more opening parenthesis after FROM.
    return QStringLiteral(
        "SELECT "
        "MovFilmNr,MovBandNr,MovFilmNamn,MovGenreText,MovUtlanad,MovOverspKlar,MovOverspEv,MovOverspIgen,"
        "MedNamn,MovFilmLangd,MovRegissor,MovProducent,MovSkadespelare,MovUPC,MovCustom1,MovCustom2,"
        "MovCustom3,"
        "MovCustom4,"
        "PerNamn,RegNamn,movCret10,MovRegID,movOriginalTitel,movProdAr,movBifID,movLjfID,movAlgID,metNamn,"
        "mefNamn,"
        "mecNamn,"
        "movMetID,movMefID,movMecID,movTitleExtension,movIMDbID,movTagline,movCret3,movCustom5,movCustom6,"
        "movGenreText,editionName,movZEMAbID,movNew,movOnline "
        "FROM ((((((Filmer LEFT JOIN Media ON Filmer.MovMedID = Media.MedID) "
        "LEFT JOIN Regioner ON Filmer.MovRegID = Regioner.RegID) "
        "LEFT JOIN Personer ON Filmer.MovPerID = Personer.PerID) "
        "LEFT JOIN MediaTyp ON Filmer.MovMetID = MediaTyp.MetID) "
        "LEFT JOIN MediaFil ON Filmer.MovMefID = MediaFil.MefID) "
        "LEFT JOIN Edition ON Filmer.MovEditionID = Edition.EditionID) "
        "LEFT JOIN MediaCodec ON Filmer.MovMecID = MediaCodec.MecID");
}

// The order matches FilmListSQL only up to movAlgID. This statement joins Bildformat, Ljudformat
// and Aldersgranser but not Edition, so it has no edition, ZEMAbID, new or online columns.
QString Filmer::PrintSQL() {
    return QStringLiteral(
        "SELECT "
        "MovFilmNr,MovBandNr,MovFilmNamn,MovGenreText,MovUtlanad,MovOverspKlar,MovOverspEv,MovOverspIgen,"
        "MedNamn,MovFilmLangd,MovRegissor,MovProducent,MovSkadespelare,MovUPC,MovCustom1,MovCustom2,"
        "MovCustom3,"
        "MovCustom4,"
        "PerNamn,RegNamn,movCret10,MovRegID,movOriginalTitel,movProdAr,movBifID,movLjfID,movAlgID,"
        "MovGenreText,"
        "bifNamn,ljfNamn,algNamn,movRecommended,"
        "metNamn,mefNamn,mecNamn,movTitleExtension,movIMDbID,movTagline,movCret3,movCustom5,movCustom6 "
        "FROM ((((((((Filmer LEFT JOIN Media ON Filmer.MovMedID = Media.MedID) "
        "LEFT JOIN Regioner ON Filmer.MovRegID = Regioner.RegID) "
        "LEFT JOIN Bildformat ON Filmer.MovBifID = Bildformat.BifID) "
        "LEFT JOIN Ljudformat ON Filmer.MovLjfID = Ljudformat.LjfID) "
        "LEFT JOIN Aldersgranser ON Filmer.MovAlgID = Aldersgranser.AlgID) "
        "LEFT JOIN MediaTyp ON Filmer.MovMetID = MediaTyp.metID) "
        "LEFT JOIN MediaFil ON Filmer.MovMefID = MediaFil.mefID) "
        "LEFT JOIN MediaCodec ON Filmer.MovMecID = MediaCodec.mecID) "
        "LEFT JOIN Personer ON Filmer.MovPerID = Personer.PerID");
}

QueryResult Filmer::HämtaFilmer() {
    return m_db->query(FilmListSQL());
}

QueryResult Filmer::HämtaUtlånadeFilmer() {
    return m_db->query(FilmListSQL() + QStringLiteral(" WHERE MovUtlanad=1"));
}

QueryResult Filmer::HämtaMarkeradeFörÖverspelning() {
    return m_db->query(FilmListSQL() +
                       QStringLiteral(" WHERE MovOverspKlar=1 OR MovOverspEv=1 OR MovOverspIgen=1"));
}

QueryResult Filmer::GetRecommendedMovies() {
    return m_db->query(FilmListSQL() + QStringLiteral(" WHERE MovRecommended=1"));
}

QueryResult Filmer::GetMoviesWithMedia(qint32 mediaTypID) {
    return m_db->query(FilmListSQL() + QStringLiteral(" WHERE MovMetID=?"), {mediaTypID});
}

QueryResult Filmer::SökFilmer(const SökVärden& values, int lastFocusedTextBox) {
    // An empty title part asks for no title at all, so movies without a title are found too.
    QString sql = FilmListSQL();
    QVariantList params;
    // " WHERE 1=1" gives GenereraSökfält a WHERE clause to extend, so it can always append " AND
    // ..." whether or not a title was given.
    if (values.FilmNamn.isEmpty()) {
        sql += QStringLiteral(" WHERE 1=1");
    } else {
        sql += QStringLiteral(" WHERE MovFilmNamn LIKE ?");
        // For example, FilmNamn "star" is bound as "%star%" and matches any title containing
        // "star".
        params << QStringLiteral("%") + values.FilmNamn + QStringLiteral("%");
    }
    // Placeholders are bound by position, so the conditions and their values must be appended in
    // the same order; each helper appends both together.
    GenereraSökfält(values, lastFocusedTextBox, sql, params);
    return m_db->query(sql, params);
}

void Filmer::GenereraSökfält(const SökVärden& v, int lastFocusedTextBox, QString& sql, QVariantList& params) {
    // Skips an empty text; otherwise it appends a contains condition and its value.
    const auto contains = [&](const char* column, const QString& text) {
        if (text.isEmpty())
            return;
        sql += QStringLiteral(" AND %1 LIKE ?").arg(QLatin1String(column));
        params << QStringLiteral("%") + text + QStringLiteral("%");
    };
    // Treats 0 as "any", so the fast search cannot ask for movies whose link id is 0.
    const auto equals = [&](const char* column, qint32 id) {
        if (id == 0)
            return;
        sql += QStringLiteral(" AND %1=?").arg(QLatin1String(column));
        params << id;
    };

    contains("MovBandNr", v.BandNr);
    // The original title takes part only when OriginalTitleTextBox (8) was the last box with
    // focus; in any other case its text is ignored.
    if (lastFocusedTextBox == OriginalTitleTextBox)
        contains("MovOriginalTitel", v.OriginalTitel);
    contains("MovRegissor", v.Regissör);
    contains("MovProducent", v.Producent);
    contains("MovProdAr", v.ProduktionsÅr);
    contains("MovFilmLangd", v.FilmLängd);
    contains("MovInkopsPris", v.InköpsPris);
    contains("MovRum", v.Rum);
    contains("MovPlats", v.Plats);
    contains("MovHylla", v.Hylla);
    contains("MovUPC", v.UPC);
    static const char* const custom[] = {"MovCustom1", "MovCustom2", "MovCustom3",
                                         "MovCustom4", "MovCustom5", "MovCustom6"};
    // Custom always holds 6 entries, which matches the 6 column names, so i stays within custom.
    for (size_t i = 0; i < v.Custom.size(); ++i)
        contains(custom[i], v.Custom[i]);
    equals("MovFofID", v.FörfattarID);
    equals("MovAlgID", v.ÅldersgränsID);
    equals("MovDubID", v.DubbadID);
    equals("MovBatID", v.BandTypID);
    // The media type filter applies only when the setting reads exactly "0". A missing setting
    // reads as "1", so by default the media type is left out.
    if (Settings::read(QStringLiteral("Settings"), QStringLiteral("DontIncludeMediaInFastSearch"),
                       QStringLiteral("1")) == QStringLiteral("0"))
        equals("MovMetID", v.MediaTypID);
    equals("MovMefID", v.MediaFilID);
    equals("MovMecID", v.MediaCodecID);
    equals("MovBalID", v.BandLängdID);
    equals("MovPerID", v.PersonID);
    equals("MovRegID", v.RegionID);
    equals("MovBifID", v.BildformatID);
    equals("MovLjfID", v.LjudformatID);
}

QueryResult Filmer::HämtaFilmerAvanceradSök(const QString& statement, const QVariantList& params) {
    return m_db->query(statement, params);
}

QueryResult Filmer::HämtaFilmerFörUtskrift(const QString& condition, const QString& order,
                                           const QVariantList& params) {
    // The parts are joined with nothing between them, so a non-empty condition or order must bring
    // its own leading space and keyword. params bind any placeholders in condition.
    return m_db->query(PrintSQL() + condition + order, params);
}

// The LEFT JOINs keep a credit whose person or type row is missing, with empty names. Credits of
// the same type come back in no set order.
QueryResult Filmer::GetCredits(qint32 filmNr) {
    return m_db->query(
        QStringLiteral(
            "SELECT creID,creMovFilmNr,creCretID,creCrepID,creComment,cretName,crepName,crepIMDbID,"
            "crepZEMAbID"
            " FROM (Credits"
            " LEFT JOIN CreditedPeople ON Credits.creCrepID = CreditedPeople.crepID)"
            " LEFT JOIN CreditType ON Credits.creCretID = CreditType.cretID"
            " WHERE creMovFilmNr=? ORDER BY creCretID"),
        {filmNr});
}

QueryResult Filmer::HämtaSkådespelare(qint32 filmNr) {
    // Actors are listed by actImportance descending, and equal importance falls back to actor
    // number. A role row with no Skadespelare match still appears, with an empty name.
    return m_db->query(QStringLiteral("SELECT AcrActID,ActNamn,AcrRoleText"
                                      " FROM SkadespelareRad"
                                      " LEFT JOIN Skadespelare"
                                      " ON SkadespelareRad.AcrActID = Skadespelare.ActID"
                                      " WHERE AcrMovFilmNr=? ORDER BY actImportance DESC,acrActID"),
                       {filmNr});
}

// There is no ORDER BY, so the order of the subtitle rows is left to the database.
QueryResult Filmer::HämtaUndertexterna(qint32 filmNr) {
    return m_db->query(QStringLiteral("SELECT UndertexterRad.UnrUntID,Undertexter.UntNamn "
                                      "FROM UndertexterRad "
                                      "LEFT JOIN Undertexter "
                                      "ON UndertexterRad.UnrUntID = Undertexter.UntID "
                                      "WHERE UnrMovFilmNr=?"),
                       {filmNr});
}

// As with subtitles, the language rows come back unordered, and a row with no Dubbningar match has
// an empty DubNamn.
QueryResult Filmer::HämtaSpokenLanguages(qint32 filmNr) {
    return m_db->query(QStringLiteral("SELECT DubbningarRad.DurDubID,Dubbningar.DubNamn "
                                      "FROM DubbningarRad "
                                      "LEFT JOIN Dubbningar "
                                      "ON DubbningarRad.DurDubID = Dubbningar.DubID "
                                      "WHERE DurMovFilmNr=?"),
                       {filmNr});
}

} // namespace kestrova
