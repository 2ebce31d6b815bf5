#pragma once

#include <QLockFile>
#include <memory>

namespace kestrova {

// The lock that a running Kestrova holds on its program folder ("kestrova.lock"); the launcher
// takes it while it changes what that program runs.
namespace InstanceLock {

// The lock, or nothing while a live process holds it. A lock file left by a process that died is
// taken over, also one that the process was killed while writing.
std::unique_ptr<QLockFile> tryAcquire();

} // namespace InstanceLock

} // namespace kestrova
