#pragma once
// The 16-byte key of the frame cipher, shared with the servers. It is a
// setting: "frame_key" in client.ini (32 hex digits). A missing file or key
// gives the built-in default; a malformed value is an error that start-up
// must show and refuse to continue on.
#include <array>
#include <optional>
#include <string>

namespace platform {
class IniFile;
}

using FrameKey = std::array<unsigned char, 16>;

// The built-in frame key.
const FrameKey& DefaultFrameKey();

// "frame_key" of the given settings; the default when the key is absent,
// nullopt with *error set when its value is not 32 hex digits.
std::optional<FrameKey> ReadFrameKey(const platform::IniFile& settings, std::string* error);

// The same from client.ini beside the executable.
std::optional<FrameKey> LoadFrameKey(std::string* error);

// The key that every connection made afterwards uses (the default until set).
// Start-up sets it once, before any connection exists.
void SetFrameKey(const FrameKey& key);
FrameKey CurrentFrameKey();
