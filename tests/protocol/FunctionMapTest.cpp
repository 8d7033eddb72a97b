/*
 * Holds the mapping between trading functions and command numbers against a full expected table.
 * Each row is looked up from function to its S and D commands and from S back to the function, for
 * object ids 6 and 18. The S commands are collected on the way, and the final sweep uses that set
 * to prove that other commands map to no function.
 */
#include "protocol/TradeFunctionMap.h"

#include <gtest/gtest.h>

#include <set>

TEST(FunctionMaps, BothDirectionsOverTheWholeTable)
{
    // function, S, D
    const int table[][3] = {
        {105, 577, 578}, {200, 566, 566}, {201, 567, 567}, {206, 560, 560}, {234, 658, 658}, {300, 656, 657},
        {301, 574, 574}, {302, 545, 545}, {303, 575, 576}, {304, 546, 546}, {305, 573, 573}, {308, 612, 613},
        {331, 662, 662}, {332, 664, 664}, {334, 666, 666}, {335, 660, 660}, {338, 674, 675}, {400, 643, 644},
        {401, 547, 548}, {402, 549, 550}, {403, 551, 552}, {404, 614, 615}, {405, 562, 562}, {406, 616, 617},
        {411, 553, 554}, {414, 634, 635}, {415, 559, 559}, {427, 636, 637}, {431, 668, 669}, {432, 670, 671},
        {441, 672, 673}, {500, 563, 563}, {501, 564, 565}, {28330, 676, 676},
    };
    std::set<int> requests;
    for (const auto& row : table) {
        for (int object : {6, 18}) {
            int s = 0, d = 0;
            ASSERT_EQ(TradeFunctionToCommand(object, row[0], &s, &d), 1) << row[0];
            EXPECT_EQ(s, row[1]) << row[0];
            EXPECT_EQ(d, row[2]) << row[0];
            int f = 0;
            ASSERT_EQ(CommandToTradeFunction(object, row[1], &f), 1) << row[1];
            EXPECT_EQ(f, row[0]) << row[1];
        }
        // Another object id is refused, and null outputs are allowed in that case.
        EXPECT_EQ(TradeFunctionToCommand(5, row[0], nullptr, nullptr), 0);
        EXPECT_EQ(CommandToTradeFunction(5, row[1], nullptr), 0);
        requests.insert(row[1]);
    }
    // Equal sizes rule out extra rows that the loop above would not notice.
    EXPECT_EQ(TradeFunctionTable().size(), std::size(table));

    int f = 0;
    // Function 300 has two request commands, 656 and 645, but the forward lookup gives only 656,
    // so 645 is added by hand.
    ASSERT_EQ(CommandToTradeFunction(6, 645, &f), 1);
    EXPECT_EQ(f, 300);
    requests.insert(645);
    // Every other command of the range, details included, encodes to nothing.
    for (int command = 500; command <= 800; ++command) {
        // A D command that differs from its S, such as 657 for function 300, is not in the set and
        // must fail.
        if (requests.count(command))
            continue;
        for (int kind : {6, 18})
            EXPECT_EQ(CommandToTradeFunction(kind, command, &f), 0) << command;
    }
    int s = 0, d = 0;
    EXPECT_EQ(TradeFunctionToCommand(18, 999, &s, &d), 0);
    EXPECT_EQ(TradeFunctionToCommand(18, 0, &s, &d), 0);
}
