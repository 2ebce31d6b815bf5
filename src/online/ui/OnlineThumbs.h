#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QSize;

namespace kestrova {

// The service's images of a movie: up to twelve places (0-11), each with the thumbnail itself (type 0)
// and its two small versions (type 1, 85 x 120, and type 2, 42 x 60). The chooser and the
// administrator fetch them into "Thumbs" as "thumb_temp" + type + "_" + NN + "." + extension; only
// checked ids and places ever name a file.
namespace OnlineThumbs {

// A movie id as the service names it: 1 to 7 digits.
bool isMovieId(const QString& id);
bool isIndex(int index);
// The place as the user sees it in names and captions: "01" for place 0.
QString twoDigits(int index);

// The fetched image of that type and place; empty when there is none.
QString tempFile(int type, int index);
// Removes every fetched image ("thumb_temp*") and the small versions made for an upload.
void removeTempFiles();

struct Places {
    bool ok = false;
    QList<int> indexes; // in the answer's order; empty when the movie has none
    QString error;
};
// The places that hold an image, asked with the user's code when withUser.
Places available(const QString& movieId, bool withUser);

// Fetches one image into its temporary file; the file written, or empty with *error set.
QString fetch(const QString& movieId, int index, int type, QString* error);
// Fetches a place's thumbnail and its 42 x 60 version; the file to show in a grid cell (the thumbnail
// itself when the service has no small version), or empty with *error set.
QString fetchPair(const QString& movieId, int index, QString* error);

// The local thumbnail measured against the service's rules before anything is sent; the message
// that refuses it, or empty.
QString refusal(const QString& file);

// The two small versions of a thumbnail as JPEG: 85 x 120 and 42 x 60. Empty when it cannot be read.
struct Minis {
    QByteArray mini1, mini2;
};
Minis makeMinis(const QString& file);

// Shows a fetched or local picture in a label, scaled to fit the box (up or down); clears the label
// when there is none or it cannot be read.
void show(QLabel* label, const QString& file, const QSize& box);

struct Upload {
    bool ok = false;
    QString error;
};
// Sends the local thumbnail to a place ("I" a new one, "U" replacing what is there) with its two small
// versions, and keeps copies as that place's fetched images.
// progress receives the status line of each step.
Upload upload(const QString& movieId, int index, const QString& file, bool replace,
              const std::function<void(const QString&)>& progress = {});

} // namespace OnlineThumbs

} // namespace kestrova
