#pragma once
// A fresh, private directory for one test, removed with everything in it when
// the object goes. Named after what it is for, so a left-over one (a crashed
// run) says whose it was.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& purpose = "test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / ("velmora-" + purpose + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when the directory could not be made.
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }
    bool Ok() const { return !path_.empty(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
