#pragma once

#include "model/MovieImport.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrova {

// The service's answers about movies, read whole and checked before anything uses them: a search
// answer's hits and a movie record ready for the collection. Ids are 1 to 7 digits; anything else
// is refused.
namespace MovieAnswer {

// A movie record larger than this is not read.
inline constexpr qint64 kMaxMovieRecord = 1024 * 1024;

struct Hit {
    QString id;    // seven digits
    QString title; // apostrophes undoubled, references decoded, trimmed
    QString aka;
    QString thumbs; // as sent ("Thumb")
    QString collections, year, upcs, imdb, director, genre;
};

struct Search {
    bool ok = false;
    QString error;  // why the answer was not read
    QString marker; // the first movie's "##...##" id, when it has one
    QList<Hit> hits;
    // Alternative titles of the whole answer: the seven-digit id of their movie, and the title.
    QList<std::pair<QString, QString>> akas;
    int refused = 0; // hits left out for an invalid id
};
Search parseSearch(const QByteArray& body);

struct Record {
    bool ok = false;
    QString error;
    QString marker;
    ImportedMovie movie; // title and original title both hold "Name"
};
// The answer of a movie record ("/_ok_getmovie.asp"); ok only when MovieImport::validate passes.
Record parseRecord(const QByteArray& body);

// A name or text as the service sends it: "''" undoubled, character references decoded,
// non-breaking spaces made plain, trimmed.
QString cleanText(const QString& text);

} // namespace MovieAnswer

} // namespace kestrova
