/*
 * Runs the import-csv, export-csv and export-xml commands of kestrova-cli. run picks the command
 * by its first argument and turns any KestrovaError into an error exit. importCsv and exportTo
 * each parse their own options with QCommandLineParser and then call openCollection, which every
 * command uses to open and check the collection before touching it. importCsv then drives a
 * CsvImport in a fixed order: file settings, AnalyzeFileOK, the column mapping, StarCheck and run.
 * exportTo hands the opened collection to CsvExport or XmlExport and reports how many movies were
 * written.
 */
#include "exchange/ExchangeCli.h"

#include "exchange/CsvExport.h"
#include "exchange/CsvImport.h"
#include "exchange/XmlExport.h"
#include "store/CliErrors.h"
#include "store/CollectionSnapshot.h"
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/OpenRegistry.h"
#include "store/Version.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace kestrova {

namespace {

using cli::fail;
using cli::usageError;

} // namespace

// Each check runs only after the one before it has passed, and each failure is printed through
// fail before false is returned. The path must be a file and must open with the given options.
// HämtaVersionsNr must find a version, and it must equal Version::current() exactly, so an older
// format and a newer one are both refused. Then CollectionSnapshot::problem must pass and, for a
// write, SQLite's quick_check.
bool ExchangeCli::openCollection(Database& db, const QString& path, bool readOnly) {
    if (!QFileInfo(path).isFile()) {
        fail(QStringLiteral("%1: no such file").arg(path));
        return false;
    }
    Database::Options o;
    o.readOnly = readOnly;
    // Only a writing command asks to have the file to itself; a read-only one shares it.
    o.exclusive = !readOnly;
    QString version;
    try {
        db.open(path, o);
        if (!HämtaVersionsNr(db, version)) {
            fail(path + QStringLiteral(" is not a Kestrova collection (no System row)"));
            return false;
        }
    } catch (const KestrovaError& e) {
        fail(path + QStringLiteral(" is not a Kestrova collection or is damaged: ") + e.description());
        return false;
    }
    if (version != Version::current()) {
        fail(QStringLiteral("%1 is of format %2; open it in Kestrova once to convert it").arg(path, version));
        return false;
    }
    QString why;
    try {
        // An empty result means the collection is usable; any other text becomes the reason shown.
        why = CollectionSnapshot::problem(db, true);
        // A write must not go into damaged pages.
        if (why.isEmpty() && !readOnly) {
            // quick_check gives the single text "ok" for a sound file; otherwise its first message
            // becomes the reason.
            const QString check = db.scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (check != u"ok")
                why = QStringLiteral("The file is damaged (%1).").arg(check);
        }
    } catch (const KestrovaError& e) {
        // A failure during the checks becomes the reason, so the caller gets false rather than an
        // exception.
        why = e.description();
    }
    if (!why.isEmpty()) {
        fail(path + QStringLiteral(" cannot be used: ") + why);
        return false;
    }
    return true;
}

namespace {

using ExchangeCli::openCollection;

// The import's questions answered from the command line: uneven rows only with --allow-uneven.
class FlagAnswers : public CsvImportQuestions {
public:
    explicit FlagAnswers(bool allowUneven) : m_allowUneven(allowUneven) {}

    // The text is set only when refusing. With rows of 3 to 5 values and no flag, it reads "(3 to
    // 5); --allow-uneven limits the columns to 3". With the flag set, the import goes on and
    // refusal stays empty.
    bool continueUneven(const CsvFileShape& shape, const QString&) override {
        if (!m_allowUneven)
            refusal =
                QStringLiteral("rows have different numbers of values (%1 to %2); --allow-uneven limits the "
                               "columns to %1")
                    .arg(shape.lowestFields)
                    .arg(shape.highestFields);
        return m_allowUneven;
    }
    void refused(const QString& text) override { refusal = text; }

    QString refusal;

private:
    bool m_allowUneven;
};

// The CSV file, the encoding and the open-window check are all dealt with before the collection is
// opened for writing, so these refusals leave it untouched. A non-zero holder is shown as the
// process number. Returns 0 after a completed import, 1 when openCollection refuses, and otherwise
// what usageError or fail give.
int importCsv(const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption separator(QStringLiteral("separator"), QStringLiteral("value separator"),
                                       QStringLiteral("S"), QStringLiteral(";"));
    const QCommandLineOption map(QStringLiteral("map"), QStringLiteral("movie field = CSV column (1-based)"),
                                 QStringLiteral("FIELD=COLUMN"));
    const QCommandLineOption skipFirst(QStringLiteral("skip-first"), QStringLiteral("skip the first row"));
    const QCommandLineOption allowUneven(QStringLiteral("allow-uneven"),
                                         QStringLiteral("accept rows of different lengths"));
    const QCommandLineOption encodingOption(QStringLiteral("encoding"),
                                            QStringLiteral("auto, utf-8 or windows-1252"),
                                            QStringLiteral("E"), QStringLiteral("auto"));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("import even while a Kestrova window has the file open"));
    p.addOptions({separator, map, skipFirst, allowUneven, encodingOption, force});
    // QCommandLineParser takes the first entry as the program name, so the command in args[0] is
    // swapped for one and only the rest is parsed.
    if (!p.parse(QStringList{QStringLiteral("kestrova-cli")} + args.mid(1)))
        return usageError(p.errorText());
    // Exactly two positional arguments are needed, the collection and the CSV file; on error only
    // the first line of usage() is shown.
    if (p.positionalArguments().size() != 2)
        return usageError(QStringLiteral("usage: ") + ExchangeCli::usage().section(u'\n', 0, 0).trimmed());
    const QString csv = p.positionalArguments()[1];
    if (!QFileInfo(csv).isFile())
        return fail(QStringLiteral("%1: no such file").arg(csv));
    CsvEncoding encoding;
    if (!csvEncodingFromName(p.value(encodingOption), encoding))
        return fail(QStringLiteral("--encoding must be auto, utf-8 or windows-1252"));
    // The window works on a copy and would overwrite this import at its next Save.
    if (const qint64 holder = OpenRegistry::holder(p.positionalArguments()[0]); holder && !p.isSet(force))
        return fail(
            QStringLiteral("%1 is open in Kestrova (process %2), whose next Save would replace what is "
                           "imported now. Close it there first, or add --force.")
                .arg(p.positionalArguments()[0])
                .arg(holder));
    Database db;
    if (!openCollection(db, p.positionalArguments()[0], false))
        return 1;

    CsvImport import(db);
    import.setFileName(csv);
    import.setSeparator(p.value(separator));
    import.setSkipFirstRow(p.isSet(skipFirst));
    import.setEncoding(encoding);
    FlagAnswers answers(p.isSet(allowUneven));
    // AnalyzeFileOK may ask answers whether uneven rows are acceptable; when it returns false,
    // whatever refusal answers recorded is printed.
    if (!import.AnalyzeFileOK(answers))
        return fail(answers.refusal);
    // Each --map is split at its first "=": "movFilmNamn = 2" gives the key "movFilmNamn" and
    // column 2. Text after "=" that is not a whole number, or a missing "=" after a known key,
    // leaves number false.
    for (const QString& m : p.values(map)) {
        const QString key = m.section(u'=', 0, 0).trimmed();
        bool number = false;
        const int column = m.section(u'=', 1).trimmed().toInt(&number);
        CsvTarget target;
        // An unknown field fails the whole command, and the message lists the keys that
        // CsvImport::fields gives for this collection.
        if (!CsvImport::targetForKey(key, target)) {
            QStringList keys;
            for (const CsvTargetField& f : CsvImport::fields(db))
                keys << f.key;
            return fail(QStringLiteral("unknown field %1; fields are %2").arg(key, keys.join(u' ')));
        }
        // Columns are 1-based; when setColumn refuses one, the message gives NumberOfDataValues as
        // the upper bound.
        if (!number || !import.setColumn(target, column))
            return fail(
                QStringLiteral("%1: the column must be 1 to %2").arg(m).arg(import.NumberOfDataValues()));
    }
    if (!import.StarCheck())
        return fail(QStringLiteral("--map movFilmNamn=COLUMN is required"));
    // A failure during the run is reported here with a failing exit code instead of reaching run's
    // handler.
    try {
        import.run();
    } catch (const KestrovaError& e) {
        // The description says how many movies the collection kept.
        return fail(e.description());
    }
    std::printf("imported %d movies (%d new media)\n", import.imported(), import.mediaCreated());
    return 0;
}

// csv chooses between CSV and XML. Only CSV declares --encoding, so export-xml given --encoding
// fails in parsing. The collection is opened read-only. A collection without movies still exits
// with 0.
int exportTo(const QStringList& args, bool csv) {
    QCommandLineParser p;
    const QCommandLineOption encodingOption(QStringLiteral("encoding"),
                                            QStringLiteral("windows-1252 or utf-8"), QStringLiteral("E"),
                                            QStringLiteral("windows-1252"));
    if (csv)
        p.addOption(encodingOption);
    if (!p.parse(QStringList{QStringLiteral("kestrova-cli")} + args.mid(1)))
        return usageError(p.errorText());
    if (p.positionalArguments().size() != 2)
        return usageError(
            QStringLiteral("usage: kestrova-cli %1 FILE.ksv OUT%2")
                .arg(args.value(0), csv ? QStringLiteral(" [--encoding windows-1252|utf-8]") : QString()));
    // CSV defaults to Windows-1252. "auto" is something csvEncodingFromName can yield, but it is
    // refused here because the file being written needs one definite encoding.
    CsvEncoding encoding = CsvEncoding::Windows1252;
    if (csv &&
        (!csvEncodingFromName(p.value(encodingOption), encoding) || encoding == CsvEncoding::Automatic))
        return fail(QStringLiteral("--encoding must be windows-1252 or utf-8"));
    const QString source = p.positionalArguments()[0];
    const QString out = p.positionalArguments()[1];
    Database db;
    if (!openCollection(db, source, true))
        return 1;
    // Looked at before writing, because an export without movies leaves any existing file in place
    // and the message says so.
    const bool existed = QFileInfo::exists(out);
    const ExportFile::Result result =
        csv ? CsvExport::write(db, out, encoding) : ExportFile::Result{XmlExport::write(db, out), 0};
    if (result.movies == 0) {
        std::printf("no movies to export; %s not written%s\n", qPrintable(out),
                    existed ? " (the existing file is unchanged)" : "");
        return 0;
    }
    std::printf("exported %d movies to %s\n", result.movies, qPrintable(out));
    if (result.unwritable > 0)
        std::printf("%d values had characters outside Windows-1252, written as \"?\"; --encoding utf-8 keeps "
                    "them\n",
                    result.unwritable);
    return 0;
}

} // namespace

// Matches, case-sensitively, exactly the three names that run dispatches.
bool ExchangeCli::handles(const QString& command) {
    return command == u"import-csv" || command == u"export-csv" || command == u"export-xml";
}

// importCsv shows only the first line of this text when its positional arguments are wrong.
QString ExchangeCli::usage() {
    return QStringLiteral(
        "       kestrova-cli import-csv FILE.ksv DATA.csv --map FIELD=COLUMN ... [--separator S] "
        "[--skip-first]\n"
        "                                [--allow-uneven] [--encoding auto|utf-8|windows-1252] [--force]\n"
        "                                                  add one movie per line (FIELD: movFilmNamn, ...)\n"
        "       kestrova-cli export-csv FILE.ksv OUT.csv [--encoding windows-1252|utf-8]\n"
        "                                                  every movie, 20 values a line\n"
        "       kestrova-cli export-xml FILE.ksv OUT.xml   every movie with its lists, UTF-8\n");
}

// Every KestrovaError thrown inside a command ends here as an error message and exit code; a name
// that matches no command falls through to "unknown command".
int ExchangeCli::run(const QStringList& args) {
    try {
        if (args.value(0) == u"import-csv")
            return importCsv(args);
        if (args.value(0) == u"export-csv")
            return exportTo(args, true);
        if (args.value(0) == u"export-xml")
            return exportTo(args, false);
    } catch (const KestrovaError& e) {
        return fail(e.description());
    }
    return fail(QStringLiteral("unknown command ") + args.value(0));
}

} // namespace kestrova
