#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kestrova {

class Database;

// Movie data read from IMDb's web pages. The pages are read by fixed markers of their HTML, so the
// import follows the site's page layout and stops finding anything when that layout changes; a page
// without the markers imports nothing.
namespace IMDb {

struct Hit {
    QString title;
    QString year;
    QString id;            // digits only
    QString originalTitle; // the title when empty
};

struct Person {
    QString name;
    QString id; // digits only
    QString role;
    qint32 creditType = 0; // credits only
};

struct Movie {
    QList<Person> credits; // the director (type 1) and the writers
    QString tagline;
    QString runtime;
    QStringList genres;
    QList<Person> cast;
};

// The digits after "tt" or "nm" (or at the start) up to the first other character.
QString idDigits(QStringView text);
// A fetched page as text: by the charset its header or meta tag names, else UTF-8, else Windows-1252.
QString decodePage(const QByteArray& bytes);

// A search page: the list of results, or the one title the search went straight to.
QList<Hit> parseSearch(const QString& page);
// The title page and its full-credits page; nothing when neither holds a marker of the data.
std::optional<Movie> parseMovie(const QString& titlePage, const QString& creditsPage);

// The site: the hidden setting "IMDbURL" of "Settings" (for a server of tests), else IMDb's own.
// Plain http only to this computer.
std::optional<QUrl> site(QString* error);
QUrl searchAddress(const QUrl& site, const QString& title);
QUrl titleAddress(const QUrl& site, const QString& id);

// Fetching through the online transport; nothing, with *error set, when a page could not be had.
std::optional<QList<Hit>> search(const QString& title, QString* error);
std::optional<Movie> download(const QString& id, QString* error);

// Writes the movie in one transaction: a new movie (existingNr 0) or the stored movie of that number,
// with its cast, credits and known genres; people not yet in the collection are added. "DefaultMedia"
// sets the media type when it names one. Returns the movie's number.
qint32 write(Database& db, const Hit& hit, const Movie& movie, qint32 existingNr);

} // namespace IMDb

} // namespace kestrova
