#pragma once

#include "store/Database.h"

#include <QLocale>
#include <QString>
#include <array>
#include <vector>

namespace kestrova {

// The report's rows: ten texts each, one per report column (empty beyond the design's count).
using PrintRow = std::array<QString, 10>;

// How the rows come back: by one column, numbers by value or texts by the locale's collation, ties
// by the first column.
struct PrintSort {
    int column = 0; // 0-based
    bool descending = false;
    bool numeric = false;
    bool firstNumeric = false; // how the first column, which breaks ties, sorts
};

// The scratch table PrintOut(pntField1..pntField10) in its own small database, "print.dat" in the
// program folder: created when missing, emptied at the start of each print.
class PrintOutTable {
public:
    // Opens the scratch database, made anew when it is missing or not one of ours. Throws
    // KestrovaError when it cannot be opened or created.
    explicit PrintOutTable(const QString& path);

    // Empties the table, then writes these rows in one transaction.
    void replaceRows(const std::vector<PrintRow>& rows);
    int count();
    // The rows in report order.
    std::vector<PrintRow> rows(const PrintSort& sort, const QLocale& locale);

    // Sorts rows as rows() does.
    static void sortRows(std::vector<PrintRow>& rows, const PrintSort& sort, const QLocale& locale);

private:
    void openOrCreate(const QString& path);
    Database m_db;
};

} // namespace kestrova
