#pragma once

#include <QDateTime>
#include <QString>

namespace kestrova {

class CollectionFile;

// The hourly copy of the working copy into the user's backup folder, under the open collection's
// file name. The main window's timer calls tick() once a minute; at most one copy is made per clock
// hour. The copy is taken through the open connection into a temporary file that is renamed over
// the previous backup only when whole, so an interrupted backup never spoils the last good one.
namespace AutoBackup {

enum class Result {
    Idle,     // no collection yet, or the option is off
    SameHour, // this hour's backup was made (or tried) already
    Held,     // a save, an online operation or an open transaction: tried again next tick
    NoFolder, // no usable folder: nothing copied, tried again next hour
    Copied,
    Failed, // message says why; tried again next tick
};

struct Outcome {
    Result result = Result::Idle;
    QString target;  // the backup file, when copied
    QString message; // the error number, "\r\n" and its description, when failed
};

// One timer tick at local time now.
Outcome tick(CollectionFile& collection, const QDateTime& now);

// Where the backup of the open collection goes: the folder as stored, followed directly by the
// collection's file name.
QString targetFor(const QString& backupPath, const QString& databaseName);

// The title of the failure message.
QString messageTitle();

// While a Hold lives, ticks do nothing (operations that replace or upload the collection).
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};
bool held();

} // namespace AutoBackup

} // namespace kestrova
