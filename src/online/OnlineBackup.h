#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kestrova {

// The online backup of a collection file: the length-prefixed zlib form of the saved file, sent in
// parts of 50,000 bytes, and its restore, which downloads every part and proves the result is a
// sound collection before anything local is touched.
namespace OnlineBackup {

// Who asks: the stored user code with the session, or a login and password typed for this.
struct Verification {
    bool storedId = true;
    QString login;
    QString password;
};

enum class Supporter { Yes, No, NotFound, Failed };
struct SupporterAnswer {
    Supporter state = Supporter::Failed;
    QString message; // for anything but Yes
};
SupporterAnswer checkSupporter(const Verification& who);

// One transfer part of the compressed data. final: 1 for a backup of one part, -1 for the last of
// several, 0 for the others.
struct Part {
    qsizetype offset = 0;
    qsizetype size = 0;
    int final = 0;
};
QList<Part> splitParts(qsizetype length);

// The backup check's "P-S": parts and size, only when the two agree ((P-1) x 50,000 < S <= P x 50,000).
struct Announced {
    int parts = 0;
    qint64 size = 0;
};
std::optional<Announced> parseCheck(const QByteArray& answer);

// The working window's line: its phase, the counter box and the bar.
struct Progress {
    std::function<void(const QString& phase)> phase;
    std::function<void(int value, int maximum, const QString& counter)> step;
};

struct Outcome {
    bool ok = false;
    QString message;      // what to tell the user, success or failure
    bool warning = false; // a failure of the input or the service rather than a plain no
    QString restoredFile; // restore: the checked collection file, ready to open
};

// Compresses the saved collection at path and uploads it.
Outcome backup(const QString& collectionPath, const Verification& who, const Progress& progress = {});
// Downloads the stored backup into "Backup/onlinerestore.ksv" in the program folder, checked whole.
Outcome restore(const Verification& who, const Progress& progress = {});

// The user texts.
QString problemMessage();
QString invalidUserMessage();
QString notSupporterMessage();

} // namespace OnlineBackup

} // namespace kestrova
