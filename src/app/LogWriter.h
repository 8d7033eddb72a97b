#pragma once
// The program's log: one text file per start in base2/ of the program
// directory, written only when the settings' module mask is non-zero. Every
// write formats one block and writes and flushes it under the writer's own
// lock, so lines from the UI thread, posting threads and the background
// thread never interleave. The file is readable by its owner only.
#include "common/CommandMessages.h"
#include "common/StatusMessages.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class INTER_PACK;

class LogWriter {
public:
    // The process-wide writer, made on first use: masks 0, no file.
    static LogWriter& Instance();

    LogWriter() = default;
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Takes the two masks and opens a new file at path (an existing one is
    // emptied); true when the file is open.
    bool Open(const std::string& path, const IPCS_LOG_SET& masks);
    // Start-up's form: makes base2/ in the program directory (owner only)
    // when missing and opens the file named after the given local time there.
    bool OpenInProgramDirectory(const std::string& programDirectory, const IPCS_LOG_SET& masks, time_t when);
    void Close();
    bool IsOpen() const;

    // A message of one of the modules 4 to 256, when both its module and its
    // level share a bit with the masks; anything else writes nothing.
    void Write(const IPCS_LOG_MES& message);
    // A start or exit line; module bit 1.
    void WriteLine(std::string_view text);
    // A trace of the command list: message added or taken, with the list's
    // length; module bit 2.
    void WritePackTrace(const INTER_PACK& message, int count, bool taken);

    uint32_t ModuleMask() const { return moduleMask_.load(std::memory_order_relaxed); }
    uint32_t LevelMask() const { return levelMask_.load(std::memory_order_relaxed); }

    // "yyyymmddhhmmss.log" of the local time.
    static std::string LogFileName(time_t when);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void TakeMasks(const IPCS_LOG_SET& masks);
    // Writes the block and flushes, when a file is open.
    void Emit(const std::string& block);

    std::atomic<uint32_t> moduleMask_{0};
    std::atomic<uint32_t> levelMask_{0};
    mutable std::mutex mutex_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};
