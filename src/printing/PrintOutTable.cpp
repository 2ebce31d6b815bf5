/*
 * Keeps a report's rows in a scratch database table of ten text columns and gives them back
 * sorted. The constructor opens the database, or deletes and recreates it when it cannot be opened
 * as one of ours; replaceRows overwrites the table; rows reads it back in insertion order and
 * hands the result to sortRows. sortRows precomputes one key table for the sort column and one for
 * the first column, then stable-sorts a list of row indexes and moves the rows into that order.
 */
#include "printing/PrintOutTable.h"

#include "store/KestrovaError.h"
#include "store/QueryResult.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <optional>

namespace kestrova {

namespace {

// Builds "CREATE TABLE PrintOut(pntField1 TEXT,...,pntField10 TEXT)": a comma follows each column
// but the tenth, which gets the closing bracket.
QString createStatement() {
    QString sql = QStringLiteral("CREATE TABLE PrintOut(");
    for (int i = 1; i <= 10; ++i)
        sql += QStringLiteral("pntField%1 TEXT%2")
                   .arg(i)
                   .arg(i < 10 ? QStringLiteral(",") : QStringLiteral(")"));
    return sql;
}

// The table counts as ours when it exists and has all ten pntField columns, names compared
// case-insensitively; extra columns do not matter.
bool hasOurColumns(Database& db) {
    if (!db.tableExists(QStringLiteral("PrintOut")))
        return false;
    const QStringList columns = db.columns(QStringLiteral("PrintOut"));
    for (int i = 1; i <= 10; ++i)
        if (!columns.contains(QStringLiteral("pntField%1").arg(i), Qt::CaseInsensitive))
            return false;
    return true;
}

// How one cell sorts: numbers first by value, then texts by the collation.
struct Key {
    std::optional<double> number;
    int text = -1; // index into the collation keys
};

std::optional<double> numberOf(const QString& text) {
    bool ok = false;
    // The C locale is used whatever the user's locale, so " 12 " and "3.5" are numbers while "3,5"
    // and an empty cell are not and sort as text.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

class Keys {
public:
    // Text keys are made only for cells that are not numbers, so m_texts holds as many keys as
    // there are text cells and Key::text indexes them densely.
    Keys(const std::vector<PrintRow>& rows, int column, bool numeric, const QCollator& collator) {
        m_keys.reserve(rows.size());
        for (const PrintRow& row : rows) {
            const QString& cell = row[size_t(column)];
            Key k;
            if (numeric)
                k.number = numberOf(cell);
            if (!k.number) {
                k.text = int(m_texts.size());
                m_texts.push_back(collator.sortKey(cell));
            }
            m_keys.push_back(k);
        }
    }
    int compare(size_t a, size_t b) const {
        const Key& x = m_keys[a];
        const Key& y = m_keys[b];
        // Numbers come before texts, numbers by value and texts by their collation keys;
        // ascending, "9", "10" and "abc" sort as 9, 10, abc, where plain text order would put "10"
        // first.
        if (x.number && y.number)
            return *x.number < *y.number ? -1 : (*y.number < *x.number ? 1 : 0);
        if (x.number || y.number)
            return x.number ? -1 : 1;
        return m_texts[size_t(x.text)].compare(m_texts[size_t(y.text)]);
    }

private:
    std::vector<Key> m_keys;
    std::vector<QCollatorSortKey> m_texts;
};

} // namespace

PrintOutTable::PrintOutTable(const QString& path) {
    try {
        // When opening throws, the connection is closed and the file removed before a second
        // attempt; if the file cannot be removed the first error is rethrown, and an error from
        // the second attempt propagates.
        openOrCreate(path);
    } catch (const KestrovaError&) {
        // A scratch file that is not a database of ours (damaged, or something else by that name)
        // is made anew; it never holds anything but the last report's rows.
        m_db.close();
        if (QFile::exists(path) && !QFile::remove(path))
            throw;
        openOrCreate(path);
    }
}

void PrintOutTable::openOrCreate(const QString& path) {
    Database::Options o;
    o.create = true;
    o.scratch = true;
    m_db.open(path, o);
    // An existing table with our columns is kept as it is; any other PrintOut table is dropped and
    // created anew.
    if (hasOurColumns(m_db))
        return;
    m_db.execute(QStringLiteral("DROP TABLE IF EXISTS PrintOut"));
    m_db.execute(createStatement());
}

void PrintOutTable::replaceRows(const std::vector<PrintRow>& rows) {
    // The commit comes only after the delete and every insert have run, so an exception from any
    // statement leaves the transaction uncommitted.
    Transaction t(m_db);
    m_db.execute(QStringLiteral("DELETE * FROM PrintOut"));
    const QString insert = QStringLiteral(
        "INSERT INTO "
        "PrintOut(pntField1,pntField2,pntField3,pntField4,pntField5,pntField6,pntField7,pntField8,"
        "pntField9,pntField10) VALUES (?,?,?,?,?,?,?,?,?,?)");
    QVariantList values;
    for (const PrintRow& row : rows) {
        values.clear();
        // Each row always gives ten values in column order, matching the ten placeholders.
        for (const QString& cell : row)
            values << cell;
        m_db.execute(insert, values);
    }
    t.commit();
}

int PrintOutTable::count() {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM PrintOut")).toInt();
}

std::vector<PrintRow> PrintOutTable::rows(const PrintSort& sort, const QLocale& locale) {
    std::vector<PrintRow> rows;
    QueryCursor c = m_db.cursor(
        QStringLiteral("SELECT pntField1,pntField2,pntField3,pntField4,pntField5,pntField6,pntField7,"
                       "pntField8,pntField9,pntField10 FROM PrintOut ORDER BY rowid"));
    while (c.next()) {
        PrintRow row;
        for (int i = 0; i < 10; ++i)
            row[size_t(i)] = c.text(i);
        rows.push_back(std::move(row));
    }
    sortRows(rows, sort, locale);
    return rows;
}

void PrintOutTable::sortRows(std::vector<PrintRow>& rows, const PrintSort& sort, const QLocale& locale) {
    // Fewer than two rows need no sorting, and no collator or keys are built.
    if (rows.size() < 2)
        return;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort column is clamped into 0..9, so an out-of-range column cannot index past a row.
    const Keys primary(rows, qBound(0, sort.column, 9), sort.numeric, collator);
    const Keys ties(rows, 0, sort.firstNumeric, collator);
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Only the primary comparison is reversed for a descending sort; ties on it are always broken
    // by the first column ascending.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = primary.compare(a, b);
        if (c != 0)
            return sort.descending ? c > 0 : c < 0;
        return ties.compare(a, b) < 0;
    });
    std::vector<PrintRow> sorted;
    sorted.reserve(rows.size());
    // Rows are moved rather than copied, and the emptied originals are replaced as a whole
    // afterwards.
    for (const size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

} // namespace kestrova
