#include "upgrade/UpgradeCollection.h"

#include "model/Actor.h"
#include "model/Credit.h"
#include "model/CreditedPeople.h"
#include "model/Dubbning.h"
#include "model/Film.h"
#include "model/Genre.h"
#include "model/HtmlEntities.h"
#include "model/Media.h"
#include "model/System.h"
#include "model/Undertext.h"
#include "store/AtomicFile.h"
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/Version.h"
#include "upgrade/OldFormat.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QUrl>

namespace {

using VC = OldFormat::VersionClass;
using OldFormat::inRange;

const QString kSource = QStringLiteral("Upgrade");

// The movie columns an older file may have, in the order of the movie query.
const QStringList& movieColumns() {
    static const QStringList columns = [] {
        QStringList c = {"movFilmNr",
                         "movBandNr",
                         "movFilmNamn",
                         "movGenreText",
                         "movShortPlay",
                         "movKvalitet",
                         "movBetyg",
                         "movRegissor",
                         "movProducent",
                         "movFilmLangd",
                         "movBalID",
                         "movBatID",
                         "movUntID",
                         "movOriginal",
                         "movPerID",
                         "movUtlanad",
                         "movInspelning",
                         "movPaus",
                         "movOrdning",
                         "movFofID",
                         "movProdAr",
                         "movOklippt",
                         "movAlgID",
                         "movOriginalTitel",
                         "movFormat",
                         "movDubID",
                         "movSettFilmen",
                         "movVetEjBetyg",
                         "movVetEjKvalitet",
                         "movVetEjLjudKvalitet",
                         "movLjudKvalitet",
                         "movUtlaningsDatum",
                         "movFarg",
                         "movInkopsPris",
                         "movInforskDatum",
                         "movGava",
                         "movPlats",
                         "movHylla",
                         "movRum",
                         "movOverspKlar",
                         "movOverspEv",
                         "movOverspIgen",
                         "movOmslagSokvag",
                         "movKommentar1",
                         "movKommentar2",
                         "movKommentar3",
                         "movKommentar4",
                         "movRegID",
                         "movBifID",
                         "movEnhancedForWSTV",
                         "movLjfID",
                         "movSpecFeat1",
                         "movSpecFeat2",
                         "movSpecfeat3",
                         "movSpecFeat4",
                         "movDigitallyMastered",
                         "movUPC",
                         "movCustom1",
                         "movCustom2",
                         "movCustom3",
                         "movCustom4",
                         "movOmslagSokvag2",
                         "movRecommended",
                         "movMetID",
                         "movMefID",
                         "movMecID",
                         "movTitleExtension",
                         "movCret10",
                         "movIMDbID",
                         "movTagline",
                         "movCret3",
                         "movCustom5",
                         "movCustom6",
                         "movMoviePath",
                         "movZEMAbID",
                         "movOnline",
                         "movNew",
                         "movEditionID",
                         "movDiscs"};
        // Carried over as well: the free-text picture format and sound, the medium link, the old
        // cast text and the cover-type flags.
        c << "movBildFormat"
          << "movLjud"
          << "movMedID"
          << "movSkadespelare"
          << "movFordral"
          << "movOmslag"
          << "movEtikett";
        return c;
    }();
    return columns;
}

// Media names (in capitals) and the media type they become; anything else gives 0.
int mediaTypeFor(const QString& name) {
    static const QHash<QString, int> types = {{"DVD", 1},       {"DVD+R", 2},
                                              {"DVD+R/W", 3},   {"DVD-R", 4},
                                              {"DVDR", 4},      {"DVD-R/W", 5},
                                              {"DVDRW", 5},     {"DVD-RAM", 6},
                                              {"DVDRAM", 6},    {"HARDDISK", 7},
                                              {"HARDDISC", 7},  {"HARD DISK", 7},
                                              {"HARD DISC", 7}, {QStringLiteral("HÅRDDISK"), 7},
                                              {"HD", 7},        {"LASERDISC", 8},
                                              {"LD", 8},        {"VHS", 10},
                                              {"CD-R", 11},     {"CDR", 11},
                                              {"CD-RW", 12},    {"CDRW", 12}};
    return types.value(name.toUpper(), 0);
}

// Cells by column name; a column the result lacks reads as empty text or 0.
class Rows {
public:
    Rows() = default;
    explicit Rows(QueryResult r) : m_r(std::move(r)) {
        for (int c = 0; c < m_r.columnCount(); ++c)
            m_index.insert(m_r.columnNames()[c].toLower(), c);
    }
    int count() const { return m_r.rowCount(); }
    bool has(const QString& column) const { return index(column) >= 0; }
    QString text(const QString& column, int row) const {
        const int c = index(column);
        return c < 0 ? QString() : m_r.text(c, row);
    }
    qint32 number(const QString& column, int row) const {
        const int c = index(column);
        return c < 0 ? 0 : qint32(m_r.number(c, row));
    }

private:
    // Callers ask by the same few spellings row after row: remember each spelling's column.
    int index(const QString& column) const {
        const auto hit = m_spelled.constFind(column);
        if (hit != m_spelled.constEnd())
            return *hit;
        const int c = m_index.value(column.toLower(), -1);
        m_spelled.insert(column, c);
        return c;
    }

    QueryResult m_r;
    QHash<QString, int> m_index;
    mutable QHash<QString, int> m_spelled;
};

class Progress {
public:
    explicit Progress(std::function<void(const UpgradeProgress&)> report) : m_report(std::move(report)) {}

    void phase(const QString& text, int maximum, int minimum = 1) {
        m_p.phase = text;
        m_p.counter.clear();
        m_p.minimum = minimum;
        m_p.maximum = std::max(maximum, minimum + 1);
        m_p.value = minimum;
        send();
    }
    void setValue(int value, const QString& counter = QString()) {
        m_p.value = std::clamp(value, m_p.minimum, m_p.maximum);
        m_p.counter = counter;
        send();
    }
    void advance() { setValue(m_p.value + 1, m_p.counter); }

private:
    void send() {
        if (m_report)
            m_report(m_p);
    }
    std::function<void(const UpgradeProgress&)> m_report;
    UpgradeProgress m_p;
};

// Everything the conversion reads from the old file, read before the new file is made.
struct OldData {
    QString version;
    VC cls = VC::A;
    Rows movies, bandlangder, bandtyper, dubbningar, personer, undertexter, undertexterRad, aldersgranser,
        bildformat, dubbningarRad, ljudformat, regioner, media, actors, actorRows, system, mediaTyp, mediaFil,
        mediaCodec, creditedPeople, credits, genres, movieGenres;
    bool hasActors = false, hasMedia = false, hasMediaTables = false, hasCredits = false, hasGenres = false;
};

// A table the old file does not have, or cannot give, yields nothing.
Rows readTable(Database& db, const QString& table, Progress& progress, const QString& sql = QString()) {
    Rows rows;
    if (db.tableExists(table)) {
        try {
            rows = Rows(db.query(sql.isEmpty() ? QStringLiteral("SELECT * FROM %1").arg(table) : sql));
        } catch (const KestrovaError&) {
        }
    }
    progress.advance();
    return rows;
}

QString movieQuery(Database& db, VC cls) {
    const QStringList existing = db.columns(QStringLiteral("Filmer"));
    const auto hasColumn = [&](const QString& c) { return existing.contains(c, Qt::CaseInsensitive); };
    QStringList select;
    for (const QString& c : movieColumns()) {
        if (hasColumn(c))
            select << QStringLiteral("Filmer.") + c;
    }
    if (!hasColumn(QStringLiteral("movFilmNr")))
        throw KestrovaError(ErrorNumber::NotACollection,
                            QStringLiteral("The movie table has no movie numbers."), kSource);
    QString from = QStringLiteral("Filmer");
    const auto join = [&](const QString& table, const QString& link, const QString& key,
                          const QString& name) {
        if (db.tableExists(table) && hasColumn(link)) {
            select << QStringLiteral("%1.%2 AS %2").arg(table, name);
            from = QStringLiteral("(%1 LEFT JOIN %2 ON Filmer.%3=%2.%4)").arg(from, table, link, key);
        }
    };
    if (inRange(cls, VC::B, VC::D)) {
        join(QStringLiteral("Forfattare"), QStringLiteral("movFofID"), QStringLiteral("fofID"),
             QStringLiteral("fofNamn"));
        join(QStringLiteral("Media"), QStringLiteral("movMedID"), QStringLiteral("medID"),
             QStringLiteral("medNamn"));
    }
    if (inRange(cls, VC::B, VC::F))
        join(QStringLiteral("Kategorier"), QStringLiteral("movKatID"), QStringLiteral("katID"),
             QStringLiteral("katNamn"));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY Filmer.movFilmNr").arg(select.join(u','), from);
}

OldData readOld(Database& db, const QString& version, Progress& progress) {
    OldData old;
    old.version = version;
    old.cls = OldFormat::versionClass(version);
    progress.phase(QStringLiteral("Loading data..."), inRange(old.cls, VC::B, VC::C) ? 17 : 22);
    if (!db.tableExists(QStringLiteral("Filmer")))
        throw KestrovaError(ErrorNumber::NotACollection, QStringLiteral("The file has no movie table."),
                            kSource);
    // The movies are the one read that must succeed.
    old.movies = Rows(db.query(movieQuery(db, old.cls)));
    progress.advance();
    old.bandlangder = readTable(db, QStringLiteral("Bandlangder"), progress);
    old.bandtyper = readTable(db, QStringLiteral("Bandtyper"), progress);
    old.dubbningar = readTable(db, QStringLiteral("Dubbningar"), progress);
    old.personer = readTable(db, QStringLiteral("Personer"), progress);
    old.undertexter = readTable(db, QStringLiteral("Undertexter"), progress);
    old.undertexterRad = readTable(db, QStringLiteral("UndertexterRad"), progress);
    old.aldersgranser = readTable(db, QStringLiteral("Aldersgranser"), progress);
    old.bildformat = readTable(db, QStringLiteral("Bildformat"), progress);
    old.dubbningarRad = readTable(db, QStringLiteral("DubbningarRad"), progress);
    old.ljudformat = readTable(db, QStringLiteral("Ljudformat"), progress);
    old.regioner = readTable(db, QStringLiteral("Regioner"), progress);
    old.hasMedia = db.tableExists(QStringLiteral("Media"));
    old.media = readTable(db, QStringLiteral("Media"), progress);
    old.hasActors = db.tableExists(QStringLiteral("Skadespelare"));
    old.actors = readTable(db, QStringLiteral("Skadespelare"), progress);
    old.actorRows = readTable(db, QStringLiteral("SkadespelareRad"), progress);
    old.system = readTable(db, QStringLiteral("System"), progress);
    if (inRange(old.cls, VC::D, VC::I)) {
        old.hasMediaTables = db.tableExists(QStringLiteral("MediaTyp"));
        old.mediaTyp = readTable(db, QStringLiteral("MediaTyp"), progress);
        old.mediaFil = readTable(db, QStringLiteral("MediaFil"), progress);
        old.mediaCodec = readTable(db, QStringLiteral("MediaCodec"), progress);
    }
    if (inRange(old.cls, VC::E, VC::I)) {
        old.hasCredits = db.tableExists(QStringLiteral("Credits"));
        old.creditedPeople = readTable(db, QStringLiteral("CreditedPeople"), progress);
        old.credits = readTable(db, QStringLiteral("Credits"), progress,
                                QStringLiteral("SELECT * FROM Credits LEFT JOIN CreditedPeople"
                                               " ON Credits.creCrepID=CreditedPeople.crepID"));
    }
    if (inRange(old.cls, VC::G, VC::I)) {
        old.hasGenres = db.tableExists(QStringLiteral("Genre"));
        old.genres = readTable(db, QStringLiteral("Genre"), progress);
        old.movieGenres = readTable(db, QStringLiteral("MovieGenre"), progress);
    }
    return old;
}

QString joined(const Rows& r, int row, const QStringList& columns) {
    QString out;
    for (const QString& c : columns)
        out += r.text(c, row);
    return out;
}

// Lookup rows are written through the model's conversion writer of their table.
class AnyLookup : public LookupRecord {
public:
    AnyLookup(Database& db, const LookupTable& t) : LookupRecord(db, t) {}
};

// Empties the table and copies every old row with its id, name and (where the table has one) the
// reserved flag. A row that cannot be written is skipped.
void copyLookup(Database& db, const LookupTable& table, const Rows& rows) {
    AnyLookup record(db, table);
    record.KonvTöm();
    for (int i = 0; i < rows.count(); ++i) {
        record.ID = rows.number(table.id, i);
        record.NyttNamn = rows.text(table.name, i);
        record.System = !table.system.isEmpty() && rows.number(table.system, i) != 0;
        try {
            record.KonvSpara();
        } catch (const KestrovaError&) {
        }
    }
}

// One credit per name of a comma-separated list, the people found by name or added.
void addCredits(Database& db, const QString& names, qint32 type, qint32 filmNr) {
    if (!names.trimmed().isEmpty())
        AddCreditsFromText(db, names, type, filmNr, QString(), QString());
}

void convertActors(Database& db, const OldData& old, Progress& progress) {
    const int total = old.actors.count();
    progress.phase(QStringLiteral("Converting actors..."), total);
    Actor actor(db);
    actor.KonvTöm();
    for (int i = 0; i < total; ++i) {
        actor.ActID = old.actors.number(QStringLiteral("actID"), i);
        actor.ActNyttNamn = old.actors.text(QStringLiteral("actNamn"), i);
        actor.IMDbID =
            inRange(old.cls, VC::F, VC::I) ? old.actors.text(QStringLiteral("actIMDbID"), i) : QString();
        actor.Importance =
            inRange(old.cls, VC::F, VC::I) ? old.actors.number(QStringLiteral("actImportance"), i) : 0;
        actor.Ny = true;
        actor.Save();
        progress.setValue(i + 1, QStringLiteral("%1 / %2").arg(i + 1).arg(total));
    }
    progress.phase(QStringLiteral("Converting roles..."), old.actorRows.count());
    actor.KonvTömRader();
    const bool roles = OldFormat::atLeast(old.version, QStringLiteral("v2.4.0"));
    for (int i = 0; i < old.actorRows.count(); ++i) {
        actor.KonvSparaRad(old.actorRows.number(QStringLiteral("acrActID"), i),
                           old.actorRows.number(QStringLiteral("acrMovFilmNr"), i),
                           roles ? DecodeHtmlEntities(old.actorRows.text(QStringLiteral("acrRoleText"), i))
                                 : QString());
        progress.setValue(i + 1);
    }
}

QStringList convertMovies(Database& db, const OldData& old, Progress& progress) {
    const Rows& m = old.movies;
    const VC cls = old.cls;
    const int total = m.count();
    progress.phase(QStringLiteral("Converting movies..."), total + 1);
    QStringList titleExtensions;
    QHash<QString, QPair<qint32, QString>> genreByName; // folded category name: genre id and name
    Actors cast(db);
    for (int row = 0; row < total; ++row) {
        progress.setValue(row + 1, QStringLiteral("%1 / %2").arg(row + 1).arg(total));
        const auto t = [&](const char* c) { return m.text(QString::fromLatin1(c), row); };
        const auto n = [&](const char* c) { return m.number(QString::fromLatin1(c), row); };
        const auto b = [&](const char* c) { return n(c) != 0; };

        Film f(db);
        f.setNy(true);
        const qint32 filmNr = n("movFilmNr");
        f.setFilmNr(filmNr);
        f.setBandNr(t("movBandNr"));
        f.setFilmNamn(t("movFilmNamn"));
        f.setShortPlay(b("movShortPlay"));
        f.setKvalitet(n("movKvalitet"));
        f.setBetyg(n("movBetyg"));
        f.setFilmLängd(t("movFilmLangd"));
        f.setBandLängdID(n("movBalID"));
        f.setBandTypID(n("movBatID"));
        f.setUndertextID(n("movUntID"));
        f.setOriginal(b("movOriginal"));
        f.setPersonID(n("movPerID"));
        f.setUtlånad(b("movUtlanad"));
        f.setInspelning(t("movInspelning"));
        f.setPausVidReklam(b("movPaus"));
        f.setOrdning(n("movOrdning"));
        f.setProduktionsÅr(t("movProdAr"));
        f.setOklippt(b("movOklippt"));
        f.setÅldersgränsID(n("movAlgID"));
        f.setOriginalTitel(t("movOriginalTitel"));
        f.setFormat(t("movFormat"));
        f.setDubbadID(n("movDubID"));
        f.setSettFilmen(b("movSettFilmen"));
        f.setVetEjBetyg(b("movVetEjBetyg"));
        f.setVetEjKvalitet(b("movVetEjKvalitet"));
        f.setVetEjLjudKvalitet(b("movVetEjLjudKvalitet"));
        f.setLjudKvalitet(n("movLjudKvalitet"));
        f.setUtlåningsDatum(t("movUtlaningsDatum"));
        f.setFärg(t("movFarg"));
        f.setInköpsPris(t("movInkopsPris"));
        f.setInförskDatum(t("movInforskDatum"));
        f.setGåva(b("movGava"));
        f.setPlats(t("movPlats"));
        f.setHylla(t("movHylla"));
        f.setRum(t("movRum"));
        f.setÖverspKlar(b("movOverspKlar"));
        f.setÖverspEv(b("movOverspEv"));
        f.setÖverspIgen(b("movOverspIgen"));
        f.setOmslagSökväg1(t("movOmslagSokvag"));
        f.setKommentar(joined(m, row, {"movKommentar1", "movKommentar2", "movKommentar3", "movKommentar4"}));
        f.setRegionID(n("movRegID"));
        f.setBildformatID(n("movBifID"));
        f.setEnhancedForWidescreenTVs(b("movEnhancedForWSTV"));
        f.setLjudformatID(n("movLjfID"));
        f.setSpecialFeatures(
            joined(m, row, {"movSpecFeat1", "movSpecFeat2", "movSpecfeat3", "movSpecFeat4"}));
        f.setDigitallyMastered(b("movDigitallyMastered"));
        f.setUPC(t("movUPC"));
        f.setCustom1(t("movCustom1"));
        f.setCustom2(t("movCustom2"));
        f.setCustom3(t("movCustom3"));
        f.setCustom4(t("movCustom4"));
        f.setOmslagSökväg2(t("movOmslagSokvag2"));
        f.setRecommended(b("movRecommended"));
        f.setMediaFilID(n("movMefID"));
        f.setMediaCodecID(n("movMecID"));
        f.setTitleExtension(t("movTitleExtension"));
        f.setIMDbID(t("movIMDbID"));
        f.setTagline(t("movTagline"));
        f.setCustom5(t("movCustom5"));
        f.setCustom6(t("movCustom6"));
        f.setMoviePath(t("movMoviePath"));
        f.setZEMAbID(t("movZEMAbID"));
        f.setOnline(b("movOnline"));
        f.setNewFlag(b("movNew"));
        f.setEditionID(n("movEditionID"));
        f.setDiscs(n("movDiscs"));
        f.setBildformat(t("movBildFormat"));
        f.setLjud(t("movLjud"));
        // The medium link stays only where its table comes along.
        f.setMediaID(old.hasMedia ? n("movMedID") : 0);

        // Genre.
        if (inRange(cls, VC::G, VC::I)) {
            f.setGenreText(t("movGenreText"));
        } else {
            const QString category = t("katNamn");
            if (!category.isEmpty()) {
                const QString key = category.toCaseFolded();
                auto it = genreByName.find(key);
                if (it == genreByName.end()) {
                    Genre g(db);
                    if (!g.FinnsMedNamn(category)) {
                        g.GetNextAvailableNumber();
                        g.Name = category;
                        g.Enabled = true;
                        g.SaveNew();
                    }
                    it = genreByName.insert(key, {g.ID, g.Name});
                }
                f.GenreCollection().Add(it->first, it->second, QString::number(it->first));
                f.setGenreText(it->second);
            } else {
                f.setGenreText(t("movGenreText"));
            }
        }

        // Media type by the old medium's name, else the old media type.
        const int type = mediaTypeFor(t("medNamn"));
        f.setMediaTypID(type != 0 ? type : n("movMetID"));

        if (inRange(cls, VC::A, VC::G) && !f.ZEMAbID().isEmpty())
            f.setOnline(true);
        if (inRange(cls, VC::A, VC::H) && !f.TitleExtension().isEmpty())
            titleExtensions << f.FilmNamn() + QStringLiteral(" - ") + f.TitleExtension();

        // Credits and their texts.
        if (inRange(cls, VC::E, VC::I)) {
            f.setCret10(t("movCret10"));
            f.setRegissör(t("movRegissor"));
            f.setProducent(t("movProducent"));
            f.setCret3(t("movCret3"));
            if (cls == VC::E && !Credit(db).FinnsCreditPaFilm(filmNr)) {
                addCredits(db, t("movRegissor"), 1, filmNr);
                addCredits(db, t("movProducent"), 2, filmNr);
            }
        } else {
            const QString writer = t("fofNamn");
            addCredits(db, writer, 10, filmNr);
            addCredits(db, t("movRegissor"), 1, filmNr);
            addCredits(db, t("movProducent"), 2, filmNr);
            f.setCret10(writer);
            f.setRegissör(t("movRegissor"));
            f.setProducent(t("movProducent"));
        }

        // The cast text from the actors now in the new file; the old text where there are none.
        QStringList names;
        const QueryResult actors = cast.GetActorsWithMovieNr(filmNr);
        for (int a = 0; a < actors.rowCount(); ++a)
            names << actors.text(1, a);
        f.setSkådespelare(names.isEmpty() ? t("movSkadespelare") : names.join(QStringLiteral(", ")));

        f.Save();
        if (b("movFordral") || b("movOmslag") || b("movEtikett")) {
            db.execute(
                QStringLiteral("UPDATE Filmer SET MovFordral=?,MovOmslag=?,MovEtikett=? WHERE MovFilmNr=?"),
                {n("movFordral") ? 1 : 0, n("movOmslag") ? 1 : 0, n("movEtikett") ? 1 : 0, filmNr});
        }
    }
    return titleExtensions;
}

void convertRelated(Database& db, const OldData& old, Progress& progress) {
    const VC cls = old.cls;
    progress.phase(QStringLiteral("Converting related data..."),
                   (cls == VC::A || inRange(cls, VC::E, VC::I)) ? 19 : 15);
    copyLookup(db, LookupTables::Bandlangder, old.bandlangder);
    progress.advance();
    copyLookup(db, LookupTables::Bandtyper, old.bandtyper);
    progress.advance();
    copyLookup(db, LookupTables::Dubbningar, old.dubbningar);
    progress.advance();
    // A movie's link rows, each pair copied on its own: a row that fails is skipped.
    const auto copyLinks = [](const Rows& rows, const QString& key, const QString& movie, auto&& save) {
        for (int i = 0; i < rows.count(); ++i) {
            try {
                save(rows.number(key, i), rows.number(movie, i));
            } catch (const KestrovaError&) {
            }
        }
    };
    Film film(db);
    film.KonvTömDubbningarRader();
    Dubbning language(db);
    copyLinks(old.dubbningarRad, QStringLiteral("durDubID"), QStringLiteral("durMovFilmNr"),
              [&](qint32 id, qint32 movie) { language.KonvSparaRad(id, movie); });
    progress.advance();
    copyLookup(db, LookupTables::Personer, old.personer);
    progress.advance();
    copyLookup(db, LookupTables::Undertexter, old.undertexter);
    progress.advance();
    film.KonvTömUndertexterRader();
    Undertext subtitle(db);
    copyLinks(old.undertexterRad, QStringLiteral("unrUntID"), QStringLiteral("unrMovFilmNr"),
              [&](qint32 id, qint32 movie) { subtitle.KonvSparaRad(id, movie); });
    progress.advance();
    copyLookup(db, LookupTables::Aldersgranser, old.aldersgranser);
    progress.advance();
    copyLookup(db, LookupTables::Bildformat, old.bildformat);
    progress.advance();
    copyLookup(db, LookupTables::Ljudformat, old.ljudformat);
    progress.advance();
    // Movies keep their old region and medium ids, so the rows those ids name come along.
    copyLookup(db, LookupTables::Regioner, old.regioner);
    progress.advance();
    if (old.hasMedia)
        copyLookup(db, LookupTables::Media, old.media);
    progress.advance();
}

void convertSettings(Database& db, const OldData& old) {
    System system(db);
    system.GetSystemParams();
    const Rows& s = old.system;
    const auto caption = [&](int n) {
        const QString c = s.count() ? s.text(QStringLiteral("sysCustom%1Caption").arg(n), 0) : QString();
        return c.isEmpty() ? QStringLiteral("Custom %1").arg(n) : c;
    };
    system.setCustom1Caption(caption(1));
    system.setCustom2Caption(caption(2));
    system.setCustom3Caption(caption(3));
    system.setCustom4Caption(caption(4));
    system.setCustom5Caption(caption(5));
    system.setCustom6Caption(caption(6));
    if (s.count()) {
        system.setAlternativeZEMAURL(s.text(QStringLiteral("sysAlternativeZEMAURL"), 0));
        system.setDefaultCoverPath(s.text(QStringLiteral("sysDefaultCoverPath"), 0));
        system.setDefaultMoviePath(s.text(QStringLiteral("sysDefaultMoviePath"), 0));
    }
    system.SaveSystemParams();
}

void convertMediaTables(Database& db, const OldData& old) {
    if (!old.hasMediaTables)
        return;
    Media media(db);
    const auto copy = [](const Rows& rows, const QString& id, const QString& name, auto clear, auto insert) {
        clear();
        for (int i = 0; i < rows.count(); ++i) {
            try {
                insert(rows.number(id, i), rows.text(name, i));
            } catch (const KestrovaError&) {
            }
        }
    };
    copy(
        old.mediaTyp, QStringLiteral("metID"), QStringLiteral("metNamn"), [&] { media.ClearMediaType(); },
        [&](qint32 i, const QString& n) { media.InsertMediaType(i, n); });
    copy(
        old.mediaFil, QStringLiteral("mefID"), QStringLiteral("mefNamn"), [&] { media.ClearMediaFile(); },
        [&](qint32 i, const QString& n) { media.InsertMediaFile(i, n); });
    copy(
        old.mediaCodec, QStringLiteral("mecID"), QStringLiteral("mecNamn"), [&] { media.ClearMediaCodec(); },
        [&](qint32 i, const QString& n) { media.InsertMediaCodec(i, n); });
}

void convertCredits(Database& db, const OldData& old) {
    if (!old.hasCredits)
        return;
    CreditedPeople person(db);
    const bool withIMDb = old.cls != VC::E;
    const bool withZEMAb = OldFormat::atLeast(old.version, QStringLiteral("v2.7.0"));
    for (int i = 0; i < old.creditedPeople.count(); ++i) {
        const QString name = old.creditedPeople.text(QStringLiteral("crepName"), i);
        if (name.isEmpty() || person.FinnsMedNamn(name))
            continue;
        person.Insert(person.GetAvailableID(), name,
                      withZEMAb ? old.creditedPeople.text(QStringLiteral("crepZEMAbID"), i) : QString(),
                      withIMDb ? old.creditedPeople.text(QStringLiteral("crepIMDbID"), i) : QString());
    }
    Credit credit(db);
    const Rows& c = old.credits;
    for (int i = 0; i < c.count(); ++i) {
        const qint32 filmNr = c.number(QStringLiteral("creMovFilmNr"), i);
        const qint32 type = c.number(QStringLiteral("creCretID"), i);
        const QString name = c.text(QStringLiteral("crepName"), i);
        // Temporary rows of an online comparison are not part of the collection.
        if (filmNr > TemporaryCreditOffset || name.isEmpty() || credit.FinnsCredit(filmNr, type, name))
            continue;
        if (!person.FinnsMedNamn(name))
            continue;
        credit.Insert(credit.GetAvailableID(), filmNr, type, person.ID,
                      c.text(QStringLiteral("creComment"), i));
    }
}

void convertGenres(Database& db, const OldData& old) {
    if (!old.hasGenres)
        return;
    Genres(db).DeleteAllGenres();
    QHash<qint32, qint32> newID; // old genre id -> genre in the new file
    for (int i = 0; i < old.genres.count(); ++i) {
        const qint32 id = old.genres.number(QStringLiteral("genID"), i);
        const QString name = old.genres.text(QStringLiteral("genName"), i);
        Genre g(db);
        if (id < 100 && g.Finns(id)) {
            newID.insert(id, id);
        } else if (g.FinnsMedNamn(name)) {
            // A user genre named like a template genre (or another kept one) becomes that genre.
            newID.insert(id, g.ID);
        } else if (!name.isEmpty()) {
            g.ID = id >= 100 && !Genre(db).Finns(id) ? id : g.GetNextAvailableNumber();
            g.Name = name;
            g.Enabled = old.genres.number(QStringLiteral("genEnabled"), i) != 0;
            g.SaveNew();
            newID.insert(id, g.ID);
        }
    }
    Film film(db);
    film.DeleteAllMovieGenres();
    QSet<QPair<qint32, qint32>> written;
    for (int i = 0; i < old.movieGenres.count(); ++i) {
        const qint32 genre = old.movieGenres.number(QStringLiteral("mgGenreID"), i);
        const qint32 movie = old.movieGenres.number(QStringLiteral("mgMovieID"), i);
        if (genre == 0 || !newID.contains(genre))
            continue;
        const QPair<qint32, qint32> link{movie, newID.value(genre)};
        if (written.contains(link))
            continue;
        written.insert(link);
        film.SaveMovieGenre(old.movieGenres.number(QStringLiteral("mgID"), i), movie, link.second);
    }
}

void checkTemplate(Database& db) {
    QString version;
    if (!HämtaVersionsNr(db, version) || version != Version::current())
        throw KestrovaError(ErrorNumber::Database,
                            QStringLiteral("The file new2000.dat has the wrong version no."), kSource);
}

QStringList writeConverted(const OldData& old, Database& db, Progress& progress) {
    Transaction tx(db);
    if (old.hasActors)
        convertActors(db, old, progress);
    const QStringList titleExtensions = convertMovies(db, old, progress);
    convertRelated(db, old, progress);
    convertSettings(db, old);
    progress.advance();
    convertMediaTables(db, old);
    progress.advance();
    convertCredits(db, old);
    progress.advance();
    convertGenres(db, old);
    progress.advance();
    tx.commit();
    return titleExtensions;
}

void showTitleExtensions(const QStringList& lines) {
    const QString question =
        QStringLiteral("The 'Title Extension' field has been replaced with the fields 'Edition' "
                       "and 'Discs'.\nTitle Extension data has to be re-entered manually.\n\n"
                       "Do you want to view a list of your used Title Extensions?");
    if (Prompter::current().ask(question, Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    const QString path = Paths::inProgramFolder(QStringLiteral("titleextensions.txt"));
    AtomicFile::writeWith(
        path,
        [&](const QString& temp) {
            QFile out(temp);
            if (!out.open(QIODevice::WriteOnly) || out.write((lines.join(u'\n') + u'\n').toUtf8()) < 0)
                throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + path,
                                    kSource);
        },
        AtomicFile::Durability::Unsynced);
    Prompter::current().openUrl(QUrl::fromLocalFile(path).toString());
}

} // namespace

bool UpgradeCollection(CollectionFile& file, const QString& version, const UpgradeUi& ui) {
    Progress progress(ui.progress);
    const auto working = [&](bool on) {
        if (ui.working)
            ui.working(on);
    };
    working(true);
    QStringList titleExtensions;
    try {
        try {
            const OldData old = readOld(file.db(), version, progress);
            file.ADOLogout();
            AtomicFile::copy(Paths::templateFile(), file.runFile(), AtomicFile::Durability::Unsynced);
            file.ADOLogin(QStringLiteral("run"));
            checkTemplate(file.db());
            titleExtensions = writeConverted(old, file.db(), progress);
            progress.phase(QStringLiteral("Finishing..."), 16);
            if (ui.reload)
                ui.reload();
        } catch (const KestrovaFatal&) {
            throw;
        } catch (const std::exception& e) {
            const KestrovaError* k = dynamic_cast<const KestrovaError*>(&e);
            const QString description = k ? k->description() : QString::fromLocal8Bit(e.what());
            const int number = k ? k->number() : 440;
            working(false);
            // Nothing of the attempt may stay behind: a later Save must never write it anywhere.
            file.ADOLogout();
            QFile::remove(file.runFile());
            const QString original = QDir(Paths::inProgramFolder(QStringLiteral("Backup"))).filePath(version);
            Prompter::current().message(
                QStringLiteral("The database could not be converted: %1 (%2)\nNothing was changed.\n\n"
                               "The untouched original is stored in this folder:\n%3")
                    .arg(description)
                    .arg(number)
                    .arg(original),
                Prompter::Icon::Warning);
            return false;
        }
    } catch (...) {
        working(false);
        throw;
    }
    working(false);
    if (!titleExtensions.isEmpty()) {
        try {
            showTitleExtensions(titleExtensions);
        } catch (const KestrovaError&) {
            // The list is a courtesy; the converted collection stays open.
        }
    }
    return true;
}

CollectionFile::Converter upgradeConverter(UpgradeUi ui) {
    return [ui = std::move(ui)](CollectionFile& file, const QString& version) {
        return UpgradeCollection(file, version, ui);
    };
}

QStringList convertFile(const QString& source, const QString& target,
                        const std::function<void(const UpgradeProgress&)>& report) {
    Database old;
    Database::Options o;
    o.readOnly = true;
    o.exclusive = false;
    QString version;
    try {
        old.open(source, o);
        if (!HämtaVersionsNr(old, version))
            throw KestrovaError(ErrorNumber::NotACollection, QString(), kSource);
    } catch (const KestrovaError&) {
        throw KestrovaError(ErrorNumber::NotACollection,
                            source + QStringLiteral(" is not a Kestrova collection, or it is damaged."),
                            kSource);
    }
    if (!Version::isOlder(version)) {
        throw KestrovaError(ErrorNumber::NotACollection,
                            version == Version::current()
                                ? source + QStringLiteral(" is already in the current format (") + version +
                                      u')'
                                : source + QStringLiteral(" has the format ") + version +
                                      QStringLiteral(", which is not an older collection format."),
                            kSource);
    }
    Progress progress(report);
    const OldData data = readOld(old, version, progress);
    old.close();
    QStringList titleExtensions;
    AtomicFile::writeWith(target, [&](const QString& temp) {
        if (!QFile::copy(Paths::templateFile(), temp))
            throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("Can't find new2000.dat."),
                                kSource);
        QFile::setPermissions(temp,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        Database db;
        Database::Options w;
        w.exclusive = false;
        db.open(temp, w);
        checkTemplate(db);
        titleExtensions = writeConverted(data, db, progress);
        db.close();
    });
    return titleExtensions;
}
