// The log messages made from packets: their exact texts and bytes, and that
// no secret of a field, of the trade link or of the trading text gets in.
#include "app/LogMessages.h"
#include "app/LogWriter.h"
#include "common/NetPack.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// Builds small packets in memory, passes them to the makers of log messages and compares titles,
// masks and bodies to the byte. One helper makes a record with named fields, the other a raw
// packet with an uninterpreted body, since the makers lay these out differently. Form 1 messages
// carry counted bytes, which this helper turns into a string (empty for a null pointer), while
// form 0 messages are read through their text. The last test also writes the messages through a
// LogWriter and searches the finished file.
std::string Bytes(const IPCS_LOG_MES& m) { return std::string(m.Bytes() ? m.Bytes() : "", static_cast<size_t>(m.ByteCount())); }

// The fields come as a vector of pairs because their order matters: the expected texts list them
// in the order they were added.
std::unique_ptr<NET_PACK_PARSE> MakeRecord(int objectId, int kind, int command,
                                           std::vector<std::pair<std::string, std::string>> fields)
{
    auto p = std::make_unique<NET_PACK_PARSE>();
    p->objectId = objectId;
    p->serviceKind = kind;
    p->command = command;
    for (const auto& [name, value] : fields)
        p->AddField(name, value);
    return p;
}

// The body's length is passed along with its pointer, so control bytes in a body reach the packet
// as they are.
std::unique_ptr<NET_PACK> MakeRaw(int objectId, int kind, int command, const std::string& body)
{
    auto p = std::make_unique<NET_PACK>();
    p->objectId = objectId;
    p->serviceKind = kind;
    p->command = command;
    p->SetData(body.data(), static_cast<unsigned>(body.size()));
    return p;
}

// Category 2 and code 12 are the same for every log message. The form tells the caller where to
// look next: Bytes() for form 1, the text for form 0.
void ExpectMessage(const IPCS_LOG_MES& m, int form, int module, int level, const std::string& title)
{
    EXPECT_EQ(m.Category(), 2);
    EXPECT_EQ(m.Code(), 12);
    EXPECT_EQ(m.form, form);
    EXPECT_EQ(m.module, module);
    EXPECT_EQ(m.level, level);
    EXPECT_EQ(m.title.Str(), title);
}

} // namespace

TEST(LogMessages, HexDumpIsUppercasePairsEachFollowedByABlank)
{
    // The leading 0x00 shows that a zero byte is printed as two digits and doesn't end the dump.
    // Five bytes give fifteen characters, as the last pair has its blank too.
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0x10, 0xFF};
    EXPECT_EQ(HexDump(bytes, sizeof bytes), "00 AB 7F 10 FF ");
    EXPECT_EQ(HexDump(bytes, 0), "");
}

TEST(LogMessages, ReceiveAndRawLogsShowTheQuoteLinkAndHideTheTradeLink)
{
    // 0x12D is 301, the command the trade packet below also carries, so the command number can't
    // be what decides between showing and hiding.
    const std::string body = "\x01\x02 quote body"s;
    const auto quote = MakeReceiveLog(*MakeRaw(5, 5, 0x12D, body), kQuoteReceiveTitle, 2);
    ExpectMessage(*quote, 1, 256, 2, "quota receive");
    EXPECT_EQ(Bytes(*quote), "[net object: 5] [command: 301]\n" + body + "\n");

    // Only the body is replaced by the asterisks; the header line stays readable. The level is the
    // caller's last argument, 2 above and 4 here.
    const auto trade = MakeReceiveLog(*MakeRaw(18, 18, 301, "password=888888"), kTradeReceiveTitle, 4);
    ExpectMessage(*trade, 1, 256, 4, "trans receive");
    EXPECT_EQ(Bytes(*trade), "[net object: 18] [command: 301]\n***\n");
    // The trading text of the transfer service comes over the quote link.
    EXPECT_EQ(Bytes(*MakeReceiveLog(*MakeRaw(6, 6, 300, "id_no=1"), kQuoteReceiveTitle, 2)),
              "[net object: 6] [command: 300]\n***\n");
    // An empty body still gets its closing line feed, so the header is followed by an empty line.
    EXPECT_EQ(Bytes(*MakeReceiveLog(*MakeRaw(2, 5, 4, ""), kTradeReceiveTitle, 4)), "[net object: 2] [command: 4]\n\n");

    const unsigned char raw[] = {0xDE, 0xAD, 0x01};
    const auto quoteRaw = MakeRawBytesLog(kQuoteRawTitle, raw, sizeof raw);
    ExpectMessage(*quoteRaw, 0, 256, 1, "quota raw");
    EXPECT_EQ(quoteRaw->text.Str(), "DE AD 01 ");
    // The same bytes go in under both titles, so the title alone decides here whether the dump is
    // shown.
    const auto tradeRaw = MakeRawBytesLog(kTradeRawTitle, raw, sizeof raw);
    ExpectMessage(*tradeRaw, 0, 256, 1, "trans raw");
    EXPECT_EQ(tradeRaw->text.Str(), "***");
}

TEST(LogMessages, ParsedAndSendLogsListTheFields)
{
    const auto recordOwner = MakeRecord(18, 18, 301, {{"error_no", "0"}, {"fund_account", "10000001"}});
    const NET_PACK_PARSE& record = *recordOwner;
    const auto parsed = MakeParsedPackLog(record);
    ExpectMessage(*parsed, 0, 16, 1, "Parse Pack");
    EXPECT_EQ(parsed->text.Str(),
              "[net object: 18] [net command: 301]\n\terror_no\n\t0\n\tfund_account\n\t10000001\n");
    // A packet without parsed fields gives the header line alone, and its body is not copied into
    // the text. 0x131 is 305.
    EXPECT_EQ(MakeParsedPackLog(*MakeRaw(5, 5, 0x131, "binary"))->text.Str(), "[net object: 5] [net command: 305]\n");

    // A record's send log has the same field lines as its parsed log but no header line.
    const auto send = MakeSendLog(SendTitle(18), record);
    ExpectMessage(*send, 0, 256, 8, "trans send");
    EXPECT_EQ(send->text.Str(), "\terror_no\n\t0\n\tfund_account\n\t10000001\n");

    // The header of a raw send shows the service kind: object 2 with kind 5 prints 5. The receive
    // log prints the object id instead, 2 for a packet with the same two numbers.
    const auto quoteRaw = MakeSendLog(SendTitle(5), *MakeRaw(2, 5, 0x131, "req"));
    ExpectMessage(*quoteRaw, 1, 256, 8, "quota send");
    EXPECT_EQ(Bytes(*quoteRaw), "[net object: 5] [net command: 305]\nreq\n");
    // A raw packet for the trade link, whatever its title says.
    EXPECT_EQ(Bytes(*MakeSendLog(SendTitle(5), *MakeRaw(3, 5, 7, "trade bytes"))), "[net object: 5] [net command: 7]\n***\n");
    // Kind 6 is hidden even on object 2, where kind 5 was shown above.
    EXPECT_EQ(Bytes(*MakeSendLog(SendTitle(6), *MakeRaw(2, 6, 7, "transfer"))), "[net object: 6] [net command: 7]\n***\n");
    EXPECT_EQ(Bytes(*MakeSendLog(SendTitle(5), *MakeRaw(3, 5, 4, ""))), "[net object: 5] [net command: 4]\n\n"); // heartbeat

    EXPECT_STREQ(SendTitle(5), "quota send");
    EXPECT_STREQ(SendTitle(6), "trans send");
    EXPECT_STREQ(SendTitle(18), "trans send");
    // A kind without a title gives an empty string, not null.
    EXPECT_STREQ(SendTitle(3), "");
}

TEST(LogMessages, NoSecretFieldValueReachesTheLogFile)
{
    // The last three names show that the match ignores letter case and surrounding blanks.
    const std::vector<std::string> secretNames = {"password", "new_password", "kf_sign_b64", "id_no",
                                                  "Password", " id_no ", "NEW_PASSWORD"};
    // The whole name has to match: a secret name as a mere prefix doesn't hide the value.
    const std::vector<std::string> plainNames = {"password_hint", "id_no_type", "passwd", ""};

    testsupport::ScratchDir dir("logsecret");
    ASSERT_TRUE(dir.Ok());
    const std::string path = (dir / "log").string();
    LogWriter writer;
    // 0x1FF sets module bits 1 to 256 and 0xF all four levels, so what is missing from the file
    // was masked by the makers, not filtered out by the writer.
    IPCS_LOG_SET all;
    all.moduleMask = 0x1FF;
    all.levelMask = 0xF;
    ASSERT_TRUE(writer.Open(path, all));

    for (const std::string& name : secretNames) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsSecretLogField(name));
        // Every secret begins with the same marker, so one search of the file at the end covers
        // all names.
        const std::string secret = "S3cret-" + name;
        const auto packOwner = MakeRecord(18, 18, 302, {{"fund_account", "1"}, {name, secret}});
        const NET_PACK_PARSE& pack = *packOwner;
        for (const auto& m : {MakeParsedPackLog(pack), MakeSendLog(SendTitle(18), pack), MakeSendLog(SendTitle(6), pack)}) {
            EXPECT_EQ(m->text.Str().find(secret), std::string::npos);
            // The name is logged exactly as given, blanks and case included; only its value is
            // replaced.
            EXPECT_NE(m->text.Str().find("\t" + name + "\n\t***\n"), std::string::npos) << m->text.Str();
            writer.Write(*m);
        }
        // These three messages aren't split into fields, so no name can be matched and the whole
        // body has to be hidden.
        writer.Write(*MakeReceiveLog(*MakeRaw(18, 18, 302, name + "\x01" + secret), kTradeReceiveTitle, 4));
        writer.Write(*MakeRawBytesLog(kTradeRawTitle, secret.data(), secret.size()));
        writer.Write(*MakeSendLog(SendTitle(18), *MakeRaw(3, 18, 302, secret)));
    }
    for (const std::string& name : plainNames) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsSecretLogField(name));
        const auto m = MakeParsedPackLog(*MakeRecord(18, 18, 302, {{name, "shown"}}));
        EXPECT_NE(m->text.Str().find("\t" + name + "\n\tshown\n"), std::string::npos);
    }
    writer.Close();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string file = s.str();
    EXPECT_EQ(file.find("S3cret"), std::string::npos);
    // Proves that masked messages did reach the file; the search above would also succeed on an
    // empty one.
    EXPECT_NE(file.find("***"), std::string::npos);
}
