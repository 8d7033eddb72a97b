/*
 * Reads the program's flags into ProgramOptions, then tests whether the chosen market can be
 * served at the chosen fragment size. ParseCommandLine walks the arguments once, and a flag that
 * takes a value consumes the argument after it. The first error ends the walk with a message in
 * *error, while *out keeps what was set up to then. CheckServable runs last because it needs the
 * final commodity count and fragment size, and it builds a whole market to measure the answers.
 */
#include "CommandLine.h"

#include "Market.h"
#include "QuoteAnswers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

namespace exsim {
namespace {

// The whole text must be the number: "12x", " 12" and "+12" all fail, and so does a value too
// large for long long. *out is written only on success.
bool ToInt(const std::string& text, long long lo, long long hi, long long* out)
{
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

// The defaults and limits quoted here are plain text, so a change to the options or to the ranges
// in ParseCommandLine has to be repeated here.
const char* CommandLineHelp()
{
    return "usage: exchange-sim [flags]\n"
           "  --quote-port N        quote server port on 127.0.0.1 (0: any free port; default 0)\n"
           "  --trade-port N        trade server port on 127.0.0.1 (0: any free port; default 0)\n"
           "  --seed N              seed of the market (default 1)\n"
           "  --commodities N       commodities in the market, 1..10000 (default 50)\n"
           "  --moves-per-second X  quote moves per second over the market (default 3 per commodity; 0 freezes)\n"
           "  --always-open         quotes move outside the sessions too (never as deals of the day)\n"
           "  --account A:P[:R[:NAME]]  a trading account with password, client_rights and name (repeatable)\n"
           "  --accounts FILE       accounts, one A:P[:R[:NAME]] a line\n"
           "  --settings FILE       client.ini whose frame_key and time_zone to use (default: client.ini beside\n"
           "                        this program, not the client's: pass the client's client.ini)\n"
           "  --delay-ms N          every answer leaves N ms late\n"
           "  --split-writes N      write at most N bytes at a time\n"
           "  --fragment-size N     bodies above N bytes go as fragment sets (default 65509)\n"
           "  --refuse-hello MODE   zero | error | bourse | silent\n"
           "  --refuse-login        refuse every trade login\n"
           "  --quiet               no log lines\n"
           "  --bank-certs DIR      also serve the bank authentication service over HTTPS with the\n"
           "                        certificate set in DIR (scripts/make-demo-certs.sh makes one)\n"
           "  --bank-port N         its port on 127.0.0.1 (0: any free port; default 0)\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, ProgramOptions* out, std::string* error)
{
    // Set by the first --account or --accounts, which replaces the accounts already in *out; later
    // ones add to the list, so both flags can be mixed and repeated.
    bool accountsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Moves the loop's own index forward, so the value is not read again as a flag. The next
        // argument is taken whatever it looks like, even when it starts with "--".
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) {
                *error = flag + " needs a value";
                return false;
            }
            *v = args[++i];
            return true;
        };
        // Both ways to fail leave their message in *error, so callers only have to return false.
        auto number = [&](long long lo, long long hi, long long* v) {
            std::string text;
            if (!value(&text))
                return false;
            if (!ToInt(text, lo, hi, v)) {
                *error = flag + ": expected a number from " + std::to_string(lo) + " to " + std::to_string(hi);
                return false;
            }
            return true;
        };
        long long n = 0;
        std::string text;
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad flag later in the line still makes the call
            // fail, and the size check still runs.
            out->help = true;
        } else if (flag == "--quiet") {
            out->quiet = true;
        } else if (flag == "--always-open") {
            out->sim.alwaysOpen = true;
        } else if (flag == "--refuse-login") {
            out->refuseLogin = true;
        } else if (flag == "--quote-port") {
            if (!number(0, 65535, &n))
                return false;
            out->sim.quotePort = static_cast<uint16_t>(n);
        } else if (flag == "--trade-port") {
            if (!number(0, 65535, &n))
                return false;
            out->sim.tradePort = static_cast<uint16_t>(n);
        } else if (flag == "--seed") {
            // The limit is that of the signed type ToInt works in, so the upper half of the
            // unsigned seed range cannot be given.
            if (!number(0, INT64_MAX, &n))
                return false;
            out->sim.market.seed = static_cast<uint64_t>(n);
        } else if (flag == "--commodities") {
            if (!number(1, 10000, &n))
                return false;
            out->sim.market.commodities = static_cast<int>(n);
        } else if (flag == "--moves-per-second") {
            if (!value(&text))
                return false;
            double v = -1;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // from_chars also accepts "inf" and "nan". A NaN would slip through both comparisons,
            // which is why isfinite is needed.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v < 0 || v > 1e6) {
                *error = flag + ": expected a number from 0 to 1000000";
                return false;
            }
            out->sim.quoteMovesPerSecond = v;
        } else if (flag == "--account") {
            if (!value(&text))
                return false;
            auto a = ParseAccountEntry(text);
            if (!a) {
                *error = "--account: expected account:password[:rights[:name]]";
                return false;
            }
            if (!accountsGiven)
                out->sim.accounts.clear();
            accountsGiven = true;
            out->sim.accounts.push_back(std::move(*a));
        } else if (flag == "--accounts") {
            if (!value(&text))
                return false;
            // LoadAccountFile has already written the message when it fails.
            auto list = LoadAccountFile(text, error);
            if (!list)
                return false;
            // A file of only comments and blank lines loads without error, but would leave the
            // exchange with no account at all.
            if (list->empty()) {
                *error = "--accounts: " + text + " holds no accounts";
                return false;
            }
            // Done only after the file has loaded and proved not empty, so a failed load leaves
            // the earlier accounts in place.
            if (!accountsGiven)
                out->sim.accounts.clear();
            accountsGiven = true;
            out->sim.accounts.insert(out->sim.accounts.end(), list->begin(), list->end());
        } else if (flag == "--bank-certs") {
            // The value goes straight into the option, with no check here that the directory
            // exists.
            if (!value(&out->bankCertDir))
                return false;
        } else if (flag == "--bank-port") {
            if (!number(0, 65535, &n))
                return false;
            out->bankPort = static_cast<int>(n);
        } else if (flag == "--settings") {
            if (!value(&out->settingsFile))
                return false;
        } else if (flag == "--delay-ms") {
            if (!number(0, 600000, &n))
                return false;
            out->answerDelayMs = static_cast<int>(n);
        } else if (flag == "--split-writes") {
            if (!number(0, 1 << 20, &n))
                return false;
            out->splitWrites = static_cast<int>(n);
        } else if (flag == "--fragment-size") {
            // Zero is refused here, so a size given on the command line always goes through the
            // fragment check in CheckServable.
            if (!number(1, 65509, &n))
                return false;
            out->fragmentSize = static_cast<int>(n);
        } else if (flag == "--refuse-hello") {
            if (!value(&text))
                return false;
            out->refuseHello = true;
            if (text == "zero")
                out->helloMode = HelloMode::RefuseZero;
            else if (text == "error")
                out->helloMode = HelloMode::RefuseError;
            else if (text == "bourse")
                out->helloMode = HelloMode::WrongBourse;
            else if (text == "silent")
                out->helloMode = HelloMode::Silent;
            else {
                *error = "--refuse-hello: expected zero, error, bourse or silent";
                return false;
            }
        } else {
            *error = "unknown flag " + flag;
            return false;
        }
    }
    // True only when neither account flag was given.
    out->demoAccounts = !accountsGiven;
    return CheckServable(*out, error);
}

// Encodes the commodity, base price and quote lists of the full market and returns the size in
// bytes of the longest. The time and cost grow with the commodity count, as each item is built and
// encoded for real.
size_t LargestMarketAnswer(const MarketOptions& options)
{
    const Market market(options, time(nullptr));
    std::vector<CommodityItem> commodities;
    std::vector<BasePriceItem> bases;
    std::vector<QuoteItem> quotes;
    for (int i = 0; i < market.Count(); ++i) {
        commodities.push_back(market.Commodity(i));
        bases.push_back(market.BasePrices(i));
        quotes.push_back(market.Quote(i));
    }
    return std::max({EncodeCommodities(0, market.Code(), commodities).size(),
                     EncodeBasePrices(0, market.Code(), bases).size(), EncodeQuotes(0, market.Code(), quotes).size()});
}

bool CheckServable(const ProgramOptions& options, std::string* error)
{
    // Leaves before the costly market is built; a size of zero or less also could not be used as a
    // divisor below.
    if (options.fragmentSize <= 0)
        return true;
    // An answer goes in at most 255 fragments: the whole market's lists must fit.
    const size_t largest = LargestMarketAnswer(options.sim.market);
    const size_t size = static_cast<size_t>(options.fragmentSize);
    // Division rounded up: 1000 bytes at 300 a fragment give 1299 / 300 = 4.
    const size_t fragments = (largest + size - 1) / size;
    // The size suggested in the message is rounded up in the same way: 65000 bytes give 65254 /
    // 255 = 255, and 255 fragments of 255 bytes hold 65025.
    if (fragments <= 255)
        return true;
    *error = "--fragment-size " + std::to_string(size) + ": the largest answer of a market of " +
             std::to_string(options.sim.market.commodities) + " commodities (" + std::to_string(largest) +
             " bytes) would need " + std::to_string(fragments) + " fragments, more than 255; use at least " +
             std::to_string((largest + 254) / 255);
    return false;
}

} // namespace exsim
