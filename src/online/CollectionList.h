#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrova {

class Database;

// The published movie list: the items of the movies known online, built from the collection (sorted
// by the service's titles) or from the shown list (its order), sent to the service or deleted there.
namespace CollectionList {

struct Options {
    bool titled = false;     // with the user's own titles (supporters)
    bool localOrder = false; // as the local list shows them, else by the service's titles
    bool showNew = true;     // send the movies' new flag
    bool showEdition = true; // send the movies' edition
};

struct Built {
    QList<QByteArray> items;
    qint64 movies = 0;   // movies in the collection
    int skipped = 0;     // online movies whose id, title or edition cannot travel
    QString skippedNote; // a line about them for the user, or empty
};

// One item: the id in seven digits, the title, the new digit and the edition in three digits with
// titles; without, the id as a plain number, the new digit and the edition.
QByteArray item(qint64 onlineId, const QString& title, bool isNew, int edition, const Options& options);

// Every movie with an online id and the online flag, in table order, for a list sorted by the service.
Built fromCollection(Database& db, const Options& options);
// The movies of the shown list, in its order, that are flagged online.
Built fromList(Database& db, const QList<qint32>& movieNumbers, const Options& options);

// The request data before scrambling.
QByteArray data(const QString& userCode, const QList<QByteArray>& items, bool titled);

struct Sent {
    bool ok = false;
    bool timedOut = false;
    QString message;
};
Sent upload(const Built& built, const Options& options);
Sent remove();

} // namespace CollectionList

} // namespace kestrova
