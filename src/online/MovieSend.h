#pragma once

#include "model/MovieImport.h"
#include "online/SessionCall.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kestrova {

class Database;
class Film;

// Sending a movie's data to the service: the service's record of it (held in memory only, never
// written into the collection), the comparison with the collection's, the upload with the follow-up
// id request, and the movie's alternative titles.
namespace MovieSend {

// One side of the comparison. Credits carry type, name and IMDb id; the cast name, role and IMDb id.
struct MovieData {
    QString title, upc, year, runtime, genreText, zemabId, imdbId, tagline;
    QList<ImportedMovie::Credit> credits;
    QList<ImportedMovie::CastMember> cast;
    QList<qint32> genreIds; // the collection's side only
};

// The collection's side: the fields of `film` (title: the original title, else the title), and its
// stored credits, cast and genres.
MovieData localData(Database& db, const Film& film);

// "105 min" as "105": the minute words taken off, trimmed after each.
QString withoutMinuteWords(QString runtime);
// "Directed by" for 1 ... "Character by" for 11; empty for any other id.
QString creditTypeName(int typeId);
// "Kalle, The" as "The Kalle" (longer than five characters); else the title itself.
QString theInFront(const QString& title);

struct Lookup {
    SessionCall::Result call;
    QString error;  // the answer could not be read (for the message and "ZEMAb Error: ")
    QString marker; // "##titlenotfound##", "##titlediscarded##"
    std::optional<MovieData> online;
};
// The service's record by the local ZEMAb ID, or by year and title when there is none.
Lookup lookUp(const MovieData& local, const std::function<bool()>& beforeRelogin = {});

struct Comparison {
    // The eight rows: "Original title", "UPC", "Year", "Runtime", "Genre", "ZEMAb ID", "IMDb ID", "Tagline".
    QList<bool> localFields, onlineFields;
    QList<bool> localCredits, onlineCredits, localCast, onlineCast;
    int count = 0; // deviating rows of the local lists
    bool deviates = false;
    bool onlyIdMissing = false; // the one difference is a ZEMAb ID the collection lacks
};
QStringList fieldNames();
QStringList fieldValues(const MovieData& data);
Comparison compare(const MovieData& local, const std::optional<MovieData>& online);

// The entries of the action list: "Add new movie", "Modify movie with ZEMAb ID ...".
QStringList actions(const MovieData& local, const std::optional<MovieData>& online);

// What stops an upload before anything is sent (runtime, year, values that cannot travel); empty
// when it may go.
QString refusal(const MovieData& local);

struct Sent {
    bool ok = false;
    bool timedOut = false;
    QString error;
    QString newId; // the seven-digit id of an added movie, when the service gave a valid one
};
// Sends the movie (modifying `online id` unless addNew); with no local ZEMAb ID, asks for the id
// the service gave it.
Sent upload(const MovieData& local, const QString& onlineId, bool addNew, bool eraseUpcs);
// The scrambled body of the upload, for tests of its form.
QByteArray uploadFields(const MovieData& local, const QString& onlineId, bool addNew, bool eraseUpcs);

struct Aka {
    QString id, name;
    int countryId = 0;
    QString countryName;
};
struct Akas {
    bool ok = false;
    bool notFound = false;
    QString error;
    QList<Aka> items;
};
Akas akas(const QString& zemabId);
// A new alternative title (empty akaId) or a replacement of one.
Sent saveAka(const QString& zemabId, const QString& akaId, const QString& name, int countryId);
Sent deleteAka(const QString& akaId);

} // namespace MovieSend

} // namespace kestrova
