#pragma once
// The key of the history files' cipher. The files are the program's private
// cache and the cipher only obfuscates them: it proves nothing about a file,
// so every file is still checked in full when it is read.
//
// The key is a setting: "history_key" in client.ini (32 hex digits, never all
// zeros). A missing file or key gives the built-in default; a malformed value
// is an error that start-up must show and refuse to continue on.
#include <array>
#include <optional>
#include <string>

namespace platform {
class IniFile;
}

class AesContext;

using HistoryKey = std::array<unsigned char, 16>;

// The built-in history key (not the frame key).
const HistoryKey& DefaultHistoryKey();

// "history_key" of the given settings; the default when absent, nullopt with
// *error set when the value is not 32 hex digits or is all zeros.
std::optional<HistoryKey> ReadHistoryKey(const platform::IniFile& settings, std::string* error);

// The same from client.ini beside the executable.
std::optional<HistoryKey> LoadHistoryKey(std::string* error);

// The key the history files use (the default until set). Start-up sets it
// once, before the first history file is made: the cipher contexts take the
// key when the first HistoryFile is constructed and keep it for the process.
void SetHistoryKey(const HistoryKey& key);
HistoryKey CurrentHistoryKey();

// The two process-wide contexts; keyed once, by KeyDayFileContexts.
AesContext& DayFileEncryptContext();
AesContext& DayFileDecryptContext();
void KeyDayFileContexts();
