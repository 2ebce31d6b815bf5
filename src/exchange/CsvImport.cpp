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
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {

constexpr qint32 kWriterCreditType = 10; // "Based on book by": the writer of this program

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

CsvFileShape CsvImport::analyzeFile(const QString& fileName, const QString& separator) {
    CsvLineReader reader(fileName);
    CsvFileShape shape;
    QString line;
    while (reader.next(line)) {
        const int count = int(SplitCSVLine(line, separator).size());
        if (shape.lines++ == 0) {
            shape.fields = shape.lowestFields = count;
            continue;
        }
        if (count != shape.fields)
            shape.uneven = true;
        shape.lowestFields = std::min(shape.lowestFields, count);
    }
    return shape;
}

bool CsvImport::AnalyzeFileOK() {
    if (!QFileInfo(m_fileName).isFile()) {
        Prompter::current().message(QStringLiteral("File not found"), Prompter::Icon::Warning);
        return false;
    }
    const CsvFileShape shape = analyzeFile(m_fileName, m_separator);
    if (shape.uneven && Prompter::current().ask(
                            QStringLiteral("CSV-file is corrupt.\nEvery row does not have the same number of "
                                           "CSV-values.\nDo you want to continue anyway and have your import "
                                           "data limited to the lowest number of csv fields?"),
                            Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                            Prompter::Icon::Question) != Prompter::Answer::Yes)
        return false;
    applyShape(shape);
    return true;
}

void CsvImport::applyShape(const CsvFileShape& shape) {
    m_lineCount = shape.lines;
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
    CsvLineReader reader(m_fileName);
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

int CsvImport::run(const Callbacks& callbacks) {
    m_imported = 0;
    m_mediaCreated = 0;
    m_people.clear();
    m_lastNumber = 0;
    m_aboveAll = false;
    CsvLineReader reader(m_fileName);
    const int maximum = m_lineCount + 1;
    int value = 1;
    // One transaction for speed; each movie in a savepoint of its own, so an error keeps the movies
    // saved before it: they are committed before the error goes on to the caller.
    Transaction all(*m_db);
    try {
        QString line;
        bool first = true;
        while (reader.next(line)) {
            if (std::exchange(first, false) && m_skipFirstRow)
                continue;
            importLine(SplitCSVLine(line, m_separator), value, callbacks);
            if (value < maximum)
                ++value;
        }
    } catch (...) {
        try {
            all.commit();
        } catch (...) {
        }
        throw;
    }
    all.commit();
    return m_imported;
}

void CsvImport::importLine(const QStringList& values, int progressValue, const Callbacks& callbacks) {
    const auto valueOf = [&](CsvTarget t) {
        const int c = column(t);
        return c >= 1 && c <= values.size() ? values[c - 1] : QString();
    };
    const QString title = valueOf(CsvTarget::FilmNamn);
    if (callbacks.progress)
        callbacks.progress(progressValue, m_lineCount + 1,
                           QStringLiteral("(%1/%2)  %3").arg(progressValue).arg(m_lineCount).arg(title));
    Film film(*m_db);
    film.setFilmNamn(title);
    if (film.FilmNamn().isEmpty())
        return;
    Transaction row(*m_db);
    film.setUPC(valueOf(CsvTarget::UPC));
    film.setCustom1(valueOf(CsvTarget::Custom1));
    film.setCustom2(valueOf(CsvTarget::Custom2));
    film.setCustom3(valueOf(CsvTarget::Custom3));
    film.setCustom4(valueOf(CsvTarget::Custom4));
    film.setCustom5(valueOf(CsvTarget::Custom5));
    film.setCustom6(valueOf(CsvTarget::Custom6));
    film.setOriginalTitel(valueOf(CsvTarget::OriginalTitel));
    film.setRegissör(valueOf(CsvTarget::Regissör));
    film.setProducent(valueOf(CsvTarget::Producent));
    film.setProduktionsÅr(valueOf(CsvTarget::ProduktionsÅr));
    film.setFilmLängd(valueOf(CsvTarget::FilmLängd));
    film.setKommentar(valueOf(CsvTarget::Kommentar));
    film.setInköpsPris(valueOf(CsvTarget::InköpsPris));
    film.setSpecialFeatures(valueOf(CsvTarget::SpecialFeatures));
    if (!valueOf(CsvTarget::BandNr).isEmpty())
        film.setBandNr(valueOf(CsvTarget::BandNr));
    const QString writer = valueOf(CsvTarget::Writer);
    film.setCret10(writer);
    const QString media = valueOf(CsvTarget::Media);
    if (!media.isEmpty())
        film.setMediaID(mediaID(media));
    film.setNy(true);
    film.setFilmNr(nextMovieNumber());
    film.Save();
    addWriterCredits(writer, film.FilmNr());
    row.commit();
    m_lastNumber = film.FilmNr();
    if (++m_imported == 1 && callbacks.changed)
        callbacks.changed();
    if (callbacks.movieSaved)
        callbacks.movieSaved(film.FilmNr());
}

// One credit per comma-separated name, as AddCreditsFromText makes them, but with the people of this
// import remembered: a large file names the same writers again and again.
void CsvImport::addWriterCredits(const QString& names, qint32 filmNr) {
    CreditedPeople person(*m_db);
    Credit credit(*m_db);
    for (const QString& piece : names.split(u',')) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            continue;
        qint32 id = m_people.value(name);
        if (id == 0) {
            if (person.FinnsMedNamn(name)) {
                id = person.ID;
            } else {
                id = person.GetAvailableID();
                person.Insert(id, name, QString(), QString());
            }
            m_people.insert(name, id);
        }
        credit.Insert(credit.GetAvailableID(), filmNr, kWriterCreditType, id, QString());
    }
}

// Looked up and created under the same name, so a second row with the value finds the row the
// first one made. The name column compares without regard to case.
qint32 CsvImport::mediaID(const QString& name) {
    Media media(*m_db);
    if (media.Finns(name))
        return media.ID;
    media.NyttNamn = name;
    media.Ny = true;
    media.GetNextAvailableNumber();
    if (!media.Save() || !media.Finns(name))
        throw KestrovaError(ErrorNumber::Database, QStringLiteral("Could not add the media ") + name,
                            QStringLiteral("CsvImport"));
    ++m_mediaCreated;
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
