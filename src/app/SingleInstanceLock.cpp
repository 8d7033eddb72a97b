#include "app/SingleInstanceLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::~SingleInstanceLock() { Release(); }

std::string SingleInstanceLock::LockFileName(const std::string& programDirectory)
{
    std::string name = "velmora-";
    for (char c : programDirectory)
        name += c == '/' ? 'A' : c;
    // The replacement alone would give /opt/a/b and /opt/aAb one name; a
    // hash of the exact path keeps installations apart.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : programDirectory) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char tail[24];
    std::snprintf(tail, sizeof tail, "-%016llx.lock", static_cast<unsigned long long>(hash));
    return name + tail;
}

SingleInstanceLock::Result SingleInstanceLock::Acquire(const std::string& programDirectory,
                                                       const std::string& lockDirectory)
{
    Release();
    std::string dir = lockDirectory;
    if (dir.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* tmp = std::getenv("TMPDIR");
        dir = runtime && *runtime ? runtime : tmp && *tmp ? tmp : "/tmp";
    }
    std::string name = LockFileName(programDirectory);
    // A file name has at most 255 bytes; a deep directory keeps its tail
    // (the hash among it).
    if (name.size() > 255)
        name = name.substr(name.size() - 255);
    path_ = dir + "/" + name;
    // Not inherited by programs the client starts (the update program).
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::AlreadyRunning : Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void SingleInstanceLock::Release()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
