#pragma once
// The two file steps a history file's change depends on, behind a seam so
// that tests can make them fail at a chosen point. A change is written whole
// to a file beside the old one and then renamed over it.
#include <cstddef>
#include <cstdio>

class HistoryFileOps {
public:
    virtual ~HistoryFileOps() = default;
    // Bytes written (short on failure).
    virtual size_t Write(std::FILE* file, const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, file); }
    // 0 on success, like rename(2).
    virtual int Rename(const char* from, const char* to) { return std::rename(from, to); }
};

// The ops in use; the default ones unless a test set others.
HistoryFileOps& CurrentHistoryFileOps();
// nullptr restores the default. The caller keeps ownership.
void SetHistoryFileOps(HistoryFileOps* ops);
