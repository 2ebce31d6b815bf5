#pragma once

#include "exchange/CsvLineReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kestrova {

class Database;

// moc reads this header through the windows that include it and stops at the letters beyond ASCII
// in these names; it has nothing to generate here.
#ifndef Q_MOC_RUN
// The movie fields a CSV column can be assigned to, in the order of the import's field list.
enum class CsvTarget {
    FilmNamn,
    UPC,
    Custom1,
    Custom2,
    Custom3,
    Custom4,
    Custom5,
    Custom6,
    OriginalTitel,
    Regissör,
    Producent,
    ProduktionsÅr,
    FilmLängd,
    Kommentar,
    InköpsPris,
    SpecialFeatures,
    BandNr,
    Writer,
    Media,
};
#endif

constexpr int CsvTargetCount = int(CsvTarget::Media) + 1;

// One row of the field list.
struct CsvTargetField {
    CsvTarget target;
    QString key;     // the movie column, "movFilmNamn": the name scripts use
    QString caption; // as the field list shows it; a required field ends in " *"
    bool required;
};

// The shape of a file found by the analysis.
struct CsvFileShape {
    int lines = 0;                                   // non-empty records, a header line included
    int fields = 0;                                  // values of the first non-empty record
    int lowestFields = 0;                            // the fewest values of any record
    int highestFields = 0;                           // the most values of any record
    bool uneven = false;                             // some record has a count other than the first's
    CsvEncoding encoding = CsvEncoding::Windows1252; // as the file was read
};

// What the file check asks and tells: the wizard answers with message boxes, the command-line tool
// from its flags.
class CsvImportQuestions {
public:
    virtual ~CsvImportQuestions() = default;
    // Rows differ in their number of values: import them limited to the lowest number? text asks it.
    virtual bool continueUneven(const CsvFileShape& shape, const QString& text) = 0;
    // Why the file cannot be imported ("File not found").
    virtual void refused(const QString& text) = 0;
};

// Adds one new movie per non-empty line of a delimited file. A wizard drives it in steps:
// file name and separator, AnalyzeFileOK, firstRows for the column picker, setColumn per field,
// StarCheck, then run with callbacks for the working window.
class CsvImport {
public:
    explicit CsvImport(Database& db);

    // The field list: the fixed texts and the collection's six custom-field captions.
    static QList<CsvTargetField> fields(Database& db);
    // The field of a column name such as "movFilmNamn" (any case); false when there is none.
    static bool targetForKey(const QString& key, CsvTarget& target);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString separator() const { return m_separator; }
    void setSeparator(const QString& separator) { m_separator = separator; }
    bool skipFirstRow() const { return m_skipFirstRow; }
    void setSkipFirstRow(bool skip) { m_skipFirstRow = skip; }
    // The character set chosen; Automatic (the default) is resolved per file.
    CsvEncoding encoding() const { return m_encoding; }
    void setEncoding(CsvEncoding encoding) { m_encoding = encoding; }

    // Reads the whole file; throws KestrovaError 53 when it is missing.
    static CsvFileShape analyzeFile(const QString& fileName, const QString& separator,
                                    CsvEncoding encoding = CsvEncoding::Automatic);
    // The wizard's check: "File not found", or the question about uneven rows, through the questions.
    // On success sets the line count and NumberOfDataValues and clears assignments above it.
    bool AnalyzeFileOK(CsvImportQuestions& questions);
    // Takes a shape as the analysis found it (for callers that ask their own questions).
    void applyShape(const CsvFileShape& shape);
    int lineCount() const { return m_lineCount; }
    // Values a row offers to the assignment: the lowest count when rows are uneven.
    int NumberOfDataValues() const { return m_numberOfDataValues; }
    // "The csv file you selected contains 3 movies."
    QString countText() const;
    // The first non-empty lines of the file, split, for the column picker.
    QList<QStringList> firstRows(int count = 3) const;

    // Columns are 1-based; -1 clears. A column above NumberOfDataValues is refused (false).
    bool setColumn(CsvTarget target, int column);
    int column(CsvTarget target) const { return m_columns[size_t(target)]; }
    // Every required field has a column.
    bool StarCheck() const;

    struct Callbacks {
        // Before each line: the working window's bar value and maximum, and its text line
        // "(3/10)  Title". The place to let the window system process its events.
        std::function<void(int value, int maximum, const QString& text)> progress;
        // Once, right after the first movie was saved: the collection is now changed.
        std::function<void()> changed;
        // After each saved movie, with its number.
        std::function<void(qint32 filmNr)> movieSaved;
    };
    // Imports every line (after a skipped first one) as a new movie and returns the number added. A
    // line without a title adds nothing. Director, producer and writer become credits as well as
    // texts; the media name sets the movie's media type (created when new) and its media row. An
    // error half-way keeps the movies saved before it: it is thrown again (KestrovaError) with a
    // description that says how many movies the collection kept.
    int run(const Callbacks& callbacks = {});
    // The movies the collection holds from the last run, counted in the collection after it ended:
    // when the final write fails (a full disk), that is 0 whatever was read.
    int imported() const { return m_imported; }
    int mediaCreated() const { return m_mediaCreated; }

private:
    struct Names; // people and media looked up once per run
    // One line of the file split, with its place in the progress.
    struct Line {
        QStringList values;
        int progress;
    };
    static constexpr size_t kBatchLines = 128;
    void loadNames();
    QStringList writtenColumns() const;
    void importFile(CsvLineReader& reader, const Callbacks& callbacks);
    void importBatch(const std::vector<Line>& lines, const Callbacks& callbacks);
    void importLine(const Line& line, const Callbacks& callbacks, bool withProgress);
    qint32 writeLine(const QStringList& values);
    QString valueOf(const QStringList& values, CsvTarget target) const;
    void tellProgress(const Line& line, const Callbacks& callbacks) const;
    void tellSaved(qint32 filmNr, const Callbacks& callbacks);
    qint32 mediaID(const QString& name);
    qint32 mediaTypeID(const QString& name);
    void addCredits(const QString& names, qint32 type, qint32 filmNr);
    qint32 nextMovieNumber();
    qint64 movieCount();

    Database* m_db;
    QString m_fileName;
    QString m_separator = QStringLiteral(";");
    bool m_skipFirstRow = false;
    CsvEncoding m_encoding = CsvEncoding::Automatic;
    CsvEncoding m_fileEncoding = CsvEncoding::Automatic; // as the analysis found it
    int m_lineCount = 0;
    int m_numberOfDataValues = 0;
    std::array<int, CsvTargetCount> m_columns;
    int m_imported = 0;
    int m_mediaCreated = 0;
    qint32 m_lastNumber = 0;
    bool m_aboveAll = false;
    std::shared_ptr<Names> m_names;
};

} // namespace kestrova
