/*
 * Runs the print-pdf command of kestrova-cli. run sends the arguments to printPdf, which parses
 * the options, checks the output folder, opens the collection, loads the design, collects the
 * chosen movies and hands them to ReportData::build through a scratch PrintOutTable in a temporary
 * folder, then writes the PDF with ReportRenderer. Every failure ends in usageError or fail, whose
 * results are the exit codes, and any KestrovaError thrown on the way is turned into a message by
 * run.
 */
#include "printing/PrintCli.h"

#include "exchange/ExchangeCli.h"
#include "model/System.h"
#include "printing/ReportData.h"
#include "printing/ReportFields.h"
#include "printing/ReportRenderer.h"
#include "store/AtomicFile.h"
#include "store/CliErrors.h"
#include "store/Database.h"
#include "store/KestrovaError.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace kestrova {

namespace {

using cli::fail;
using cli::usageError;

// Case-sensitive; VisibleList has no name here, so it cannot be chosen from the command line.
bool whatOf(const QString& name, PrintWhat& what) {
    if (name == u"all")
        what = PrintWhat::AllMovies;
    else if (name == u"lent")
        what = PrintWhat::LentOut;
    else if (name == u"recommended")
        what = PrintWhat::Recommended;
    else
        return false;
    return true;
}

// The predefined design, or the one of a design file; false (with the message) when the file is
// refused.
bool designFrom(const QString& path, const std::array<QString, 6>& captions, ReportDesign& design) {
    // Starting from the predefined design means an empty path gives it unchanged, and a file that
    // sets only some lines keeps the defaults for the rest.
    design = ReportDesign::predefined();
    if (path.isEmpty())
        return true;
    if (!QFileInfo(path).isFile()) {
        fail(QStringLiteral("%1: no such file").arg(path));
        return false;
    }
    RpdContent content;
    // design.count is the count the reader uses when the file has no FIELDS line.
    switch (RpdFile::read(path, design.count, content)) {
    case RpdFile::Status::WrongVersion:
        fail(path + QStringLiteral(": Report design has the wrong version number"));
        return false;
    case RpdFile::Status::Error:
        fail(path + QStringLiteral(": Error in report design"));
        return false;
    case RpdFile::Status::Loaded:
        break;
    }
    // Only entries among these texts replace a column's field when the design is applied; any
    // other entry leaves the field the design already had.
    QStringList known;
    for (const ReportFields::Entry& e : ReportFields::entries(captions))
        known << e.text;
    RpdFile::apply(content, known, design);
    return true;
}

int printPdf(const QStringList& args) {
    QCommandLineParser p;
    const QCommandLineOption whatOption(QStringLiteral("what"), QStringLiteral("all, lent or recommended"),
                                        QStringLiteral("W"), QStringLiteral("all"));
    const QCommandLineOption designOption(QStringLiteral("design"), QStringLiteral("a report design file"),
                                          QStringLiteral("FILE.rpd"));
    const QCommandLineOption captionOption(QStringLiteral("caption"), QStringLiteral("the report caption"),
                                           QStringLiteral("TEXT"));
    p.addOptions({whatOption, designOption, captionOption});
    // The parser treats the first item as the program name, so the command word in args[0] is
    // replaced by a fixed name before parsing.
    if (!p.parse(QStringList{QStringLiteral("kestrova-cli")} + args.mid(1)))
        return usageError(p.errorText());
    // Exactly two positional arguments: the collection file and the PDF to write; the usage shown
    // is the first line of usage().
    if (p.positionalArguments().size() != 2)
        return usageError(QStringLiteral("usage: ") + PrintCli::usage().section(u'\n', 0, 0).trimmed());
    PrintWhat what;
    if (!whatOf(p.value(whatOption), what))
        return usageError(QStringLiteral("--what must be all, lent or recommended"));
    const QString out = p.positionalArguments()[1];
    // The output folder is checked before the collection is opened, so a wrong path fails without
    // touching the database.
    if (!QFileInfo(QFileInfo(out).absolutePath()).isDir())
        return fail(QStringLiteral("The folder %1 does not exist.").arg(QFileInfo(out).absolutePath()));
    Database db;
    // The exit code is 1 here with no message of this function's own.
    if (!ExchangeCli::openCollection(db, p.positionalArguments()[0], true))
        return 1;
    System system(db);
    system.GetSystemParams();
    // The six custom captions are passed on to the design loading, the row collection and the
    // sort, so every step maps entries to fields the same way.
    const std::array<QString, 6> captions = {system.Custom1Caption(), system.Custom2Caption(),
                                             system.Custom3Caption(), system.Custom4Caption(),
                                             system.Custom5Caption(), system.Custom6Caption()};
    ReportDesign design;
    if (!designFrom(p.value(designOption), captions, design))
        return 1;
    // --caption always wins; otherwise the choice's text is used when no design file was given or
    // the file left the caption empty, so a file with "CAPTION:Shelf" and no --caption prints
    // "Shelf".
    if (p.isSet(captionOption))
        design.caption = p.value(captionOption);
    else if (!p.isSet(designOption) || design.caption.isEmpty())
        design.caption = ReportData::whatText(what);
    // The design is checked before building, which ReportData::build requires.
    if (const std::optional<DesignFault> fault = checkDesign(design))
        return fail(fault->message);

    const std::vector<PrintRow> rows = ReportData::collectionRows(db, what, design, captions);
    // An empty selection exits with 0 and leaves any existing output file as it was.
    if (rows.empty()) {
        std::printf("There's nothing to print; %s not written%s\n", qPrintable(out),
                    QFileInfo::exists(out) ? " (the existing file is unchanged)" : "");
        return 0;
    }
    // A scratch table of its own: a running window may hold the program folder's "print.dat".
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("No temporary folder for the report's rows: ") + scratch.errorString());
    PrintOutTable table(scratch.filePath(QStringLiteral("print.dat")));
    const Report report = ReportData::build(table, rows, design, captions, QLocale::system());
    AtomicFile::removeStale(QFileInfo(out).absolutePath());
    const ReportRenderer renderer(report);
    // The page count comes from the renderer and only chooses between "page" and "pages" in the
    // message.
    const int pages = renderer.writePdf(out);
    std::printf("printed %d movies on %d %s to %s\n", int(report.rows.size()), pages,
                pages == 1 ? "page" : "pages", qPrintable(out));
    return 0;
}

} // namespace

bool PrintCli::handles(const QString& command) {
    return command == u"print-pdf";
}

QString PrintCli::usage() {
    return QStringLiteral(
        "       kestrova-cli print-pdf FILE.ksv OUT.pdf [--what all|lent|recommended] [--design FILE.rpd]\n"
        "                                [--caption TEXT]\n"
        "                                                  the movie list report as a PDF file\n");
}

// args.value(0) is an empty string for an empty list, so an empty call ends in the "unknown
// command" failure.
int PrintCli::run(const QStringList& args) {
    try {
        if (handles(args.value(0)))
            return printPdf(args);
    } catch (const KestrovaError& e) {
        return fail(e.description());
    }
    return fail(QStringLiteral("unknown command ") + args.value(0));
}

} // namespace kestrova
