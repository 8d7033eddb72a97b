#pragma once
// The program's time zone. The exchange's dates and times are its own local
// times, so every local conversion (wire, history files, views, log) uses
// the exchange's zone, whatever the machine's: "time_zone" in client.ini, a
// POSIX TZ text, default CST-8. Applied once at start-up, before any thread
// of the program exists (the environment is not safe to change later).
#include <optional>
#include <string>

namespace platform {

class IniFile;

inline constexpr char kDefaultTimeZone[] = "CST-8";

// "time_zone" of the settings: the default when absent; nullopt with *error
// when the value is empty, longer than 64 bytes or holds anything but
// printable ASCII without blanks.
std::optional<std::string> ReadTimeZone(const IniFile& settings, std::string* error);

// The same from client.ini beside the executable.
std::optional<std::string> LoadTimeZone(std::string* error);

// Makes zone the process's local time zone (TZ, then tzset).
void ApplyTimeZone(const std::string& zone);

} // namespace platform
