// Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from
// the encoders the tests use: the client's request codec, the test
// exchange's answers, the frame writer and base1.dat as the login tests
// write it. Run after a wire change:  make_fuzz_seeds fuzz/corpus
#include "../exchange-sim/ClientCodec.h"
#include "../exchange-sim/SimFixture.h"
#include "../login/LoginTestSupport.h"
#include "../net/FrameTestSupport.h"

#include "Accounts.h"
#include "Market.h"
#include "QuoteService.h"
#include "TradeService.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set in main before the first seed function runs; Seed builds its paths from it.
fs::path g_root;

// Writes one seed as root/target/name, making the directory if needed and replacing a seed of the
// same name. The count passed to write keeps zero bytes inside the seed.
void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first: 263 is 0x0107 and becomes the bytes 07 01.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// fuzz_protocol_decode: object id selector, 0xFF (a raw command follows), command, body.
void DecodeSeed(const std::string& name, const exsim::Packet& p)
{
    // The seed stores the position in this table, not the id itself: object id 6 gives selector 2.
    // An id that is not listed keeps selector 0, the same as id 2, so the order here has to agree
    // with the target's own table.
    const int objectIds[] = {2, 5, 6, 18};
    char selector = 0;
    for (char i = 0; i < 4; ++i)
        if (objectIds[static_cast<int>(i)] == p.objectId)
            selector = i;
    Seed("fuzz_protocol_decode", name, std::string(1, selector) + '\xFF' + U16(p.command) + p.body);
}

// A fixed time, so that what the exchange answers does not follow the hour of the run.
time_t Clock() { return exsim::LocalTime(20261221, 103000); }

void QuoteSeeds()
{
    using namespace simtest;
    exsim::Market market(exsim::MarketOptions{1, 5, "KBQ", "M", 2011}, Clock());
    exsim::QuoteService quote(market, Clock);
    const uint32_t day = static_cast<uint32_t>(exsim::LocalTime(20261221, 0));
    const struct {
        const char* name;
        uint16_t command;
        std::string body;
    } requests[] = {
        {"markets", 263, MarketRequest(1, "KBQ")},
        {"commodities", 289, CodesRequest(2, "KBQ", {"800001", "800002"})},
        {"base-prices", 291, CodesRequest(3, "KBQ", {"800001"})},
        {"quotes", 321, CodesRequest(4, "KBQ", {"800001", "800002", "800003"}, day)},
        {"year-bars", 293, HistoryRequest(5, "KBQ", "800001", static_cast<uint32_t>(exsim::LocalTime(20260101, 0)))},
        {"bars", 295, HistoryRequest(6, "KBQ", "800001", day)},
        {"ticks", 297, HistoryRequest(7, "KBQ", "800001", day)},
        {"deals", 299, HistoryRequest(8, "KBQ", "800001", 0)},
        {"ticks-of-date", 371, HistoryRequest(9, "KBQ", "800001", 0)},
        {"sessions", 325, MarketRequest(10, "KBQ")},
    };
    // Each request gives up to two seeds: itself for the request target and, if the service
    // answers it, the answer for the decoder. The zero flag is added as a char, since as a string
    // literal it would add no byte.
    for (const auto& r : requests) {
        // fuzz_exchange_requests: command, flags (0: a quote request), body.
        Seed("fuzz_exchange_requests", std::string("quote-") + r.name, U16(r.command) + '\0' + r.body);
        exsim::Packet answer;
        uint32_t id = 0;
        std::string note;
        if (quote.Answer(r.command, r.body, &answer, &id, &note))
            DecodeSeed(std::string("answer-") + r.name, answer);
    }
}

void TradeSeeds()
{
    using namespace simtest;
    exsim::TradeService trade(exsim::DemoAccounts(), Clock, [](int, int function) { return function < 1000; },
                              "KBQ", "M");
    const std::vector<std::pair<std::string, std::string>> agreement = {
        {"version", "1"}, {"password", exsim::kDemoPassword}, {"fund_account", "10000002"}, {"identity_type", ""},
        {"op_entrust_way", "7"}, {"op_station", ""}, {"branch_no", "1"}, {"functiion_id", "234"}};
    const struct {
        const char* name;
        int command;
        std::vector<std::pair<std::string, std::string>> pairs;
    } requests[] = {
        {"login", 566, LoginPairs("10000001", exsim::kDemoPassword)},
        {"login-wrong-password", 566, LoginPairs("10000001", "1")},
        {"agreement", 658, agreement},
    };
    const int textFunctions[] = {200, 400, 405, 431, 28330}; // fuzz_trading_text's table
    for (const auto& r : requests) {
        // A request the encoder refuses gives no seeds at all.
        const auto pack = EncodeRequest(r.command, 1, r.pairs);
        if (!pack)
            continue;
        const std::string body(reinterpret_cast<const char*>(pack->Data()), pack->Length());
        // Taken from the pack rather than the table, so the seed's command is the one the encoder
        // wrote.
        const auto function = static_cast<uint16_t>(pack->command);
        Seed("fuzz_exchange_requests", std::string("trade-") + r.name, U16(function) + '\x01' + body);
        std::string note;
        const exsim::Packet answer = trade.Answer(function, exsim::kKindTrade, body, &note);
        DecodeSeed(std::string("answer-") + r.name, answer);
        // Bit 0 stays set and the table position goes into the bits above it: function 405 is at
        // position 2 and gives 1 | 2 << 1 = 5. A function outside the table leaves 1, as position
        // 0 does.
        char selector = 1; // object id 18
        for (int i = 0; i < 5; ++i)
            if (textFunctions[i] == function)
                selector = static_cast<char>(1 | i << 1);
        Seed("fuzz_trading_text", std::string("answer-") + r.name, std::string(1, selector) + answer.body);
        Seed("fuzz_trading_text", std::string("request-") + r.name, std::string(1, selector) + body);
    }
}

void FrameSeeds()
{
    using namespace nettest;
    // fuzz_net_receive: options (0: plaintext, enciphered by the target), two
    // bytes of read-split seed, then frames.
    const Bytes one = Plain(0x123, Text("error_no=0\a\ahavelast=1\a\a"));
    const Bytes split = Concat({Plain(0x125, Bytes(300, 7), 2, 1), Plain(0x125, Bytes(40, 9), 2, 2)});
    const Bytes empty = Plain(0x21, Bytes());
    // The length 3 is spelled out because the prefix starts with a zero byte, at which a plain
    // literal would end.
    for (const auto& [name, frames] : {std::pair{"one-frame", one}, {"two-fragments", split}, {"empty-body", empty}})
        Seed("fuzz_net_receive", name, std::string("\0\x12\x34", 3) + std::string(frames.begin(), frames.end()));
}

void LoginConfigSeeds()
{
    // The process id keeps two runs at the same time from sharing the file, which is needed
    // because WriteBase1 writes to a path.
    const fs::path tmp = fs::temp_directory_path() / ("velmora-seed-base1-" + std::to_string(::getpid()));
    logintest::WriteBase1(tmp.string(), 1, "10000001", {logintest::Server(9100, 1), logintest::Server(9101)},
                          {logintest::Server(9200, 7, "trade.example")});
    std::ifstream in(tmp, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(tmp);
    Seed("fuzz_login_config", "two-quote-one-trade", bytes);
}

void BankTokenSeeds()
{
    // fuzz_bank_token: mode byte 1 signs the rest with the target's own key.
    const std::string hash(64, 'a');
    Seed("fuzz_bank_token", "accepted", "\x01<PKGHASH>" + hash + "</PKGHASH><RESULT>0</RESULT>");
    Seed("fuzz_bank_token", "refused", "\x01<PKGHASH>" + hash + "</PKGHASH><RESULT>3</RESULT><MSG>no</MSG>");
    // Mode byte 0 and 29 characters make the length of 30, given explicitly because of the leading
    // zero.
    Seed("fuzz_bank_token", "unsigned", std::string("\0PFJFU1VMVD4wPC9SRVNVTFQ+.c2ln", 30));
}

void HistoryFileSeeds()
{
    // fuzz_history_file: 0xFE masks the target's own well-formed sample (an
    // empty mask keeps it whole), 0xFD also cuts it to the mask's length.
    Seed("fuzz_history_file", "sample-whole", "\xFE");
    // The mask is 96 bytes long, so this sample is cut to 96 bytes.
    Seed("fuzz_history_file", "sample-cut", "\xFD" + std::string(96, '\0'));
}

} // namespace

// Needs exactly one argument, the corpus directory, and otherwise returns 2 without writing
// anything. The seed functions do not depend on each other, only on g_root.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    QuoteSeeds();
    TradeSeeds();
    FrameSeeds();
    LoginConfigSeeds();
    BankTokenSeeds();
    HistoryFileSeeds();
    return 0;
}
