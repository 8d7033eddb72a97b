/*
 * Turns log messages, start and exit lines and command-list traces into text blocks and appends
 * them to one file that its owner alone can read and write. Each writing method tests the masks
 * first, builds its whole block in a local string and hands it to Emit, which takes the mutex for
 * the write and the flush. The masks are atomics, so a message that is switched off costs no lock
 * and no formatting. Open must succeed before anything reaches the disk; until then, and after
 * Close, Emit drops the blocks.
 */
#include "app/LogWriter.h"

#include "app/LogMessages.h"
#include "common/InterPack.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name in the tag of each module a message may carry; null for anything
// else (module 2, or several bits at once).
const char* ModuleName(int module)
{
    switch (module) {
    case kLogMain: return "Main";
    case kLogDataMgr: return "DataMgr";
    case kLogProtocol: return "Protocol";
    case kLogTransView: return "TransView";
    case kLogQuotaView: return "QuotaView";
    case kLogMiscView: return "MiscView";
    case kLogNet: return "Net";
    default: return nullptr;
    }
}

// Formats in two passes: the first only measures, the second writes into the grown string. A
// va_list can't be walked twice, hence the copy made before the first pass. A format error or an
// empty result leaves the string as it was.
__attribute__((format(printf, 2, 3))) void AppendFormat(std::string* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out->size();
        // One byte more than the text, because vsnprintf also writes a terminating zero; the last
        // resize cuts it off again.
        out->resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(out->data() + at, static_cast<size_t>(n) + 1, format, again);
        out->resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

} // namespace

LogWriter& LogWriter::Instance()
{
    static LogWriter writer;
    return writer;
}

LogWriter::~LogWriter() { Close(); }

// Relaxed order is enough, since each mask is tested by itself and guards no other data; the file
// has the mutex.
void LogWriter::TakeMasks(const IPCS_LOG_SET& masks)
{
    moduleMask_.store(static_cast<uint32_t>(masks.moduleMask), std::memory_order_relaxed);
    levelMask_.store(static_cast<uint32_t>(masks.levelMask), std::memory_order_relaxed);
}

bool LogWriter::Open(const std::string& path, const IPCS_LOG_SET& masks)
{
    std::lock_guard lock(mutex_);
    TakeMasks(masks);
    // Closes the previous file before the new one is opened, so a failed Open leaves no file open
    // while the new masks are already in force.
    file_.reset();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // A file left by an earlier run keeps its old mode through O_CREAT.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return false;
    }
    // From here the stream owns the descriptor and fclose closes it; only when fdopen fails must
    // it be closed by hand.
    file_.reset(::fdopen(fd, "wb"));
    if (!file_) {
        ::close(fd);
        return false;
    }
    return true;
}

bool LogWriter::OpenInProgramDirectory(const std::string& programDirectory, const IPCS_LOG_SET& masks, time_t when)
{
    std::string dir = programDirectory;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    dir += "base2";
    // A directory that exists already is fine. On other errors the writer ends as after a failed
    // Open: masks taken, no file. The lock is held in this branch only, because Open takes the
    // same non-recursive mutex itself.
    if (::mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        std::lock_guard lock(mutex_);
        TakeMasks(masks);
        file_.reset();
        return false;
    }
    return Open(dir + "/" + LogFileName(when), masks);
}

void LogWriter::Close()
{
    std::lock_guard lock(mutex_);
    file_.reset();
}

bool LogWriter::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void LogWriter::Emit(const std::string& block)
{
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    std::fwrite(block.data(), 1, block.size(), file_.get());
    // Flushed after each block, so lines already logged are not lost in the stream's buffer if the
    // program crashes.
    std::fflush(file_.get());
}

void LogWriter::Write(const IPCS_LOG_MES& message)
{
    // Sharing a bit is enough here, but ModuleName then wants exactly one known module, so a
    // message with several module bits passes this test and is still dropped.
    if ((ModuleMask() & static_cast<uint32_t>(message.module)) == 0 ||
        (LevelMask() & static_cast<uint32_t>(message.level)) == 0)
        return;
    const char* name = ModuleName(message.module);
    if (name == nullptr || (message.form != 0 && message.form != 1))
        return;
    // The heading for module 256, level 2 and title "quota receive" ends in " [Net: 256] [quota
    // receive: 2]", and the body follows on a new line after a tab. Without a title the second
    // bracket is empty and the level is not shown.
    std::string block = FormatLogTimestamp();
    AppendFormat(&block, " [%s: %d]", name, message.module);
    if (message.title.Length() > 0)
        AppendFormat(&block, " [%s: %d]\n\t", message.title.Get(), message.level);
    else
        block += " []\n\t";
    // Form 1 carries raw bytes and form 0 text; both are appended by length, not through a format,
    // so a percent sign or a zero byte in the body does no harm.
    if (message.form == 1) {
        if (message.ByteCount() > 0)
            block.append(message.Bytes(), static_cast<size_t>(message.ByteCount()));
    } else if (message.text.Length() > 0) {
        block.append(message.text.Get(), message.text.Length());
    }
    block += '\n';
    Emit(block);
}

void LogWriter::WriteLine(std::string_view text)
{
    if ((ModuleMask() & kLogInitExit) == 0)
        return;
    std::string block = FormatLogTimestamp();
    AppendFormat(&block, " [Init Exit: %d]\n\t", static_cast<int>(kLogInitExit));
    block += text;
    block += '\n';
    Emit(block);
}

void LogWriter::WritePackTrace(const INTER_PACK& message, int count, bool taken)
{
    if ((ModuleMask() & kLogInterPack) == 0)
        return;
    std::string block = FormatLogTimestamp();
    AppendFormat(&block, " [Inter Pack: %d]\n", static_cast<int>(kLogInterPack));
    const int thread = static_cast<int>(::gettid());
    // Used only as an identity to match a message's "add" line with its "process" line.
    const void* address = &message;
    if (taken)
        AppendFormat(&block,
                     "\tInter pack process from list, thread id: %d, type: %d, sub type: %d, pack address: %p, "
                     "pack number in list:%d\n",
                     thread, message.Category(), message.Code(), address, count);
    else
        AppendFormat(&block,
                     "\tInter pack add to list, thread id: %d, type: %d, sub type: %d, pack address: %p, "
                     "pack number in list: %d\n",
                     thread, message.Category(), message.Code(), address, count);
    Emit(block);
}

std::string LogWriter::LogFileName(time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    char name[64];
    // tm counts years from 1900 and months from 0, hence the two additions. Zero padding makes
    // names sort by time: 5 March 2024, 09:07:02 gives "20240305090702.log".
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d.log", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return name;
}
