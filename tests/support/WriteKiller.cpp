// A preloaded library (LD_PRELOAD) for crash tests: it counts what a process writes into one folder
// and over its network connections, and kills the process with SIGKILL once that count reaches a given
// number, as a power cut or the out-of-memory killer would. Nothing of the program under test changes.
//   KESTROVA_KILL_FOLDER  the folder whose files count (absolute path)
//   KESTROVA_KILL_AFTER   the count at which the process dies; unset, it never does
//   KESTROVA_KILL_TRACE   a file that gets a line "COUNT KIND" after each counted event (KIND is
//                         socket, file or change), so that a test can place its kill points in a run
// A write that crosses the limit writes only the bytes before it. Each rename, link, symlink, mkdir,
// unlink or rmdir inside the folder that succeeds counts as one byte, taken after it has happened.
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::atomic<long long> g_count{0};

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long long limit() {
    const char* value = getenv("KESTROVA_KILL_AFTER");
    return value && *value ? atoll(value) : -1;
}

bool inFolder(const char* path) {
    const char* folder = getenv("KESTROVA_KILL_FOLDER");
    if (!folder || !*folder || !path)
        return false;
    const size_t n = strlen(folder);
    return strncmp(path, folder, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

bool counted(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (S_ISSOCK(st.st_mode)) {
        // Network connections only: a local bus (D-Bus, accessibility) talks as it pleases.
        sockaddr_storage address;
        socklen_t size = sizeof address;
        return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
               (address.ss_family == AF_INET || address.ss_family == AF_INET6);
    }
    if (!S_ISREG(st.st_mode))
        return false;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return inFolder(path);
}

void trace(const char* kind) {
    const char* file = getenv("KESTROVA_KILL_TRACE");
    if (!file || !*file)
        return;
    static const auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[64];
    const int n = snprintf(text, sizeof text, "%lld %s\n", g_count.load(), kind);
    realWrite(fd, text, static_cast<size_t>(n));
    close(fd);
}

[[noreturn]] void die() {
    kill(getpid(), SIGKILL);
    for (;;)
        pause();
}

// How many of n bytes may still be written; dies when none may.
size_t allowance(size_t n) {
    const long long l = limit();
    if (l < 0)
        return n;
    const long long left = l - g_count.load();
    if (left <= 0)
        die();
    return static_cast<size_t>(left) < n ? static_cast<size_t>(left) : n;
}

ssize_t afterWrite(int fd, ssize_t written, size_t allowed, size_t asked) {
    if (written > 0) {
        g_count += written;
        struct stat st;
        trace(fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) ? "socket" : "file");
    }
    const long long l = limit();
    if (allowed < asked || (l >= 0 && g_count.load() >= l))
        die();
    return written;
}

int afterChange(int rc, const char* path, const char* other = nullptr) {
    if (rc == 0 && (inFolder(path) || inFolder(other))) {
        ++g_count;
        trace("change");
        const long long l = limit();
        if (l >= 0 && g_count.load() >= l)
            die();
    }
    return rc;
}

// The program that is started next is not the one under test.
void beforeExec() {
    unsetenv("LD_PRELOAD");
    unsetenv("KESTROVA_KILL_AFTER");
    unsetenv("KESTROVA_KILL_TRACE");
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (!counted(fd))
        return real(fd, buf, n);
    const size_t allowed = allowance(n);
    return afterWrite(fd, real(fd, buf, allowed), allowed, n);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (!counted(fd))
        return real(fd, buf, n, offset);
    const size_t allowed = allowance(n);
    return afterWrite(fd, real(fd, buf, allowed, offset), allowed, n);
}

ssize_t writev(int fd, const iovec* iov, int count) {
    static const auto real = next<ssize_t (*)(int, const iovec*, int)>("writev");
    if (!counted(fd))
        return real(fd, iov, count);
    // Written one piece at a time, so that a limit inside a piece cuts it there.
    ssize_t total = 0;
    for (int i = 0; i < count; ++i) {
        const ssize_t r = write(fd, iov[i].iov_base, iov[i].iov_len);
        if (r < 0)
            return total > 0 ? total : r;
        total += r;
        if (static_cast<size_t>(r) < iov[i].iov_len)
            break;
    }
    return total;
}

int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return afterChange(real(from, to), from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return afterChange(real(fromDir, from, toDir, to), from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return afterChange(real(fromDir, from, toDir, to, flags), from, to);
}

int link(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return afterChange(real(from, to), to);
}

int symlink(const char* target, const char* path) {
    static const auto real = next<int (*)(const char*, const char*)>("symlink");
    return afterChange(real(target, path), path);
}

int mkdir(const char* path, mode_t mode) {
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    return afterChange(real(path, mode), path);
}

int unlink(const char* path) {
    static const auto real = next<int (*)(const char*)>("unlink");
    return afterChange(real(path), path);
}

int rmdir(const char* path) {
    static const auto real = next<int (*)(const char*)>("rmdir");
    return afterChange(real(path), path);
}

int execv(const char* path, char* const argv[]) {
    static const auto real = next<int (*)(const char*, char* const[])>("execv");
    beforeExec();
    return real(path, argv);
}

} // extern "C"
