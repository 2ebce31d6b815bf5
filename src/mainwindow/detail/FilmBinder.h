#pragma once

#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QWidget;

namespace kestrova {

class Database;
class Film;
class FilmPage;
class GradesPage;
class IMDbPage;
class InfoPage;
class LoanPage;
class MiscPage;
class PaneControls;
class FeaturesPage;
struct LookupTable;

struct PanePages {
    FilmPage* film = nullptr;
    InfoPage* info = nullptr;
    GradesPage* grades = nullptr;
    LoanPage* loan = nullptr;
    MiscPage* misc = nullptr;
    FeaturesPage* features = nullptr;
    IMDbPage* imdb = nullptr;
};

// Maps a Film to the pages' controls and back through one table of fields: which control holds which
// field and how its text or choice converts. It keeps the number of the movie shown (a new movie's
// number-to-be), which no control shows.
class FilmBinder {
public:
    // lookupAdded runs after a name typed into a lookup combo was added to its table.
    FilmBinder(Database& db, PaneControls& controls, const PanePages& pages,
               std::function<void()> lookupAdded);
    ~FilmBinder();
    FilmBinder(const FilmBinder&) = delete;
    FilmBinder& operator=(const FilmBinder&) = delete;

    void show(const Film& film);
    // Names typed into the editable lookup combos become lookup rows first.
    void read(Film& film);
    // The first control whose content the movie may not be saved with (its text tidied first), with
    // the reason in message; nullptr when every field passes.
    QWidget* firstInvalid(QString& message);

    qint32 movieNumber() const { return m_movieNumber; }
    void setMovieNumber(qint32 number) { m_movieNumber = number; }

    struct Field;

private:
    void addFilmFields();
    void addDetailFields();
    qint32 lookupId(QComboBox* combo, const LookupTable& table);

    Database& m_db;
    PaneControls& m_controls;
    PanePages m_pages;
    std::function<void()> m_lookupAdded;
    std::vector<Field> m_fields;
    qint32 m_movieNumber = 0;
};

} // namespace kestrova
