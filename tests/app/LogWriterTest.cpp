// The log writer: file name and mode, line stamps and tags, the module and
// level masks, the directly written lines, and whole blocks under threads.
#include "app/LogMessages.h"
#include "app/LogWriter.h"
#include "common/CommandMessages.h"
#include "common/NetMessages.h"
#include "platform/TimeZoneSetting.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the log writer against real files in a scratch directory and reads them back. The fixture
// gives each test its own path and writer; a test opens the file with a module mask and a level
// mask, writes messages, plain lines or list traces, and compares the contents with the time
// stamps replaced by a fixed mark. Other tests check names, permissions, failed opens and
// concurrent writes. Opening the same path again starts an empty file, which lets a test loop over
// masks.
IPCS_LOG_SET Masks(int module, int level)
{
    IPCS_LOG_SET m;
    m.moduleMask = module;
    m.levelMask = level;
    return m;
}

// Form 1 stores the body as counted bytes and keeps zeros inside it; every other form stores it as
// text, which ends at the first zero. The title may be null.
std::unique_ptr<IPCS_LOG_MES> Message(int form, int module, int level, const char* title, const std::string& body)
{
    auto m = std::make_unique<IPCS_LOG_MES>();
    m->form = form;
    m->module = module;
    m->level = level;
    INTER_PACK::SetString(m->title, title);
    if (form == 1)
        m->SetData(body.data(), static_cast<int>(body.size()));
    else
        INTER_PACK::SetString(m->text, body.c_str());
    return m;
}

// Each test opens writer_ itself, because the masks are what differs between them. TearDown closes
// it even when a test stopped early at a failed assertion.
class LogFile : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.Ok());
        dir_ = scratch_.Path();
        path_ = (dir_ / "test.log").string();
    }
    void TearDown() override { writer_.Close(); }
    void Open(int module, int level) { ASSERT_TRUE(writer_.Open(path_, Masks(module, level))); }
    // Binary mode keeps every byte as written. A file that can't be opened reads as an empty
    // string.
    std::string Contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The contents with every line stamp checked and replaced by "[T]".
    std::string Stamped() const
    {
        // A stamp in another format isn't replaced, so it stays in the text and makes the caller's
        // comparison fail.
        static const std::regex stamp(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\])");
        return std::regex_replace(Contents(), stamp, "[T]");
    }

    testsupport::ScratchDir scratch_{"log"};
    fs::path dir_;
    std::string path_;
    LogWriter writer_;
};

} // namespace

TEST(LogNames, FileNameAndStampAreTheLocalTimeInTheirFormats)
{
    // In a POSIX zone string the offset counts westward, so CST-8 is eight hours ahead of UTC and
    // time 0 reads 08:00.
    platform::ApplyTimeZone("CST-8");
    EXPECT_EQ(LogWriter::LogFileName(0), "19700101080000.log");
    EXPECT_EQ(FormatLogTimestamp(0), "[1970-01-01 08:00:00]");
    // 1700000000 is 22:13:20 UTC on 14 November 2023; eight hours more carry it into the next day.
    EXPECT_EQ(LogWriter::LogFileName(1700000000), "20231115061320.log");
    EXPECT_EQ(FormatLogTimestamp(1700000000), "[2023-11-15 06:13:20]");
    // Nineteen characters of date and time plus the two brackets.
    EXPECT_EQ(FormatLogTimestamp().size(), 21u);
}

TEST_F(LogFile, MessagesAreWrittenOnlyForAModuleOfTheTableWithBothMaskBitsSet)
{
    struct Case {
        int moduleMask, levelMask, module, level;
        bool written;
    };
    // Level 8 fails against mask 7 because they share no bit, while level 3 passes against 0xF.
    // Modules 1, 2, 12 and 512 are refused although the masks share bits with them (512 under
    // 0xFFFF): a message's module has to be an entry of the table, and 12, being 8 + 4, is not
    // one.
    const Case cases[] = {
        {256, 8, 256, 8, true},   {256, 7, 256, 8, false}, {255, 8, 256, 8, false}, {0x1FF, 0xF, 4, 1, true},
        {0x1FF, 0xF, 8, 2, true}, {0x1FF, 0xF, 16, 4, true}, {0x1FF, 0xF, 32, 8, true}, {0x1FF, 0xF, 64, 1, true},
        {0x1FF, 0xF, 128, 1, true}, {0x1FF, 0xF, 2, 1, false}, {0x1FF, 0xF, 1, 1, false}, {0x1FF, 0xF, 12, 1, false},
        {0x1FF, 0xF, 512, 1, false}, {0xFFFF, 0xF, 512, 1, false}, {0x1FF, 0xF, 256, 3, true}, {0, 0xF, 256, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "masks " << c.moduleMask << "/" << c.levelMask << ", message " << c.module
                                        << "/" << c.level);
        // Reopening empties the file, so an earlier case's output can't count for this one.
        Open(c.moduleMask, c.levelMask);
        writer_.Write(*Message(0, c.module, c.level, "t", "x"));
        EXPECT_EQ(!Contents().empty(), c.written);
    }
}

TEST_F(LogFile, LinesCarryStampTagTitleAndLevel)
{
    Open(0x1FF, 0xF);
    writer_.Write(*Message(0, 8, 2, "Day file", "text line"));
    // The length 9 is given explicitly (3 + 1 + 5) because a plain literal would end at the zero
    // byte.
    writer_.Write(*Message(1, 256, 4, "trans receive", std::string("raw\0bytes", 9)));
    // Without a title the level is left out as well, giving an empty pair of brackets.
    writer_.Write(*Message(0, 64, 1, nullptr, "untitled"));
    // An empty text still gets its tab and line feed, so each block keeps two lines.
    writer_.Write(*Message(0, 16, 1, "no text", ""));
    // A form other than 0 and 1 writes nothing, not even the header line.
    writer_.Write(*Message(2, 16, 1, "other form", "never"));
    using namespace std::string_literals;
    // The s suffix on the literal keeps the part after the embedded zero byte in the comparison.
    EXPECT_EQ(Stamped(), "[T] [DataMgr: 8] [Day file: 2]\n\ttext line\n"
                         "[T] [Net: 256] [trans receive: 4]\n\traw\0bytes\n"
                         "[T] [QuotaView: 64] []\n\tuntitled\n"
                         "[T] [Protocol: 16] [no text: 1]\n\t\n"s);
}

TEST_F(LogFile, StartExitLinesAndListTracesFollowTheirOwnModuleBits)
{
    IPCS_LOG_MES pack;
    // The trace prints the kernel's thread id, so the expected text needs gettid() and not a
    // std::thread id.
    const int thread = static_cast<int>(::gettid());
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&pack));
    // Bit 1 governs the plain lines and bit 2 the traces. 0x1FC sets every other module bit and
    // must still give an empty file.
    for (int mask : {0, 1, 2, 3, 0x1FC}) {
        SCOPED_TRACE(mask);
        Open(mask, 0); // the level mask plays no part
        writer_.WriteLine("Protocol dll handle: (nil)");
        writer_.WritePackTrace(pack, -1, false);
        writer_.WritePackTrace(pack, 3, true);
        std::string expected;
        if (mask & 1)
            expected += "[T] [Init Exit: 1]\n\tProtocol dll handle: (nil)\n";
        if (mask & 2) {
            const std::string what = ", type: 2, sub type: 12, pack address: " + std::string(address);
            expected += "[T] [Inter Pack: 2]\n\tInter pack add to list, thread id: " + std::to_string(thread) + what +
                        ", pack number in list: -1\n";
            // The two trace texts differ at the end: a blank follows the last colon when a pack is
            // added, none when it is processed.
            expected += "[T] [Inter Pack: 2]\n\tInter pack process from list, thread id: " + std::to_string(thread) +
                        what + ", pack number in list:3\n";
        }
        EXPECT_EQ(Stamped(), expected);
    }
}

TEST_F(LogFile, EachWriteIsFlushedAndAClosedOrUnopenableFileWritesNothing)
{
    Open(1, 0);
    writer_.WriteLine("first");
    EXPECT_NE(Contents().find("first"), std::string::npos); // visible before any close
    writer_.Close();
    EXPECT_FALSE(writer_.IsOpen());
    writer_.WriteLine("after close");
    EXPECT_EQ(Contents().find("after close"), std::string::npos);

    // The parent directory doesn't exist, and opening must fail without creating it.
    EXPECT_FALSE(writer_.Open((dir_ / "missing" / "x.log").string(), Masks(1, 1)));
    EXPECT_EQ(writer_.ModuleMask(), 1u); // masks taken all the same
    writer_.WriteLine("nowhere");
    writer_.Write(*Message(0, 4, 1, "t", "nowhere"));
    EXPECT_FALSE(writer_.IsOpen());
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(LogFile, FileIsNewEachOpenAndReadableByItsOwnerOnly)
{
    // Leaves a file with content and wider permissions in the way. The mode given when opening a
    // file applies only if the file is created, so an existing one has to be narrowed separately.
    std::ofstream(path_) << "an old run's lines\n";
    ::chmod(path_.c_str(), 0644);
    // With a umask of 0 the 0600 must come from the writer itself. The umask belongs to the whole
    // process, so it is put back right after the open.
    const mode_t old = ::umask(0);
    Open(1, 0);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Contents(), "");

    // Covers the other path, where the file doesn't exist yet.
    const std::string fresh = (dir_ / LogWriter::LogFileName(1700000000)).string();
    ASSERT_TRUE(writer_.Open(fresh, Masks(1, 0)));
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFile, StartUpOpensItInBase2OfTheProgramDirectory)
{
    platform::ApplyTimeZone("CST-8");
    const mode_t old = ::umask(0);
    // The start time is passed in, which makes the file name predictable: 1700000000 becomes
    // 20231115061320.log in this zone.
    const bool opened = writer_.OpenInProgramDirectory(dir_.string(), Masks(1, 0), 1700000000);
    ::umask(old);
    ASSERT_TRUE(opened);
    writer_.WriteLine("In Function: ~Global()");
    const fs::path file = dir_ / "base2" / "20231115061320.log";
    EXPECT_TRUE(fs::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "base2").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second start in the same directory, with its own file.
    ASSERT_TRUE(writer_.OpenInProgramDirectory(dir_.string() + "/", Masks(1, 0), 1700000001));
    // The existing base2 is reused, a trailing slash on the directory is accepted, and a start one
    // second later gets its own name.
    EXPECT_TRUE(fs::exists(dir_ / "base2" / "20231115061321.log"));

    // A regular file where the directory should be makes the open fail. The log opened just before
    // is closed all the same, and the new masks are kept.
    std::ofstream(dir_ / "plain") << "a file, not a directory";
    EXPECT_FALSE(writer_.OpenInProgramDirectory((dir_ / "plain").string(), Masks(3, 1), 0));
    EXPECT_FALSE(writer_.IsOpen());
    EXPECT_EQ(writer_.ModuleMask(), 3u);
}

TEST_F(LogFile, BlocksOfManyThreadsNeverInterleave)
{
    Open(0x1FF, 0xF);
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // Each thread repeats its own letter, so text from another thread inside a body would
            // show.
            const std::string body = std::string(300, static_cast<char>('a' + t));
            for (int i = 0; i < kEach; ++i) {
                // Alternates between the two ways of writing, because they have to exclude each
                // other and not just themselves.
                if (i % 2)
                    writer_.Write(*Message(0, 4, 1, "thread", body));
                else
                    writer_.WriteLine(body);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::istringstream lines(Stamped());
    std::string header, body;
    int blocks = 0;
    // Reads a block as a header and a body line. The count after the loop catches lost blocks: 4
    // threads times 200 writes is 800.
    while (std::getline(lines, header) && std::getline(lines, body)) {
        ++blocks;
        ASSERT_TRUE(header == "[T] [Main: 4] [thread: 1]" || header == "[T] [Init Exit: 1]") << header;
        // A tab and 300 letters. This has to hold before body[1] is read below.
        ASSERT_EQ(body.size(), 301u);
        EXPECT_EQ(body, "\t" + std::string(300, body[1]));
    }
    EXPECT_EQ(blocks, kThreads * kEach);
}

TEST(LogWriterInstance, IsOneWriterWithTheLogOffUntilOpened)
{
    // The instance is shared by the whole process, so these values hold only while no other test
    // run in it opens the log; the fixture's tests use a writer of their own.
    LogWriter& w = LogWriter::Instance();
    EXPECT_EQ(&w, &LogWriter::Instance());
    EXPECT_EQ(w.ModuleMask(), 0u);
    EXPECT_EQ(w.LevelMask(), 0u);
    EXPECT_FALSE(w.IsOpen());
}
