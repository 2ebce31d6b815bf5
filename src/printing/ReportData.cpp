/*
 * Gathers the texts of a report and builds the Report that is drawn. collectionRows queries the
 * chosen movies and listRows reads a shown list model; both give rows whose ten cells line up with
 * the design's columns by position, empty where no field applies. build writes these rows into the
 * scratch table, takes each column's entry and twips from the design, and reads the rows back
 * sorted as sortOf describes.
 */
#include "printing/ReportData.h"

#include "KestrovaInfo.h"
#include "model/Filmer.h"
#include "printing/ReportFields.h"
#include "store/Database.h"

#include <QAbstractItemModel>

namespace kestrova {

namespace ReportData {

QString whatText(PrintWhat what) {
    switch (what) {
    case PrintWhat::AllMovies:
        return QStringLiteral("All movies");
    case PrintWhat::VisibleList:
        return QStringLiteral("All movies visible in your movie list");
    case PrintWhat::LentOut:
        return QStringLiteral("Movies lent out");
    case PrintWhat::Recommended:
        return QStringLiteral("Recommended movies");
    }
    // Reached only for a value outside the enumerators; it then gives an empty text.
    return {};
}

QString productLine() {
    return QStringLiteral("QEL Software Kestrova v") + QStringLiteral(KESTROVA_VERSION);
}

std::vector<PrintRow> collectionRows(Database& db, PrintWhat what, const ReportDesign& design,
                                     const std::array<QString, 6>& customCaptions) {
    QString condition;
    // Only LentOut and Recommended add a condition; AllMovies and VisibleList both query every
    // movie here.
    if (what == PrintWhat::LentOut)
        condition = QStringLiteral(" WHERE movUtlanad=1");
    else if (what == PrintWhat::Recommended)
        condition = QStringLiteral(" WHERE movRecommended=1");
    Filmer filmer(db);
    const QueryResult result = filmer.HämtaFilmerFörUtskrift(condition, QString());
    std::array<ReportFields::Field, 10> fields;
    fields.fill(ReportFields::Field::None);
    // Columns beyond the design's count, or whose entry maps to no field, stay None, and their
    // cells stay empty.
    for (int i = 0; i < design.count && i < 10; ++i)
        fields[size_t(i)] = ReportFields::fieldOf(design.columns[size_t(i)].field, customCaptions)
                                .value_or(ReportFields::Field::None);
    const ReportFields::Reader reader(result);
    std::vector<PrintRow> rows;
    rows.reserve(size_t(result.rowCount()));
    for (int r = 0; r < result.rowCount(); ++r) {
        PrintRow row;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] != ReportFields::Field::None)
                row[i] = reader.value(fields[i], r);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<PrintRow> listRows(const QAbstractItemModel& list, const ReportDesign& design) {
    std::array<int, 10> source;
    source.fill(-1);
    // A column takes the first list column whose display heading equals its entry's heading
    // exactly; without a match its index stays -1 and its cells empty.
    for (int i = 0; i < design.count && i < 10; ++i) {
        const QString heading = ReportFields::listHeading(design.columns[size_t(i)].field);
        for (int c = 0; c < list.columnCount(); ++c)
            if (list.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == heading) {
                source[size_t(i)] = c;
                break;
            }
    }
    std::vector<PrintRow> rows;
    rows.reserve(size_t(list.rowCount()));
    for (int r = 0; r < list.rowCount(); ++r) {
        PrintRow row;
        for (size_t i = 0; i < source.size(); ++i)
            if (source[i] >= 0)
                row[i] = list.data(list.index(r, source[i]), Qt::DisplayRole).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

PrintSort sortOf(const ReportDesign& d, const std::array<QString, 6>& customCaptions) {
    const auto numeric = [&](int row) {
        const auto field = ReportFields::fieldOf(d.columns[size_t(row)].field, customCaptions);
        // A column sorts as a number only when its entry maps to a field and that field sorts as a
        // number; unknown entries sort as text.
        return field && ReportFields::sortsAsNumber(*field);
    };
    PrintSort s;
    // The sort row is clamped to the used columns: a sortRow of 7 with five columns sorts by
    // column 4.
    s.column = qBound(0, d.sortRow, d.count - 1);
    // A row without a direction sorts up, as a newly chosen sort row does.
    s.descending = d.order == SortOrder::Descending;
    s.numeric = numeric(s.column);
    s.firstNumeric = numeric(0);
    return s;
}

Report build(PrintOutTable& table, const std::vector<PrintRow>& rows, const ReportDesign& d,
             const std::array<QString, 6>& customCaptions, const QLocale& locale) {
    table.replaceRows(rows);
    Report report;
    report.caption = d.caption;
    report.productLine = productLine();
    for (int i = 0; i < d.count && i < 10; ++i) {
        const ReportColumn& c = d.columns[size_t(i)];
        // Each column's heading is its field entry; left or width text that is not a number
        // becomes 0, although checkDesign has already refused such designs.
        report.columns.push_back({c.field, twips(c.left).value_or(0), twips(c.width).value_or(0)});
    }
    // The report's rows come back from the table, not from the argument, so they carry the table's
    // sort order.
    report.rows = table.rows(sortOf(d, customCaptions), locale);
    return report;
}

} // namespace ReportData

} // namespace kestrova
