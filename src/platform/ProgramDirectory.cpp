/*
 * Finds the executable's directory through the Linux /proc/self/exe link unless an override is
 * set, and joins file names to directories. The override is one shared string, and the mutex is
 * held just while it is read or written.
 */
#include "platform/ProgramDirectory.h"

#include <mutex>
#include <system_error>
#include <filesystem>

namespace platform {
namespace {
std::mutex g_mutex;
std::string g_override;
} // namespace

std::optional<std::string> ProgramDirectory()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty() || !exe.has_parent_path())
        return std::nullopt;
    std::string dir = exe.parent_path().string();
    if (dir.empty())
        return std::nullopt;
    return dir;
}

void SetProgramDirectoryOverride(const std::string& dir)
{
    std::lock_guard lock(g_mutex);
    g_override = dir;
    // A lone "/" is kept: stripping it would leave an empty string, which means no override.
    while (g_override.size() > 1 && g_override.back() == '/')
        g_override.pop_back();
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

} // namespace platform
