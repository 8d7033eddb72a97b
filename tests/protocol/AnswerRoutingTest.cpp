// Answers on the trade link go to the requester that waits for them.
#include "protocol/AnswerRouting.h"

#include <gtest/gtest.h>

namespace {

TEST(AnswerRoutingTest, EachFunctionAnswersItsRequestersInOrder)
{
    AnswerRouting routing;
    const int dayOrders = AnswerRouting::NewRequesterId();
    const int cancelList = AnswerRouting::NewRequesterId();
    const int funds = AnswerRouting::NewRequesterId();
    // Zero must stay free as an id because further down it stands for a sender of nobody in
    // particular.
    ASSERT_NE(dayOrders, cancelList);
    ASSERT_NE(dayOrders, 0);

    // Function 403 is sent between the 431 requests to show that each function keeps its own
    // queue, so the count of 431 is three, not four.
    routing.RequestSent(431, dayOrders);
    routing.RequestSent(403, funds);
    routing.RequestSent(431, cancelList);
    routing.RequestSent(431, dayOrders);
    EXPECT_EQ(routing.Waiting(431), 3u);

    EXPECT_EQ(routing.TakeRequester(431), dayOrders);
    EXPECT_EQ(routing.TakeRequester(431), cancelList);
    EXPECT_EQ(routing.TakeRequester(403), funds);
    // The same requester asked twice and is handed out twice; entries are not merged.
    EXPECT_EQ(routing.TakeRequester(431), dayOrders);
    EXPECT_EQ(routing.TakeRequester(431), std::nullopt) << "an unrequested answer is dropped";
    EXPECT_EQ(routing.TakeRequester(432), std::nullopt);

    routing.RequestSent(200, 0);
    // A stored 0 is a real entry and differs from nullopt, which means that nothing was waiting.
    EXPECT_EQ(routing.TakeRequester(200), 0) << "a sender of nobody in particular: every receiver";

    EXPECT_FALSE(AnswerRouting::Routes(200));
    EXPECT_FALSE(AnswerRouting::Routes(234));
    EXPECT_TRUE(AnswerRouting::Routes(431));

    routing.RequestSent(432, funds);
    routing.Clear();
    EXPECT_EQ(routing.TakeRequester(432), std::nullopt) << "a closed link forgets its requests";
}

} // namespace
