#pragma once
// The directory that holds the executable, where the program keeps its files.
#include <optional>
#include <string>

namespace platform {

// The executable's directory without a trailing slash, or nullopt when it
// cannot be determined (callers must report that, never use "" as a directory).
// An override set for tests or the demo takes precedence.
std::optional<std::string> ProgramDirectory();

// Sets (or with "" clears) the override; call before any thread asks.
void SetProgramDirectoryOverride(const std::string& dir);

// dir + "/" + name, without doubling a slash.
std::string JoinPath(const std::string& dir, const std::string& name);

} // namespace platform
