#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace kestrova {

// Which collection files a running Kestrova window has open, so that another program of ours
// (the command line, a second window with another program folder) does not write one unasked.
// One lock file per open collection in the user's runtime folder; a crashed holder's lock is stale.
namespace OpenRegistry {

class Mark {
public:
    explicit Mark(const QString& path);
    ~Mark();
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

private:
    std::unique_ptr<QLockFile> m_lock;
};

// The process id of a live program that has the file open, or 0.
qint64 holder(const QString& path);

} // namespace OpenRegistry

} // namespace kestrova
