#pragma once

#include "store/QueryResult.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <array>
#include <vector>

namespace kestrova {

class Film;

// The 27 columns of the movie list, in their fixed index order.
namespace ListColumn {
enum : int {
    MovieTitle = 0,
    MovieID,
    MovieNr,
    Genre,
    Media,
    Runtime,
    LentTo,
    Actors,
    Director,
    Producer,
    Writer,
    UPC,
    OriginalTitle,
    ProdYear,
    PictureFormat,
    AudioFormat,
    Rating,
    Custom1,
    Custom2,
    Custom3,
    Custom4,
    Custom5,
    Custom6,
    ZEMAbID,
    IMDbID,
    New,
    Online,
    Count
};

struct Info {
    const char* key;     // settings key suffix ("Width_MovieTitle")
    int text;            // text number of the caption, or -1 for the fixed caption
    const char* caption; // fixed caption, and the menu caption
    int storedWidth;     // default width, twips; 0 = hidden
    int shownWidth;      // width when switched on from the menu, twips
};
const Info& info(int column);
} // namespace ListColumn

// Names the list rows show that the list query does not join: lookup names by record number, and the
// joined names of a record that was just saved (borrower, media type, file type, codec, region).
struct ListNames {
    QHash<qint32, QString> pictureFormats, audioFormats, ageRatings;
};

// What one row of the list needs of a movie, taken from a list-query row or from a record.
struct ListValues {
    qint32 id = 0;
    QString bandNr, title, genre, runtime, director, producer, actors, upc, borrower, regionName,
        originalTitle, prodYear, mediaType, mediaFile, mediaCodec, imdbId, writer, edition, zemabId;
    std::array<QString, 6> custom;
    qint32 regionId = 0, pictureFormatId = 0, audioFormatId = 0, ageRatingId = 0;
    bool lent = false, replace = false, mightReplace = false, reRecord = false, isNew = false, online = false;

    // column >= 0 reads only what that list column shows (and the flags and ids).
    static ListValues fromResult(const QueryResult& r, int row, int column = -1);
    // The joined names (borrower, region, media type, file type, codec) are given by the caller.
    static ListValues fromFilm(const Film& f, const QString& borrower, const QString& regionName,
                               const QString& mediaType, const QString& mediaFile, const QString& mediaCodec);
};

// The movie list's model. Rows of a list query are read straight from the column-major result; only
// rows added or rewritten from a record keep their own cells. Sorting permutes row indexes.
class MovieListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Numbers for sorting: a number column sorts by value, never by its text.
    static constexpr int SortRole = Qt::UserRole + 1;
    enum class IconMode { LentOut, Replacement, None };

    explicit MovieListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // VisaFilmLista: replaces every row. The result is taken over, never copied: a list of 200,000
    // movies is large.
    void setResult(QueryResult&& result);
    void clear();
    // Adds a row built from a record at its place in the current order (the end when the list is
    // not sorted); returns its row number.
    int addRow(const ListValues& values);
    void updateRow(int row, const ListValues& values);
    void removeMovieRow(int row);

    qint32 movieId(int row) const;
    int rowOfMovie(qint32 id) const;
    // Two characters: "1"/"0" lent out, then "K", "E", "I" or a blank for the replacement mark.
    QString tag(int row) const;
    QString cell(int row, int column) const;
    // The values behind row n, as updateRow takes them.
    ListValues values(int row) const { return valuesAt(row); }

    void setNames(const ListNames& names);
    void setCustomCaptions(const std::array<QString, 6>& captions);
    void setIconMode(IconMode mode);
    IconMode iconMode() const { return m_iconMode; }
    // Settings read once per refill: "AppendRegionToDVD", "AlfanumericMovieNoSorting".
    void readSettings();
    // Every row's media cell drawn again with or without the region, as a refill would draw it.
    void setAppendRegion(bool on);

    static QString cellText(const ListValues& v, int column, const ListNames& names, bool appendRegion);

private:
    struct OwnRow {
        std::array<QString, ListColumn::Count> cells;
        ListValues values;
    };
    ListValues valuesAt(int row) const;
    QVariant sortKey(int row, int column) const;
    // Where a row with these values goes in the current order: after every row it does not sort
    // before, as a stable sort of the list with the row at its end would put it.
    int sortedPlace(const ListValues& values, const QString& cellText) const;

    QueryResult m_result;
    std::vector<OwnRow> m_own;
    // >= 0: a row of m_result; < 0: m_own[-(n + 1)].
    std::vector<int> m_rows;
    ListNames m_names;
    std::array<QString, 6> m_customCaptions;
    IconMode m_iconMode = IconMode::LentOut;
    bool m_appendRegion = true;
    bool m_alphanumericNr = false;
    int m_sortColumn = -1; // -1: rows in the order of the result
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QIcon m_lentIcon, m_replaceIcon, m_mightIcon, m_reRecordIcon;
};

} // namespace kestrova
