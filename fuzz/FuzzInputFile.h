#pragma once
// The fuzz input as a file, for readers that take a path: one file per
// process, so parallel fuzzing jobs do not share it, removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

// /tmp/velmora-fuzz-<stem>-<pid>.dat; the first call's stem holds.
inline const std::string& InputFilePath(const char* stem)
{
    static const std::string path = [stem] {
        std::string p = "/tmp/velmora-fuzz-" + std::string(stem) + "-" + std::to_string(getpid()) + ".dat";
        static std::string removeAtExit = p;
        std::atexit([] { std::remove(removeAtExit.c_str()); });
        return p;
    }();
    return path;
}

// False when the file cannot be written.
inline bool WriteInputFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

} // namespace fuzz
