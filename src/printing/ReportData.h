#pragma once

#include "printing/PrintOutTable.h"
#include "printing/ReportDesign.h"

#include <QLocale>
#include <QString>
#include <array>
#include <vector>

class QAbstractItemModel;

namespace kestrova {

class Database;

// Which movies a report lists.
enum class PrintWhat { AllMovies, VisibleList, LentOut, Recommended };

// One column of a report as it is drawn: its heading and its place in twips.
struct ReportColumnLayout {
    QString heading;
    int left = 0;
    int width = 0;
};

// Everything a report page shows.
struct Report {
    QString caption;
    QString productLine;
    std::vector<ReportColumnLayout> columns;
    std::vector<PrintRow> rows;
};

namespace ReportData {

// The text the wizard puts into the caption box for a choice ("All movies").
QString whatText(PrintWhat what);
// The maker and product line of every page.
QString productLine();

// The rows of the chosen movies, each column's value as text, in the collection's order.
std::vector<PrintRow> collectionRows(Database& db, PrintWhat what, const ReportDesign& design,
                                     const std::array<QString, 6>& customCaptions);
// The rows of a shown movie list in its current order: each column takes the text of the list
// column whose heading is the column's entry; a heading the list lacks gives empty texts.
std::vector<PrintRow> listRows(const QAbstractItemModel& list, const ReportDesign& design);

// How the design sorts, as the scratch table reads it back.
PrintSort sortOf(const ReportDesign& design, const std::array<QString, 6>& customCaptions);

// Writes the rows into the scratch table and builds the report from the table, sorted by the design.
// The design must have passed checkDesign.
Report build(PrintOutTable& table, const std::vector<PrintRow>& rows, const ReportDesign& design,
             const std::array<QString, 6>& customCaptions, const QLocale& locale);

} // namespace ReportData

} // namespace kestrova
