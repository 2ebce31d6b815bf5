/*
 * Backs the movie list with one table model over a list-query result plus rows built from records.
 * m_rows maps each shown row either to a row of m_result (index >= 0) or to an entry of m_own
 * (negative index), so sorting, adding, updating and removing only rearrange that vector. Cells of
 * result rows are formatted on demand through ListValues::fromResult and cellText, reading just
 * the asked column; own rows keep every cell formatted in advance. sort, sortKey and sortedPlace
 * build keys the same way (textKey, listCollator), so an added row lands where a full sort would
 * put it. setResult resets the sort order and drops all own rows.
 */
#include "mainwindow/MovieListModel.h"

#include "mainwindow/Icons.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "store/Settings.h"
#include "store/TextTable.h"

#include <QCollator>
#include <algorithm>
#include <functional>
#include <numeric>

namespace kestrova {

namespace ListColumn {

// Returns the fixed description of one column. column must lie in 0..Count-1, since there is no
// range check. Entries follow the ListColumn enum order, so a new column needs an entry at the
// same position.
const Info& info(int column) {
    static const Info columns[Count] = {
        {"MovieTitle", 100, "Movie title", 2000, 2000},
        {"MovieID", 101, "Movie ID", 0, 850},
        {"MovieNr", 102, "Movie #", 0, 850},
        {"Genre", -1, "Genre", 1200, 1200},
        {"Media", 118, "Media", 1200, 1200},
        {"Runtime", 110, "Runtime", 1200, 1200},
        {"LentTo", 148, "Lent to", 1200, 1200},
        {"Actors", 107, "Actors", 3000, 3000},
        {"Director", 105, "Director", 1200, 1200},
        {"Producer", 106, "Producer", 1200, 1200},
        {"Writer", 191, "Writer", 1200, 1200},
        {"UPC", -1, "UPC", 1000, 1000},
        {"OriginalTitle", 103, "Original title", 0, 2000},
        {"ProdYear", 109, "Production year", 0, 700},
        {"PictureFormat", 210, "Picture format", 0, 1600},
        {"AudioFormat", 211, "Audio format", 0, 1600},
        {"Rating", 114, "Rating", 1000, 1000},
        {"Custom1", -1, "Custom 1", 0, 1200},
        {"Custom2", -1, "Custom 2", 0, 1200},
        {"Custom3", -1, "Custom 3", 0, 1200},
        {"Custom4", -1, "Custom 4", 0, 1200},
        {"Custom5", -1, "Custom 5", 0, 1200},
        {"Custom6", -1, "Custom 6", 0, 1200},
        {"ZEMAbID", -1, "ZEMAb ID", 0, 1000},
        {"IMDbID", -1, "IMDb ID", 0, 1000},
        {"New", -1, "New", 0, 900},
        {"Online", -1, "Online", 0, 900},
    };
    return columns[column];
}

} // namespace ListColumn

ListValues ListValues::fromResult(const QueryResult& r, int row, int column) {
    namespace C = FilmListColumn;
    namespace L = ListColumn;
    // Only what the one column needs: a cell is read for every paint and every sort key.
    const auto want = [column](std::initializer_list<int> columns) {
        // A negative column wants every field, which is how valuesAt asks for a whole row.
        return column < 0 || std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    ListValues v;
    // The id, the flags and the format, audio and rating ids are read whatever the column, because
    // tag and the decoration icons depend on the flags.
    v.id = qint32(r.number(C::MovFilmNr, row));
    if (want({L::MovieNr}))
        v.bandNr = r.text(C::MovBandNr, row);
    if (want({L::MovieTitle}))
        v.title = r.text(C::MovFilmNamn, row);
    if (want({L::Genre}))
        v.genre = r.text(C::MovGenreText, row);
    v.lent = r.number(C::MovUtlanad, row) != 0;
    v.replace = r.number(C::MovOverspKlar, row) != 0;
    v.mightReplace = r.number(C::MovOverspEv, row) != 0;
    v.reRecord = r.number(C::MovOverspIgen, row) != 0;
    if (want({L::Runtime}))
        v.runtime = r.text(C::MovFilmLangd, row);
    if (want({L::Director}))
        v.director = r.text(C::MovRegissor, row);
    if (want({L::Producer}))
        v.producer = r.text(C::MovProducent, row);
    if (want({L::Actors}))
        v.actors = r.text(C::MovSkadespelare, row);
    if (want({L::UPC}))
        v.upc = r.text(C::MovUPC, row);
    if (want({L::Custom1, L::Custom2, L::Custom3, L::Custom4, L::Custom5, L::Custom6}))
        v.custom = {r.text(C::MovCustom1, row), r.text(C::MovCustom2, row), r.text(C::MovCustom3, row),
                    r.text(C::MovCustom4, row), r.text(C::MovCustom5, row), r.text(C::MovCustom6, row)};
    if (want({L::LentTo}))
        v.borrower = r.text(C::PerNamn, row);
    // The media cell is built from these five fields together, so all of them are read for that
    // column.
    if (want({L::Media})) {
        v.regionName = r.text(C::RegNamn, row);
        v.regionId = qint32(r.number(C::MovRegID, row));
        v.mediaType = r.text(C::MetNamn, row);
        v.mediaFile = r.text(C::MefNamn, row);
        v.mediaCodec = r.text(C::MecNamn, row);
    }
    if (want({L::OriginalTitle}))
        v.originalTitle = r.text(C::MovOriginalTitel, row);
    if (want({L::ProdYear}))
        v.prodYear = r.text(C::MovProdAr, row);
    v.pictureFormatId = qint32(r.number(C::MovBifID, row));
    v.audioFormatId = qint32(r.number(C::MovLjfID, row));
    v.ageRatingId = qint32(r.number(C::MovAlgID, row));
    if (want({L::IMDbID}))
        v.imdbId = r.text(C::MovIMDbID, row);
    if (want({L::Writer}))
        v.writer = r.text(C::MovCret3, row);
    // The edition is shown inside the title cell, so it is read with the title.
    if (want({L::MovieTitle}))
        v.edition = r.text(C::EditionName, row);
    if (want({L::ZEMAbID}))
        v.zemabId = r.text(C::MovZEMAbID, row);
    v.isNew = r.number(C::MovNew, row) != 0;
    v.online = r.number(C::MovOnline, row) != 0;
    return v;
}

ListValues ListValues::fromFilm(const Film& f, const QString& borrower, const QString& regionName,
                                const QString& mediaType, const QString& mediaFile,
                                const QString& mediaCodec) {
    ListValues v;
    v.id = f.FilmNr();
    v.bandNr = f.BandNr();
    v.title = f.FilmNamn();
    v.genre = f.GenreText();
    v.lent = f.Utlånad();
    v.replace = f.ÖverspKlar();
    v.mightReplace = f.ÖverspEv();
    v.reRecord = f.ÖverspIgen();
    v.runtime = f.FilmLängd();
    v.director = f.Regissör();
    v.producer = f.Producent();
    v.actors = f.Skådespelare();
    v.upc = f.UPC();
    v.custom = {f.Custom1(), f.Custom2(), f.Custom3(), f.Custom4(), f.Custom5(), f.Custom6()};
    // The list query joins the borrower whatever the lent flag says; so does this.
    v.borrower = f.PersonID() ? borrower : QString();
    v.regionName = f.RegionID() ? regionName : QString();
    v.regionId = f.RegionID();
    v.originalTitle = f.OriginalTitel();
    v.prodYear = f.ProduktionsÅr();
    v.pictureFormatId = f.BildformatID();
    v.audioFormatId = f.LjudformatID();
    v.ageRatingId = f.ÅldersgränsID();
    v.mediaType = f.MediaTypID() ? mediaType : QString();
    v.mediaFile = f.MediaFilID() ? mediaFile : QString();
    v.mediaCodec = f.MediaCodecID() ? mediaCodec : QString();
    v.imdbId = f.IMDbID();
    v.writer = f.Cret3();
    v.edition = f.EditionID() ? f.EditionName() : QString();
    v.zemabId = f.ZEMAbID();
    v.isNew = f.NewFlag();
    v.online = f.Online();
    return v;
}

// Formats one cell purely from values. Result rows call it on every paint; own rows call it once
// and store the text. An unknown column gives an empty string.
QString MovieListModel::cellText(const ListValues& v, int column, const ListNames& names, bool appendRegion) {
    namespace C = ListColumn;
    const auto yesNo = [](bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); };
    switch (column) {
    case C::MovieTitle:
        // Example: title "T" with edition "E" shows "T - E".
        return v.edition.isEmpty() ? v.title : v.title + QStringLiteral(" - ") + v.edition;
    case C::MovieID:
        return QString::number(v.id);
    case C::MovieNr:
        // A stored "0" means no number and shows blank; so does "0" as media type below.
        return v.bandNr == u"0" ? QString() : v.bandNr;
    case C::Genre:
        return v.genre;
    case C::Media: {
        QString text = v.mediaType == u"0" ? QString() : v.mediaType;
        // Example: "DVD", region id 2 and region name "2 x" give lead "2", which is numeric, so
        // the cell reads "DVD - 2". With file type "F" and codec "C" it becomes "DVD - 2, F, C". A
        // region name not starting with digits adds nothing.
        if (appendRegion && v.mediaType == u"DVD" && v.regionId != 0) {
            const QString lead = v.regionName.left(2).trimmed();
            bool numeric = false;
            lead.toInt(&numeric);
            if (numeric)
                text += QStringLiteral(" - ") + lead;
        }
        if (!v.mediaFile.isEmpty())
            text += QStringLiteral(", ") + v.mediaFile;
        if (!v.mediaCodec.isEmpty())
            text += QStringLiteral(", ") + v.mediaCodec;
        return text;
    }
    case C::Runtime:
        return v.runtime;
    case C::LentTo:
        return v.borrower;
    case C::Actors:
        return v.actors;
    case C::Director:
        return v.director;
    case C::Producer:
        return v.producer;
    case C::Writer:
        return v.writer;
    case C::UPC:
        return v.upc;
    case C::OriginalTitle:
        return v.originalTitle;
    case C::ProdYear:
        return v.prodYear;
    case C::PictureFormat:
        // An id missing from the lookup, including 0, gives an empty string through QHash::value.
        return names.pictureFormats.value(v.pictureFormatId);
    case C::AudioFormat:
        return names.audioFormats.value(v.audioFormatId);
    case C::Rating:
        return names.ageRatings.value(v.ageRatingId);
    case C::Custom1:
    case C::Custom2:
    case C::Custom3:
    case C::Custom4:
    case C::Custom5:
    case C::Custom6:
        // Custom1..Custom6 are consecutive, so column - Custom1 indexes 0..5.
        return v.custom[size_t(column - C::Custom1)];
    case C::ZEMAbID:
        return v.zemabId;
    case C::IMDbID:
        return v.imdbId;
    case C::New:
        return yesNo(v.isNew);
    case C::Online:
        return yesNo(v.online);
    default:
        return {};
    }
}

// The icons are loaded once here rather than on each decoration request, and the settings are read
// before any result arrives.
MovieListModel::MovieListModel(QObject* parent) : QAbstractTableModel(parent) {
    for (int i = 0; i < 6; ++i)
        m_customCaptions[size_t(i)] = QStringLiteral("Custom %1").arg(i + 1);
    m_lentIcon = Icons::listIcon(Icons::ListIcon::LentOut);
    m_replaceIcon = Icons::listIcon(Icons::ListIcon::Replace);
    m_mightIcon = Icons::listIcon(Icons::ListIcon::MightReplace);
    m_reRecordIcon = Icons::listIcon(Icons::ListIcon::ReRecord);
    readSettings();
}

void MovieListModel::readSettings() {
    const QString s = QStringLiteral("Settings");
    // Region appending is on only for exactly "1". Alphanumeric sorting is on for any value other
    // than "0".
    m_appendRegion = Settings::read(s, QStringLiteral("AppendRegionToDVD"), QStringLiteral("1")) == u"1";
    m_alphanumericNr =
        Settings::read(s, QStringLiteral("AlfanumericMovieNoSorting"), QStringLiteral("0")) != u"0";
}

int MovieListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MovieListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ListColumn::Count;
}

ListValues MovieListModel::valuesAt(int row) const {
    const int r = m_rows[size_t(row)];
    // Negative entries decode as m_own[-(r + 1)]: -1 is m_own[0], -3 is m_own[2].
    return r >= 0 ? ListValues::fromResult(m_result, r) : m_own[size_t(-(r + 1))].values;
}

QString MovieListModel::cell(int row, int column) const {
    const int r = m_rows[size_t(row)];
    if (r < 0)
        return m_own[size_t(-(r + 1))].cells[size_t(column)];
    // Result rows read only the fields of the asked column, since this runs on every paint and
    // every sort key.
    return cellText(ListValues::fromResult(m_result, r, column), column, m_names, m_appendRegion);
}

qint32 MovieListModel::movieId(int row) const {
    const int r = m_rows[size_t(row)];
    // Reads only the id column instead of building a whole ListValues.
    return r >= 0 ? qint32(m_result.number(FilmListColumn::MovFilmNr, r)) : m_own[size_t(-(r + 1))].values.id;
}

// A linear scan in shown order. It returns the first row with that id, or -1 when none has it.
int MovieListModel::rowOfMovie(qint32 id) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (movieId(row) == id)
            return row;
    }
    return -1;
}

QString MovieListModel::tag(int row) const {
    const ListValues v = valuesAt(row);
    QChar mark = u' ';
    // The replacement marks are exclusive: replace outranks mightReplace, which outranks reRecord.
    if (v.replace)
        mark = u'K';
    else if (v.mightReplace)
        mark = u'E';
    else if (v.reRecord)
        mark = u'I';
    return QString(v.lent ? u'1' : u'0') + mark;
}

namespace {

// Without alphanumeric sorting a shorter movie # comes first, as its padded text did.
QString textKey(const QString& text, int column, bool alphanumericNr) {
    // The length, capped at 40, leads the key as one character: "7" becomes "17" and "12" becomes
    // "212", so the length decides before the digits do.
    if (column == ListColumn::MovieNr && !alphanumericNr)
        return QString(QChar(char16_t(u'0' + std::min<qsizetype>(text.size(), 40)))) + text;
    return text;
}

// Numeric mode is off, so digits compare as text ("10" before "9"); the length prefix of textKey
// is what orders movie numbers by size.
QCollator listCollator() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

} // namespace

// Movie ID sorts by value; every other column sorts by its shown text, so the title column sorts
// with the edition included.
QVariant MovieListModel::sortKey(int row, int column) const {
    if (column == ListColumn::MovieID)
        return qint64(movieId(row));
    return textKey(cell(row, column), column, m_alphanumericNr);
}

// A binary search for the first row the new row sorts before. It relies on m_rows being in the
// order of m_sortColumn and m_sortOrder. Equal keys make before false, so the new row goes after
// its equals, as a stable sort would put it.
int MovieListModel::sortedPlace(const ListValues& values, const QString& cellText) const {
    const int column = m_sortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // true when the new row sorts before the row at position p
    std::function<bool(int)> before;
    // The same keys as sort() compares, so the row lands where a full sort would put it.
    const QCollator collator = listCollator();
    // The new row's collation key is built once; each probe builds only the other row's key, about
    // log2(n) of them.
    const QCollatorSortKey key = collator.sortKey(textKey(cellText, column, m_alphanumericNr));
    if (column == ListColumn::MovieID) {
        before = [&](int p) {
            const qint64 other = movieId(p);
            // Descending swaps the comparison, so ties still do not count as before and keep the
            // new row last among them.
            return descending ? other < values.id : values.id < other;
        };
    } else {
        before = [&](int p) {
            const QCollatorSortKey other = collator.sortKey(sortKey(p, column).toString());
            return descending ? other.compare(key) < 0 : key.compare(other) < 0;
        };
    }
    // Example, ascending ids [3, 5, 5, 9] with new id 5: mid 2 (5 < 5 false) gives low 3; mid 3 (5
    // < 9 true) gives high 3. The row goes to place 3, after both 5s.
    int low = 0, high = rowCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (before(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

QVariant MovieListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The tooltip repeats the cell so text cut off by the column width can still be read.
        return cell(index.row(), index.column());
    case SortRole:
        return sortKey(index.row(), index.column());
    case Qt::DecorationRole: {
        // Icons show only in logical column 0, the title column, and not at all in None mode.
        if (index.column() != 0 || m_iconMode == IconMode::None)
            return {};
        const QString t = tag(index.row());
        // LentOut mode shows only the lent icon, read from the first tag character.
        if (m_iconMode == IconMode::LentOut)
            return t.at(0) == u'1' ? QVariant(m_lentIcon) : QVariant();
        // Replacement mode picks the icon from the second tag character; a blank mark shows none.
        switch (t.at(1).unicode()) {
        case u'K':
            return m_replaceIcon;
        case u'E':
            return m_mightIcon;
        case u'I':
            return m_reRecordIcon;
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

QVariant MovieListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and out-of-range sections keep the base class behaviour.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ListColumn::Count)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The custom columns take their captions from setCustomCaptions, not from the column table.
    if (section >= ListColumn::Custom1 && section <= ListColumn::Custom6)
        return m_customCaptions[size_t(section - ListColumn::Custom1)];
    const ListColumn::Info& i = ListColumn::info(section);
    // A text number >= 0 is looked up through HämtaText; -1 uses the fixed caption.
    return i.text >= 0 ? HämtaText(i.text) : QString::fromUtf8(i.caption);
}

void MovieListModel::sort(int column, Qt::SortOrder order) {
    // An invalid column changes nothing, including the remembered sort column.
    if (column < 0 || column >= ListColumn::Count)
        return;
    // Persistent indexes, such as the current row and the selection, must be remapped between
    // these two signals or views would point at the wrong movies.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldRows;
    oldRows.reserve(size_t(before.size()));
    for (const QModelIndex& i : before)
        oldRows.push_back(m_rows[size_t(i.row())]);

    const size_t n = m_rows.size();
    // perm holds old positions; sorting it and then gathering m_rows through it reorders rows
    // without moving their data.
    std::vector<size_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    if (column == ListColumn::MovieID) {
        std::vector<qint64> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = sortKey(int(i), column).toLongLong();
        // stable_sort keeps the previous order of equal keys. Descending swaps the arguments
        // rather than reversing the result, so ties keep that order too.
        std::stable_sort(perm.begin(), perm.end(), [&](size_t a, size_t b) {
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    } else {
        // Collation keys once per row: comparing them is a byte comparison, not a collation per pair.
        const QCollator collator = listCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (size_t i = 0; i < n; ++i)
            keys.push_back(collator.sortKey(sortKey(int(i), column).toString()));
        std::stable_sort(perm.begin(), perm.end(), [&](size_t a, size_t b) {
            return descending ? keys[b].compare(keys[a]) < 0 : keys[a].compare(keys[b]) < 0;
        });
    }
    std::vector<int> sorted(n);
    std::vector<int> newPosition(n);
    // Example: m_rows [a, b, c] with perm [2, 0, 1] gives sorted [c, a, b] and newPosition [1, 2,
    // 0], so old position 0 is now at 1.
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = m_rows[perm[i]];
        newPosition[perm[i]] = int(i);
    }
    m_rows.swap(sorted);
    // Remembered so addRow can insert later rows in place.
    m_sortColumn = column;
    m_sortOrder = order;
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(newPosition[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Replaces the whole list in one model reset and rereads the settings, so each refill honours
// changed settings.
void MovieListModel::setResult(QueryResult&& result) {
    beginResetModel();
    readSettings();
    m_result = std::move(result);
    // The new rows come in result order, so no sort is assumed any more.
    m_sortColumn = -1;
    // Own rows are dropped because every negative index belonged to the old list; m_rows is
    // rebuilt as 0..n-1, for example [0, 1, 2] for three rows.
    m_own.clear();
    m_rows.resize(size_t(m_result.rowCount()));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    endResetModel();
}

void MovieListModel::clear() {
    setResult(QueryResult());
}

int MovieListModel::addRow(const ListValues& values) {
    OwnRow own;
    own.values = values;
    // Every cell is formatted now with the current names and region setting; own rows never
    // reformat on paint.
    for (int c = 0; c < ListColumn::Count; ++c)
        own.cells[size_t(c)] = cellText(values, c, m_names, m_appendRegion);
    // The cell of the sort column is passed so sortedPlace compares the same text that sort would.
    const int row = m_sortColumn >= 0 ? sortedPlace(values, own.cells[size_t(m_sortColumn)]) : rowCount();
    beginInsertRows({}, row, row);
    m_own.push_back(std::move(own));
    // The new entry sits at index size - 1, encoded as -size: with three own rows it is stored as
    // -3, which decodes to m_own[2].
    m_rows.insert(m_rows.begin() + row, -int(m_own.size()));
    endInsertRows();
    return row;
}

// The row keeps its position even when its sort key changes.
void MovieListModel::updateRow(int row, const ListValues& values) {
    if (row < 0 || row >= rowCount())
        return;
    OwnRow own;
    own.values = values;
    for (int c = 0; c < ListColumn::Count; ++c)
        own.cells[size_t(c)] = cellText(values, c, m_names, m_appendRegion);
    // A reference, so converting a result row rewrites its mapping in place.
    int& r = m_rows[size_t(row)];
    if (r < 0) {
        m_own[size_t(-(r + 1))] = std::move(own);
    } else {
        // A result row becomes an own row; m_result itself is never modified.
        m_own.push_back(std::move(own));
        r = -int(m_own.size());
    }
    emit dataChanged(index(row, 0), index(row, ListColumn::Count - 1));
}

void MovieListModel::removeMovieRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    // m_own is not shrunk, because erasing from it would shift the entries other negative indexes
    // point at.
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void MovieListModel::setNames(const ListNames& names) {
    // Every cell is reported changed, since result rows read the format, audio and rating names
    // through m_names on each paint.
    m_names = names;
    if (rowCount())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ListColumn::Count - 1));
}

void MovieListModel::setAppendRegion(bool on) {
    m_appendRegion = on;
    // Own rows cache their media cell, so it is redrawn here; result rows pick up m_appendRegion
    // at their next paint.
    for (OwnRow& own : m_own)
        own.cells[size_t(ListColumn::Media)] = cellText(own.values, ListColumn::Media, m_names, on);
    if (rowCount())
        emit dataChanged(index(0, ListColumn::Media), index(rowCount() - 1, ListColumn::Media));
}

void MovieListModel::setCustomCaptions(const std::array<QString, 6>& captions) {
    m_customCaptions = captions;
    // Only the six custom sections change caption.
    emit headerDataChanged(Qt::Horizontal, ListColumn::Custom1, ListColumn::Custom6);
}

void MovieListModel::setIconMode(IconMode mode) {
    m_iconMode = mode;
    if (rowCount())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

} // namespace kestrova
