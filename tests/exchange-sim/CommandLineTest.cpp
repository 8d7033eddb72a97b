// Flags the exchange cannot serve are refused at start, with a reason.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace exsim;

// Runs ParseCommandLine on argument lists and checks both the verdict and a fragment of the error
// text. It then probes the exact limit at which a fragment size becomes large enough for the
// largest market answer.
TEST(CommandLine, RefusesWhatItCannotServe)
{
    const std::string empty = ::testing::TempDir() + "sim-no-accounts.txt";
    std::ofstream(empty) << "# nobody here\n\n";
    // The fragment limit depends on two flags together, so the verdict must be the same whichever
    // comes first.
    const struct {
        std::vector<std::string> args;
        const char* error; // empty: accepted
    } cases[] = {
        {{"--moves-per-second", "nan"}, "--moves-per-second: expected a number from 0 to 1000000"},
        {{"--moves-per-second", "inf"}, "--moves-per-second: expected a number from 0 to 1000000"},
        {{"--moves-per-second", "0.5"}, ""},
        {{"--accounts", empty}, "holds no accounts"},
        {{"--commodities", "10000", "--fragment-size", "100"}, "more than 255; use at least"},
        {{"--fragment-size", "100", "--commodities", "10000"}, "more than 255; use at least"}, // any order
        {{"--commodities", "10000", "--fragment-size", "6000"}, ""},
        {{"--commodities", "50", "--fragment-size", "100"}, ""},
    };
    for (const auto& c : cases) {
        ProgramOptions options;
        std::string error;
        const bool ok = ParseCommandLine(c.args, &options, &error);
        EXPECT_EQ(ok, *c.error == '\0') << c.args[0] << " " << c.args[1] << ": " << error;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }

    // The refusal's smallest size is enough, one byte less is not.
    MarketOptions market;
    market.commodities = 10000;
    const size_t largest = LargestMarketAnswer(market);
    // Rounds the division up so that 255 fragments of this size hold the answer. For 1000 bytes it
    // gives 1254 / 255 = 4: 4 x 255 = 1020 is enough, 3 x 255 = 765 is not.
    const size_t least = (largest + 254) / 255;
    for (const auto& [size, ok] : {std::pair{least, true}, {least - 1, false}}) {
        ProgramOptions options;
        std::string error;
        EXPECT_EQ(ParseCommandLine({"--commodities", "10000", "--fragment-size", std::to_string(size)}, &options,
                                   &error),
                  ok)
            << size << ": " << error;
    }
}
