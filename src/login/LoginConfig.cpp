/*
 * Reads and writes the login configuration as one flat binary file: a 16-bit remember flag, the
 * account with a 16-bit length before it, then the quote and the trade list, each a 16-bit count
 * followed by raw ServerRecord bytes. Load takes the whole file into memory and parses it in that
 * order; Save writes the same order to a temporary file, which then replaces the old one. The
 * destructor saves when changed is set. The getters sort the stored lists themselves, so a later
 * save writes them in sorted order.
 */
#include "login/LoginConfig.h"

#include "common/SharedHelpers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Low byte first whatever the machine's own order: the bytes 34 12 (hex) give 0x1234. On a short
// read *value is left as it was.
bool ReadU16(std::istream& in, uint16_t* value)
{
    unsigned char b[2];
    if (!in.read(reinterpret_cast<char*>(b), 2))
        return false;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool WriteU16(std::FILE* file, uint16_t value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                                static_cast<unsigned char>(value >> 8)};
    return std::fwrite(b, 1, 2, file) == 2;
}

// N records in one read; whole records present before the end are kept. The
// count comes from the file: it is checked against the bytes left before
// anything is allocated.
bool ReadServers(std::istream& in, size_t left, std::vector<ServerRecord>* servers)
{
    uint16_t count = 0;
    if (left < 2 || !ReadU16(in, &count))
        return false;
    left -= 2;
    // The list is not touched for a zero count; it is empty here because Load cleared it first.
    if (count == 0)
        return true;
    // A count of 5 with bytes for three and a half records gives whole = 3: those three are read
    // and kept, and the result is still false, so Load fails.
    const size_t whole = std::min<size_t>(count, left / sizeof(ServerRecord));
    servers->assign(whole, ServerRecord{});
    if (whole)
        in.read(reinterpret_cast<char*>(servers->data()), static_cast<std::streamsize>(whole * sizeof(ServerRecord)));
    if (whole < count || !in) {
        servers->resize(in ? whole : static_cast<size_t>(in.gcount()) / sizeof(ServerRecord));
        return false;
    }
    return true;
}

bool WriteServers(std::FILE* file, const std::vector<ServerRecord>& servers)
{
    // The count field is 16 bits; the lists come from the file, so they fit.
    const auto count = static_cast<uint16_t>(std::min<size_t>(servers.size(), UINT16_MAX));
    if (!WriteU16(file, count))
        return false;
    // An empty list ends after its count, so the data pointer of an empty vector, which may be
    // null, never reaches fwrite.
    return count == 0 || std::fwrite(servers.data(), sizeof(ServerRecord), count, file) == count;
}

// "/a/base1.dat" gives "/a", "/base1.dat" gives "/", and a bare "base1.dat" gives ".".
std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

LoginConfig::~LoginConfig()
{
    if (changed)
        Save();
}

// A failure part way keeps what was parsed before it: with a cut trade list, the flag, account and
// quote list are already the file's. The lists are emptied first, but account and remember keep
// their old values until they are read.
int LoginConfig::Load()
{
    quoteServers_.clear();
    tradeServers_.clear();
    loadError_.clear();
    const auto fail = [this](const std::string& why) {
        loadError_ = path_ + ": " + why;
        return 0;
    };
    // Non-blocking open: a FIFO in the file's place must not stall the login.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return fail("cannot be opened");
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::string bytes;
    if (regular && static_cast<uint64_t>(st.st_size) <= kMaxFileSize) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // One read may return fewer bytes than asked for. End of file or an error ends the loop,
        // and the parser then reports the field in which the shortened data stops.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (!regular)
        return fail("is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize)
        return fail("is larger than " + std::to_string(kMaxFileSize) + " bytes");
    std::istringstream in(bytes);
    // tellg gives -1 on a failed stream, which becomes a huge size_t; the min turns that into 0
    // bytes left instead of letting the subtraction wrap.
    const auto left = [&] { return bytes.size() - std::min(bytes.size(), static_cast<size_t>(in.tellg())); };
    uint16_t flag = 0;
    if (!ReadU16(in, &flag))
        return fail("ends inside the remember flag");
    remember = flag;
    if (!ReadShortString(in, &account))
        return fail("ends inside the account");
    if (!ReadServers(in, left(), &quoteServers_))
        return fail("ends inside the quote server list");
    if (!ReadServers(in, left(), &tradeServers_))
        return fail("ends inside the trade server list");
    return 1;
}

// A text over 65535 bytes is refused before anything is written, since its length would not fit
// the prefix. "ab" is written as 02 00 61 62 (hex).
bool LoginConfig::WriteShortString(std::FILE* file, const std::string& text)
{
    if (text.size() > UINT16_MAX)
        return false;
    if (!WriteU16(file, static_cast<uint16_t>(text.size())))
        return false;
    return text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// The order must stay that of Load, because the format has no field marks. The first failed write
// stops the chain.
bool LoginConfig::WriteContents(std::FILE* file) const
{
    return WriteU16(file, static_cast<uint16_t>(remember)) && WriteShortString(file, account)
        && WriteServers(file, quoteServers_) && WriteServers(file, tradeServers_);
}

int LoginConfig::Save()
{
    if (path_.empty())
        return 0;
    // Write a complete new file beside the old one and rename it over: a
    // crash or a full disk leaves the old server lists in place.
    static std::atomic<unsigned> serial{0};
    // The temporary file sits in the target's directory, so the rename stays on one file system.
    // Process id and serial keep parallel saves apart, and O_EXCL refuses a name that already
    // exists.
    const std::string temp = path_ + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    // The rename puts a new file in place, so the old permission bits are carried over; without an
    // old file, 0666 less the umask applies.
    struct stat old {};
    if (stat(path_.c_str(), &old) == 0)
        fchmod(fd, old.st_mode & 07777);
    FilePtr file(fdopen(fd, "wb"));
    // Once fdopen succeeds the stream owns fd and fclose closes it; only on this path is it closed
    // by hand.
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return 0;
    }
    // fflush must come before fsync: it hands the stdio buffer to the kernel, and fsync can only
    // store what is there.
    bool ok = WriteContents(file.get()) && std::fflush(file.get()) == 0 && fsync(fd) == 0;
    // fclose stands first so that it runs even when ok is already false; release() keeps the
    // unique_ptr from closing the stream again.
    ok = (std::fclose(file.release()) == 0) && ok;
    if (ok && beforeReplace_)
        ok = beforeReplace_();
    if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    // Make the rename itself durable.
    const int dirFd = open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so trouble with the directory does not change the
    // result.
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 1;
}

void LoginConfig::SortServers(std::vector<ServerRecord>& servers)
{
    // Servers with equal keys keep their file order. Key pairs (2,1), (1,9), (1,3) become (1,3),
    // (1,9), (2,1).
    std::stable_sort(servers.begin(), servers.end(), [](const ServerRecord& a, const ServerRecord& b) {
        if (a.firstKey != b.firstKey)
            return a.firstKey < b.firstKey;
        return a.secondKey < b.secondKey;
    });
}

std::vector<ServerRecord> LoginConfig::GetQuoteServers()
{
    SortServers(quoteServers_);
    return quoteServers_;
}

std::vector<ServerRecord> LoginConfig::GetTradeServers()
{
    SortServers(tradeServers_);
    return tradeServers_;
}
