// base2.dat: a file written here from the layout (short strings, 32-bit
// masks, a counted list, three 60-byte font records, 11 + 6 colours) read
// back whole and cut at every byte, and the start-up broadcasts made from it.
#include "app/AppSettings.h"
#include "common/QuotaSettings.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch directory of its own for each test.
class ScratchDir {
public:
    ScratchDir() { EXPECT_TRUE(dir_.Ok()); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

private:
    // The qualified name is needed to reach the shared helper, because this wrapper has the same
    // name.
    testsupport::ScratchDir dir_{"settings"};
};

// Low byte first: 0x1FF becomes FF 01.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// The low half goes first, so 0x00010203 is written as 03 02 01 00.
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// The length counts bytes and no terminator follows: "s" becomes 01 00 73, and an empty text is
// just two zero bytes. Zeros inside the text are counted and written too.
std::string Short(const std::string& text) { return Le16(static_cast<unsigned>(text.size())) + text; }

// One font record laid out field by field: height, width, escapement,
// orientation, weight, then italic .. pitchAndFamily, then the face name.
std::string FontBytes(int32_t height, int32_t weight, uint8_t charSet, const std::string& face)
{
    // Five 32-bit fields make 20 bytes; with the 8 single bytes and the 32-byte name below, the
    // record comes to 60.
    std::string b = Le32(static_cast<uint32_t>(height)) + Le32(1) + Le32(2) + Le32(3) +
                    Le32(static_cast<uint32_t>(weight));
    b += std::string{1, 0, 1, static_cast<char>(charSet), 4, 5, 6, 7};
    std::string name = face;
    // Pads a short name with zeros and cuts a long one. A name of exactly 32 bytes therefore has
    // no terminator.
    name.resize(32, '\0');
    return b + name;
}

SettingsFont ExpectedFont(int32_t height, int32_t weight, uint8_t charSet, const std::string& face)
{
    // Mirrors FontBytes, so the fixed values 1, 2, 3 and 4 to 7 must be changed in both places.
    SettingsFont f;
    f.height = height;
    f.width = 1;
    f.escapement = 2;
    f.orientation = 3;
    f.weight = weight;
    f.italic = 1;
    f.underline = 0;
    f.strikeOut = 1;
    f.charSet = charSet;
    f.outPrecision = 4;
    f.clipPrecision = 5;
    f.quality = 6;
    f.pitchAndFamily = 7;
    // The copy is bounded by the field, so a 32-byte face fills it; behind a shorter one the bytes
    // stay as a new SettingsFont has them.
    std::memcpy(f.faceName, face.data(), std::min(face.size(), sizeof f.faceName));
    return f;
}

// A piece of the file and what it does to the settings once read whole.
struct Piece {
    // A piece counts as read when its last byte is present; a cut inside it must leave the
    // settings as they were.
    std::string bytes;
    std::function<void(APP_SET&)> apply;
};

const std::string kFace32(32, 'F'); // a face name filling its field, no terminator

std::vector<Piece> GoldenPieces()
{
    // The pieces stand in file order, since the test joins their bytes and applies the changes one
    // after another.
    std::vector<Piece> p;
    p.push_back({Short("Velmora \xBD\xBB\xD2\xD7"), [](APP_SET& s) { s.windowTitle = "Velmora \xBD\xBB\xD2\xD7"; }});
    // The length 10 is passed explicitly, because a plain literal would end at the inner zero. All
    // ten bytes are in the file, yet the setting is expected to stop at "two".
    p.push_back({Short(std::string("two\0hidden", 10)), [](APP_SET& s) { s.secondText = "two"; }});
    // This value is visible only while the second mask is incomplete; the next piece clears both.
    p.push_back({Le32(0x1FF), [](APP_SET& s) { s.logSet.moduleMask = 0x1FF; }});
    p.push_back({Le32(0xF), [](APP_SET& s) {
                     s.logSet.moduleMask = 0; // both cleared once both are read
                     s.logSet.levelMask = 0;
                 }});
    p.push_back({Short("status"), [](APP_SET& s) { s.statusText = "status"; }});
    p.push_back({Short("comm"), [](APP_SET& s) { s.commText = "comm"; }});
    // The count changes nothing by itself, so its piece has an empty action; the two texts that
    // follow are separate pieces.
    p.push_back({Le16(2), [](APP_SET&) {}});
    p.push_back({Short("first"), [](APP_SET& s) { s.textList.push_back("first"); }});
    p.push_back({Short(""), [](APP_SET& s) { s.textList.push_back(""); }});
    p.push_back({FontBytes(-12, 400, 134, "\xCB\xCE\xCC\xE5"),
                 [](APP_SET& s) { s.fonts[0] = ExpectedFont(-12, 400, 134, "\xCB\xCE\xCC\xE5"); }});
    p.push_back({FontBytes(16, 700, 0, "Sans"), [](APP_SET& s) { s.fonts[1] = ExpectedFont(16, 700, 0, "Sans"); }});
    p.push_back({FontBytes(0, 0, 1, kFace32), [](APP_SET& s) { s.fonts[2] = ExpectedFont(0, 0, 1, kFace32); }});
    for (int i = 0; i < 11; ++i) {
        // Every colour gets its own value, from 0x00010203 up to 0x000B1621 for i = 10, so a
        // reader that is off by one entry is noticed.
        const uint32_t c = 0x00010203u * static_cast<uint32_t>(i + 1);
        p.push_back({Le32(c), [i, c](APP_SET& s) { s.colors[i] = c; }});
    }
    // The last six colours form a single piece of 24 bytes: a cut inside it must leave all six
    // unchanged, unlike the eleven before, which are taken one by one.
    std::string block;
    for (int i = 0; i < 6; ++i)
        block += Le32(0x00A0B0C0u + static_cast<uint32_t>(i));
    p.push_back({block, [](APP_SET& s) {
                     for (int i = 0; i < 6; ++i)
                         s.colors[11 + i] = 0x00A0B0C0u + static_cast<uint32_t>(i);
                 }});
    return p;
}

void ExpectSame(const APP_SET& a, const APP_SET& b)
{
    // The EXPECT forms let one run report every field that differs.
    EXPECT_EQ(a.logSet.moduleMask, b.logSet.moduleMask);
    EXPECT_EQ(a.logSet.levelMask, b.logSet.levelMask);
    EXPECT_EQ(a.windowTitle, b.windowTitle);
    EXPECT_EQ(a.secondText, b.secondText);
    EXPECT_EQ(a.statusText, b.statusText);
    EXPECT_EQ(a.commText, b.commText);
    EXPECT_EQ(a.textList, b.textList);
    for (int i = 0; i < APP_SET::kFontCount; ++i)
        EXPECT_TRUE(a.fonts[i] == b.fonts[i]) << "font " << i;
    for (int i = 0; i < APP_SET::kColorCount; ++i)
        EXPECT_EQ(a.colors[i], b.colors[i]) << "colour " << i;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // loader opens it. Opening also truncates, which lets a test reuse one path for files of
    // different lengths.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(AppSettings, NewSettingsAreEmptyWithTheViewsDefaultColours)
{
    const APP_SET s;
    EXPECT_EQ(s.logSet.moduleMask, 0);
    EXPECT_EQ(s.logSet.levelMask, 0);
    EXPECT_TRUE(s.windowTitle.empty() && s.secondText.empty() && s.statusText.empty() && s.commText.empty());
    EXPECT_TRUE(s.textList.empty());
    EXPECT_TRUE(s.fonts[0] == SettingsFont{});
    const IPCS_QUOTA_COLOR views;
    for (int i = 0; i < APP_SET::kColorCount; ++i)
        EXPECT_EQ(s.colors[i], views.colors[i]);

    ScratchDir dir;
    APP_SET missing;
    // A missing file gives false and must leave the defaults untouched.
    EXPECT_FALSE(LoadAppSettings(dir.File("base2.dat"), &missing));
    ExpectSame(missing, s);
}

TEST(AppSettings, ReadsTheWholeFileAndEveryCutKeepsWhatCameBefore)
{
    const std::vector<Piece> pieces = GoldenPieces();
    std::string file;
    std::vector<size_t> ends;
    for (const Piece& p : pieces) {
        file += p.bytes;
        // ends[i] is the shortest file length that holds piece i whole.
        ends.push_back(file.size());
    }
    // The terms follow the layout and add up to 307 bytes, which catches a slip in the pieces
    // themselves before the loop relies on them.
    ASSERT_EQ(file.size(), (2 + 12) + (2 + 10) + 8 + (2 + 6) + (2 + 4) + 2 + (2 + 5) + 2 + 180 + 44 + 24u);

    ScratchDir dir;
    const std::string path = dir.File("base2.dat");
    // Every length from empty to whole, and a byte too many.
    for (size_t cut = 0; cut <= file.size() + 1; ++cut) {
        SCOPED_TRACE("file of " + std::to_string(cut) + " bytes");
        WriteFile(path, cut <= file.size() ? file.substr(0, cut) : file + "x");
        // Items the file does not hold whole keep the values the settings had.
        const auto prefill = [](APP_SET& s) {
            // Values the file would not produce show whether an item was really left alone; the
            // font height does the same for a record that is cut short.
            s.windowTitle = s.secondText = s.statusText = s.commText = "before";
            s.fonts[2].height = 99;
        };
        APP_SET expected;
        prefill(expected);
        // At cut 30 the ends 14, 26 and 30 are reached, so both texts and module mask 0x1FF are
        // expected; at 34 the second mask is whole and both masks are zero.
        for (size_t i = 0; i < pieces.size() && ends[i] <= cut; ++i)
            pieces[i].apply(expected);
        APP_SET read;
        prefill(read);
        // Even an empty file loads with true; failure is for a file that cannot be opened.
        ASSERT_TRUE(LoadAppSettings(path, &read));
        ExpectSame(read, expected);
        // One wrong cut usually means many more, so the loop stops at the first.
        if (testing::Test::HasFailure())
            break;
    }
}

TEST(AppSettings, FileCutAfterTheModuleMaskKeepsItAndLeavesTheLevelMaskZero)
{
    ScratchDir dir;
    const std::string path = dir.File("base2.dat");
    // The second mask has two of its four bytes. Clearing needs both masks whole, so the first
    // keeps 0x103.
    WriteFile(path, Short("t") + Short("") + Le32(0x103) + Le16(0xF));
    APP_SET s;
    ASSERT_TRUE(LoadAppSettings(path, &s));
    EXPECT_EQ(s.logSet.moduleMask, 0x103);
    EXPECT_EQ(s.logSet.levelMask, 0);
    EXPECT_EQ(s.windowTitle, "t");
}

TEST(AppSettings, NegativeListCountReadsNoTextsAndGoesOnWithTheFonts)
{
    ScratchDir dir;
    const std::string path = dir.File("base2.dat");
    std::string colours;
    for (int i = 0; i < 17; ++i)
        colours += Le32(static_cast<uint32_t>(i));
    // 0xFFFF is -1 as a signed 16-bit count. Read as 65535 it would make the loader take the font
    // records for texts, and the fonts and colours checked below would come out wrong.
    WriteFile(path, Short("t") + Short("") + Le32(1) + Le32(1) + Short("s") + Short("c") + Le16(0xFFFF) +
                        FontBytes(-9, 400, 134, "A") + FontBytes(-10, 400, 134, "B") + FontBytes(-11, 400, 134, "C") +
                        colours);
    APP_SET s;
    ASSERT_TRUE(LoadAppSettings(path, &s));
    EXPECT_TRUE(s.textList.empty());
    EXPECT_TRUE(s.fonts[0] == ExpectedFont(-9, 400, 134, "A"));
    EXPECT_TRUE(s.fonts[2] == ExpectedFont(-11, 400, 134, "C"));
    // Each colour equals its index, so 16 in the last place shows that the reader was still
    // aligned at the end of the file.
    EXPECT_EQ(s.colors[16], 16u);
}

TEST(AppSettings, StartUpBroadcastsBoundTheTextsAndCarryListFontsAndColours)
{
    struct Case {
        std::string status, comm;
        std::string statusSent;
        std::string commBytes; // all 8 bytes of IPCS_STATUS_COMM's text
    };
    // The status text is cut to 16 characters. The comm text fills 8 bytes: "abcde" gets three
    // zeros behind it, and "0123456789" loses its last two characters, leaving no room for a
    // terminator.
    const Case cases[] = {
        {std::string(20, 'S') + "", "abcde", std::string(16, 'S'), std::string("abcde\0\0\0", 8)},
        {"short", "0123456789", "short", "01234567"},
        {"", "", "", std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + "/" + c.comm);
        APP_SET s;
        s.statusText = c.status;
        s.commText = c.comm;
        // The empty entry in the middle must be sent as well, so that later entries keep their
        // positions.
        s.textList = {"one", "", "three"};
        s.fonts[1] = ExpectedFont(-12, 700, 134, kFace32);
        s.colors[16] = 0x123456;

        const auto status = MakeStatusSet(s);
        EXPECT_EQ(status->Text(), c.statusSent);
        // The byte behind the longest possible text must still be zero.
        EXPECT_EQ(status->text[16], '\0');
        const auto comm = MakeStatusComm(s);
        // Takes exactly 8 bytes, since the field may have no terminator to stop at.
        EXPECT_EQ(std::string(comm->text, 8), c.commBytes);
        EXPECT_EQ(comm->value, 0);
        ASSERT_EQ(comm->Count(), 3);
        EXPECT_STREQ(comm->strings[0].Get(), "one");
        EXPECT_EQ(comm->strings[1].Str(), "");
        EXPECT_STREQ(comm->strings[2].Get(), "three");

        const auto fonts = MakeQuotaFont(s);
        const QuotaFontSlot& slot = fonts->fonts[1];
        EXPECT_EQ(slot.height, -12);
        EXPECT_EQ(slot.weight, 700);
        EXPECT_EQ(slot.charSet, 134);
        EXPECT_EQ(slot.pitchAndFamily, 7);
        EXPECT_EQ(std::string(slot.faceName, 32), kFace32);
        // The face fills its 32 bytes completely, so zeros here show that the name did not run
        // into the next field.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.reserved), 32), std::string(32, '\0'));
        const auto colours = MakeQuotaColor(s);
        EXPECT_EQ(colours->colors[16], 0x123456u);
        // Colour 0 was never set in this test, so the default has to pass through unchanged.
        EXPECT_EQ(colours->colors[0], s.colors[0]);
    }
}
