#pragma once
// One running copy per installed program: an exclusive lock on a lock file
// named after the program's canonical directory, held for the life of the
// process. The kernel drops the lock with the process, so a crashed copy
// never blocks the next start; copies in other directories have other lock
// files and run side by side.
#include <string>

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    enum class Result { Acquired, AlreadyRunning, Failed };
    // programDirectory must be canonical. lockDirectory empty: the user's
    // runtime directory (XDG_RUNTIME_DIR, else the temporary directory).
    Result Acquire(const std::string& programDirectory, const std::string& lockDirectory = {});
    void Release();
    bool Held() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // The lock file's name for a directory: every '/' becomes 'A', and a hash
    // of the exact path follows.
    static std::string LockFileName(const std::string& programDirectory);

private:
    int fd_ = -1;
    std::string path_;
};
