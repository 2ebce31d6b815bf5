#include "exchange/CsvImport.h"

#include "exchange/CsvLineReader.h"
#include "exchange/SplitCSVLine.h"
#include "model/Credit.h"
#include "model/CreditedPeople.h"
#include "model/Film.h"
#include "model/Media.h"
#include "model/System.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/TextTable.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace kestrova {

namespace {

constexpr qint32 kDirectorCreditType = 1; // "Directed by"
constexpr qint32 kProducerCreditType = 2; // "Produced by"
constexpr qint32 kWriterCreditType = 10;  // "Based on book by": the writer of older collections too

struct TargetInfo {
    CsvTarget target;
    const char* key;
    int text; // caption text number; 0 for a custom field or a fixed caption
};

constexpr TargetInfo kTargets[CsvTargetCount] = {
    {CsvTarget::FilmNamn, "movFilmNamn", 100},
    {CsvTarget::UPC, "movUPC", 0},
    {CsvTarget::Custom1, "movCustom1", 0},
    {CsvTarget::Custom2, "movCustom2", 0},
    {CsvTarget::Custom3, "movCustom3", 0},
    {CsvTarget::Custom4, "movCustom4", 0},
    {CsvTarget::Custom5, "movCustom5", 0},
    {CsvTarget::Custom6, "movCustom6", 0},
    {CsvTarget::OriginalTitel, "movOriginalTitel", 103},
    {CsvTarget::Regissör, "movRegissor", 105},
    {CsvTarget::Producent, "movProducent", 106},
    {CsvTarget::ProduktionsÅr, "movProdAr", 109},
    {CsvTarget::FilmLängd, "movFilmLangd", 110},
    {CsvTarget::Kommentar, "movKommentar", 337},
    {CsvTarget::InköpsPris, "movInkopsPris", 163},
    {CsvTarget::SpecialFeatures, "movSpecFeat", 214},
    {CsvTarget::BandNr, "movBandNr", 102},
    {CsvTarget::Writer, "movFofID", 191},
    {CsvTarget::Media, "movMedID", 118},
};

} // namespace

CsvImport::CsvImport(Database& db) : m_db(&db) {
    m_columns.fill(-1);
}

QList<CsvTargetField> CsvImport::fields(Database& db) {
    System system(db);
    system.GetSystemParams();
    const QString captions[6] = {system.Custom1Caption(), system.Custom2Caption(), system.Custom3Caption(),
                                 system.Custom4Caption(), system.Custom5Caption(), system.Custom6Caption()};
    QList<CsvTargetField> list;
    for (const TargetInfo& t : kTargets) {
        CsvTargetField f{t.target, QString::fromLatin1(t.key), {}, t.target == CsvTarget::FilmNamn};
        if (t.target == CsvTarget::UPC)
            f.caption = QStringLiteral("UPC");
        else if (t.target >= CsvTarget::Custom1 && t.target <= CsvTarget::Custom6)
            f.caption = captions[int(t.target) - int(CsvTarget::Custom1)];
        else
            f.caption = HämtaText(t.text);
        if (f.required)
            f.caption += QStringLiteral(" *");
        list << f;
    }
    return list;
}

bool CsvImport::targetForKey(const QString& key, CsvTarget& target) {
    for (const TargetInfo& t : kTargets) {
        if (key.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0) {
            target = t.target;
            return true;
        }
    }
    return false;
}

CsvFileShape CsvImport::analyzeFile(const QString& fileName, const QString& separator, CsvEncoding encoding) {
    CsvLineReader reader(fileName, encoding, separator);
    CsvFileShape shape;
    shape.encoding = reader.encoding();
    qsizetype values = 0;
    while (reader.nextValueCount(values)) {
        const int count = int(values);
        if (shape.lines++ == 0) {
            shape.fields = shape.lowestFields = shape.highestFields = count;
            continue;
        }
        if (count != shape.fields)
            shape.uneven = true;
        shape.lowestFields = std::min(shape.lowestFields, count);
        shape.highestFields = std::max(shape.highestFields, count);
    }
    return shape;
}

bool CsvImport::AnalyzeFileOK(CsvImportQuestions& questions) {
    if (!QFileInfo(m_fileName).isFile()) {
        questions.refused(QStringLiteral("File not found"));
        return false;
    }
    const CsvFileShape shape = analyzeFile(m_fileName, m_separator, m_encoding);
    if (shape.uneven && !questions.continueUneven(
                            shape, QStringLiteral("CSV-file is corrupt.\nEvery row does not have the same "
                                                  "number of CSV-values.\nDo you want to continue anyway and "
                                                  "have your import data limited to the lowest number of csv "
                                                  "fields?")))
        return false;
    applyShape(shape);
    return true;
}

void CsvImport::applyShape(const CsvFileShape& shape) {
    m_lineCount = shape.lines;
    m_fileEncoding = shape.encoding;
    m_numberOfDataValues = shape.uneven ? shape.lowestFields : shape.fields;
    for (int& c : m_columns) {
        if (c > m_numberOfDataValues)
            c = -1;
    }
}

QString CsvImport::countText() const {
    return QStringLiteral("The csv file you selected contains %1 movie%2")
        .arg(m_lineCount)
        .arg(m_lineCount < 2 ? QStringLiteral(".") : QStringLiteral("s."));
}

QList<QStringList> CsvImport::firstRows(int count) const {
    CsvLineReader reader(m_fileName, m_encoding == CsvEncoding::Automatic ? m_fileEncoding : m_encoding,
                         m_separator);
    QList<QStringList> rows;
    QString line;
    while (rows.size() < count && reader.next(line))
        rows << SplitCSVLine(line, m_separator);
    return rows;
}

bool CsvImport::setColumn(CsvTarget target, int column) {
    if (column != -1 && (column < 1 || column > m_numberOfDataValues))
        return false;
    m_columns[size_t(target)] = column;
    return true;
}

bool CsvImport::StarCheck() const {
    return column(CsvTarget::FilmNamn) != -1;
}

// What a run looks up again and again, read once: a large file names the same people and media
// on many lines. Names compare without regard to case, as the name columns do.
struct CsvImport::Names {
    QHash<QString, qint32> people;
    qint32 nextPerson = 1;
    qint32 nextCredit = 1;
    QHash<QString, qint32> media;
    QHash<QString, qint32> mediaTypes;
    qint32 nextMediaType = 1;
    std::optional<Film::NewRowInsert> insert; // writes the columns the file fills
};

// The movie columns a run fills: those of the assigned fields, besides the number and the title.
QStringList CsvImport::writtenColumns() const {
    QStringList out = {QStringLiteral("MovFilmNr"), QStringLiteral("MovFilmNamn")};
    const auto add = [&](CsvTarget t, std::initializer_list<const char*> names) {
        if (column(t) == -1)
            return;
        for (const char* n : names)
            out << QString::fromLatin1(n);
    };
    add(CsvTarget::UPC, {"MovUPC"});
    add(CsvTarget::Custom1, {"MovCustom1"});
    add(CsvTarget::Custom2, {"MovCustom2"});
    add(CsvTarget::Custom3, {"MovCustom3"});
    add(CsvTarget::Custom4, {"MovCustom4"});
    add(CsvTarget::Custom5, {"MovCustom5"});
    add(CsvTarget::Custom6, {"MovCustom6"});
    add(CsvTarget::OriginalTitel, {"MovOriginalTitel"});
    add(CsvTarget::Regissör, {"MovRegissor"});
    add(CsvTarget::Producent, {"MovProducent"});
    add(CsvTarget::ProduktionsÅr, {"MovProdAr"});
    add(CsvTarget::FilmLängd, {"MovFilmLangd"});
    add(CsvTarget::Kommentar, {"MovKommentar1", "MovKommentar2", "MovKommentar3", "MovKommentar4"});
    add(CsvTarget::InköpsPris, {"MovInkopsPris"});
    add(CsvTarget::SpecialFeatures, {"MovSpecFeat1", "MovSpecFeat2", "MovSpecFeat3", "MovSpecFeat4"});
    add(CsvTarget::BandNr, {"MovBandNr"});
    add(CsvTarget::Writer, {"MovCret10"});
    add(CsvTarget::Media, {"MovMedID", "MovMetID"});
    return out;
}

// What a run looks up again and again, from the collection as it is now.
void CsvImport::loadNames() {
    m_names = std::make_shared<Names>();
    m_names->insert.emplace(*m_db, writtenColumns());
    const QueryResult people = CreditedPeoples(*m_db).GetCreditedPeople();
    for (int i = 0; i < people.rowCount(); ++i)
        m_names->people.insert(people.text(1, i).toCaseFolded(), qint32(people.number(0, i)));
    m_names->nextPerson = CreditedPeople(*m_db).GetAvailableID();
    m_names->nextCredit = Credit(*m_db).GetAvailableID();
    const QueryResult types = Medium(*m_db).HämtaMediaTyp();
    for (int i = 0; i < types.rowCount(); ++i) {
        const qint32 id = qint32(types.number(QStringLiteral("MetID"), i));
        m_names->mediaTypes.insert(types.text(QStringLiteral("MetNamn"), i).toCaseFolded(), id);
        m_names->nextMediaType = std::max(m_names->nextMediaType, id + 1);
    }
}

// Reads the file in batches of lines and writes each batch; a failed read still writes the lines
// read before it.
void CsvImport::importFile(CsvLineReader& reader, const Callbacks& callbacks) {
    std::vector<Line> batch;
    batch.reserve(kBatchLines);
    QString line;
    bool first = true;
    int value = 1;
    const int maximum = m_lineCount + 1;
    for (;;) {
        bool more = false;
        try {
            more = reader.next(line);
        } catch (...) {
            importBatch(batch, callbacks);
            throw;
        }
        if (!more)
            break;
        if (std::exchange(first, false) && m_skipFirstRow)
            continue;
        batch.push_back({SplitCSVLine(line, m_separator), value});
        if (value < maximum)
            ++value;
        if (batch.size() == kBatchLines) {
            importBatch(batch, callbacks);
            batch.clear();
        }
    }
    importBatch(batch, callbacks);
}

int CsvImport::run(const Callbacks& callbacks) {
    m_imported = 0;
    m_mediaCreated = 0;
    m_lastNumber = 0;
    m_aboveAll = false;
    CsvLineReader reader(m_fileName, m_encoding == CsvEncoding::Automatic ? m_fileEncoding : m_encoding,
                         m_separator);
    const qint64 before = movieCount();
    int saved = 0;
    std::exception_ptr failure;
    {
        // One transaction for speed; an error keeps the movies saved before it (see importBatch):
        // they are committed before the error goes on to the caller.
        Transaction all(*m_db);
        try {
            loadNames();
            importFile(reader, callbacks);
        } catch (...) {
            failure = std::current_exception();
        }
        saved = m_imported;
        try {
            all.commit();
        } catch (...) {
            // The final write failed (a full disk): nothing of the run is kept.
            if (!failure)
                failure = std::current_exception();
        }
    }
    m_names.reset();
    // What the collection holds now, not what was read: a failed commit keeps nothing.
    qint64 kept = -1;
    try {
        kept = std::clamp<qint64>(movieCount() - before, 0, saved);
    } catch (const KestrovaError&) {
    }
    m_imported = int(std::max<qint64>(kept, 0));
    if (!failure)
        return m_imported;
    try {
        std::rethrow_exception(failure);
    } catch (const KestrovaError& e) {
        QString what;
        if (kept < 0)
            what = QStringLiteral("The import stopped and the number of movies kept could not be read: ");
        else if (kept == 0)
            what = QStringLiteral("No movies were imported: ");
        else
            what = QStringLiteral("%1 movie%2 imported and kept, then the import stopped: ")
                       .arg(kept)
                       .arg(kept == 1 ? QStringLiteral(" was") : QStringLiteral("s were"));
        throw KestrovaError(e.number(), what + e.description(), e.source());
    }
}

qint64 CsvImport::movieCount() {
    return m_db->scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toLongLong();
}

QString CsvImport::valueOf(const QStringList& values, CsvTarget target) const {
    const int c = column(target);
    return c >= 1 && c <= values.size() ? values[c - 1] : QString();
}

void CsvImport::tellProgress(const Line& line, const Callbacks& callbacks) const {
    if (callbacks.progress)
        callbacks.progress(line.progress, m_lineCount + 1,
                           QStringLiteral("(%1/%2)  %3")
                               .arg(line.progress)
                               .arg(m_lineCount)
                               .arg(valueOf(line.values, CsvTarget::FilmNamn)));
}

void CsvImport::tellSaved(qint32 filmNr, const Callbacks& callbacks) {
    if (++m_imported == 1 && callbacks.changed)
        callbacks.changed();
    if (callbacks.movieSaved)
        callbacks.movieSaved(filmNr);
}

// A savepoint for each line would copy every page the line changes once more: a batch of lines
// shares one. After an error the batch is undone and done again line by line, each line in a
// savepoint of its own, so the lines before the failing one are kept and it leaves nothing.
void CsvImport::importBatch(const std::vector<Line>& lines, const Callbacks& callbacks) {
    if (lines.empty())
        return;
    static const QString savepoint = QStringLiteral("SAVEPOINT csv_batch");
    static const QString release = QStringLiteral("RELEASE csv_batch");
    static const QString rollback = QStringLiteral("ROLLBACK TO csv_batch");
    const qint32 lastNumber = m_lastNumber;
    const bool aboveAll = m_aboveAll;
    const int mediaCreated = m_mediaCreated;
    std::vector<qint32> saved;
    size_t at = 0;
    bool writing = false;
    m_db->execute(savepoint);
    try {
        for (; at < lines.size(); ++at) {
            writing = false;
            tellProgress(lines[at], callbacks);
            writing = true;
            if (const qint32 filmNr = writeLine(lines[at].values))
                saved.push_back(filmNr);
        }
        m_db->execute(release);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            m_db->execute(rollback);
            m_db->execute(release);
        } catch (...) {
            std::rethrow_exception(error); // the transaction itself is gone (a full disk)
        }
        m_lastNumber = lastNumber;
        m_aboveAll = aboveAll;
        m_mediaCreated = mediaCreated;
        loadNames();
        for (size_t i = 0; i < at; ++i)
            importLine(lines[i], callbacks, false);
        if (!writing)
            std::rethrow_exception(error);
        for (size_t i = at; i < lines.size(); ++i)
            importLine(lines[i], callbacks, i > at);
        return;
    }
    for (const qint32 filmNr : saved)
        tellSaved(filmNr, callbacks);
}

void CsvImport::importLine(const Line& line, const Callbacks& callbacks, bool withProgress) {
    static const QString savepoint = QStringLiteral("SAVEPOINT csv_line");
    static const QString release = QStringLiteral("RELEASE csv_line");
    static const QString rollback = QStringLiteral("ROLLBACK TO csv_line");
    if (withProgress)
        tellProgress(line, callbacks);
    m_db->execute(savepoint);
    qint32 filmNr = 0;
    try {
        filmNr = writeLine(line.values);
        m_db->execute(release);
    } catch (...) {
        try {
            m_db->execute(rollback);
            m_db->execute(release);
        } catch (...) {
        }
        throw;
    }
    if (filmNr != 0)
        tellSaved(filmNr, callbacks);
}

// The movie of one line with its credits, in the caller's savepoint; 0 for a line without a title.
qint32 CsvImport::writeLine(const QStringList& values) {
    const auto valueOf = [&](CsvTarget t) { return this->valueOf(values, t); };
    Film film(*m_db);
    film.setFilmNamn(valueOf(CsvTarget::FilmNamn));
    if (film.FilmNamn().isEmpty())
        return 0;
    film.setUPC(valueOf(CsvTarget::UPC));
    film.setCustom1(valueOf(CsvTarget::Custom1));
    film.setCustom2(valueOf(CsvTarget::Custom2));
    film.setCustom3(valueOf(CsvTarget::Custom3));
    film.setCustom4(valueOf(CsvTarget::Custom4));
    film.setCustom5(valueOf(CsvTarget::Custom5));
    film.setCustom6(valueOf(CsvTarget::Custom6));
    film.setOriginalTitel(valueOf(CsvTarget::OriginalTitel));
    const QString director = valueOf(CsvTarget::Regissör);
    const QString producer = valueOf(CsvTarget::Producent);
    const QString writer = valueOf(CsvTarget::Writer);
    film.setRegissör(director);
    film.setProducent(producer);
    film.setCret10(writer);
    film.setProduktionsÅr(valueOf(CsvTarget::ProduktionsÅr));
    film.setFilmLängd(valueOf(CsvTarget::FilmLängd));
    film.setKommentar(valueOf(CsvTarget::Kommentar));
    film.setInköpsPris(valueOf(CsvTarget::InköpsPris));
    film.setSpecialFeatures(valueOf(CsvTarget::SpecialFeatures));
    if (!valueOf(CsvTarget::BandNr).isEmpty())
        film.setBandNr(valueOf(CsvTarget::BandNr));
    const QString media = valueOf(CsvTarget::Media);
    if (!media.isEmpty()) {
        // The list, the pane and the filters show the media type; the media row is kept as well.
        film.setMediaID(mediaID(media));
        film.setMediaTypID(mediaTypeID(media));
    }
    film.setNy(true);
    film.setFilmNr(nextMovieNumber());
    film.SaveNew(*m_names->insert);
    // The texts are rebuilt from the credits when the movie is saved in the pane: without credits
    // rows they would be lost then.
    addCredits(director, kDirectorCreditType, film.FilmNr());
    addCredits(producer, kProducerCreditType, film.FilmNr());
    addCredits(writer, kWriterCreditType, film.FilmNr());
    m_lastNumber = film.FilmNr();
    return film.FilmNr();
}

// One credit per comma-separated name, as AddCreditsFromText makes them; a person is found or
// created once per run.
void CsvImport::addCredits(const QString& names, qint32 type, qint32 filmNr) {
    if (names.trimmed().isEmpty())
        return;
    CreditedPeople person(*m_db);
    Credit credit(*m_db);
    for (const QString& piece : names.split(u',')) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            continue;
        const QString key = name.toCaseFolded();
        qint32 id = m_names->people.value(key);
        if (id == 0) {
            id = m_names->nextPerson++;
            person.Insert(id, name, QString(), QString());
            m_names->people.insert(key, id);
        }
        credit.Insert(m_names->nextCredit++, filmNr, type, id, QString());
    }
}

// The media type of that name, made when the collection has none: the type is what the movie list,
// the pane and the media filters show.
qint32 CsvImport::mediaTypeID(const QString& name) {
    const QString key = name.toCaseFolded();
    if (const auto it = m_names->mediaTypes.constFind(key); it != m_names->mediaTypes.constEnd())
        return *it;
    const qint32 id = m_names->nextMediaType++;
    Media(*m_db).InsertMediaType(id, name);
    m_names->mediaTypes.insert(key, id);
    return id;
}

// Looked up and created under the same name, so a second row with the value finds the row the
// first one made. The name column compares without regard to case.
qint32 CsvImport::mediaID(const QString& name) {
    const QString key = name.toCaseFolded();
    if (const auto it = m_names->media.constFind(key); it != m_names->media.constEnd())
        return *it;
    Media media(*m_db);
    if (media.Finns(name)) {
        m_names->media.insert(key, media.ID);
        return media.ID;
    }
    media.NyttNamn = name;
    media.Ny = true;
    media.GetNextAvailableNumber();
    if (!media.Save() || !media.Finns(name))
        throw KestrovaError(ErrorNumber::Database, QStringLiteral("Could not add the media ") + name,
                            QStringLiteral("CsvImport"));
    ++m_mediaCreated;
    m_names->media.insert(key, media.ID);
    return media.ID;
}

// The movie list's rule: ask for the next free number until it lies above every number in use,
// then count on from the last one.
qint32 CsvImport::nextMovieNumber() {
    if (m_aboveAll)
        return m_lastNumber + 1;
    Film film(*m_db);
    return film.CalculateNextAvailableMovieNr(&m_aboveAll);
}

} // namespace kestrova
