/*
 * Stands between a model and its test: the model's calls are recorded and given preset replies,
 * and the test's answers go in through FeedModel. The flags for posting, signing and the box
 * answer choose which path the model takes, so they must be set before the call that needs them.
 */
#pragma once
// A window stand-in for the order-entry and cancel models: keeps what they
// post, answers boxes, signs with a fake signature and records the time limit.
#include "OrderEntryTestSupport.h"
#include "common/NetPack.h"
#include "trade/ConsignModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace oetest {

// Hands `model` an answer list for its own requester unless `requester` is given.
template <class Model>
void FeedModel(Model& model, const std::vector<Record>& records, int requester = -1)
{
    // Only a negative requester is replaced, so 0 is passed on as it is.
    auto list = MakeList(records, requester < 0 ? model.RequesterId() : requester);
    // A failed assertion leaves this function only: the list is not handled, but the calling test
    // runs on.
    ASSERT_TRUE(model.Accepts(list.get()));
    model.Handle(*list);
}

// `row` with the values of `changes` put in place of its own.
inline Pairs WithChanges(Pairs row, const Pairs& changes)
{
    // A name that the row lacks is ignored, not added.
    for (const auto& [name, value] : changes)
        for (auto& pair : row)
            if (pair.first == name)
                pair.second = value;
    return row;
}

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned type;
};

class FakeHost : public trade::ConsignHost {
public:
    FakeHost()
    {
        login.AddField("fund_account", "F1");
        login.AddField("password", "pw1");
        login.AddField("account_content", "A1");
        login.AddField("login_date", "20261226");
        login.AddField("login_time", "093000");
    }
    TradeAccount Account() const override { return {"F1", "pw1", "A1"}; }
    const NET_PACK_PARSE& LoginData() const override { return login; }
    bool Post(const INTER_PACK& message) override
    {
        if (!canPost)
            return false;
        // A copy is kept, since the reference need not outlive the call.
        posted.messages.emplace_back(message.Clone());
        return true;
    }
    int Box(const std::string& text, const char* caption, unsigned type) override
    {
        // Recorded before the hook runs, so the hook can see its own box; the answer is read
        // afterwards, so the hook can still change it.
        boxes.push_back({text, caption, type});
        if (onBox)
            onBox();
        return answer;
    }
    bool Sign(const OrderSignFields& fields, std::string* signature) override
    {
        // Noted before the refusal, so a refused signature is counted as well.
        signedFields.push_back(fields);
        if (!signs)
            return false;
        *signature = "SIG";
        return true;
    }
    void StartTimeLimit(unsigned ms) override { timeLimit = ms; }
    void StopTimeLimit() override { timeLimit = 0; }
    bool Visible() const override { return true; }
    void Focus(int id) override { focus = id; }
    void Changed() override { ++changes; }

    std::vector<const INTER_PACK*> Requests(int command) const { return posted.Requests(command); }
    const INTER_PACK* Last(int command) const
    {
        auto all = Requests(command);
        // Null when no such request was posted, so tests assert the pointer before relying on it.
        return all.empty() ? nullptr : all.back();
    }
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }

    NET_PACK_PARSE login;
    Posted posted;
    std::vector<ShownBox> boxes;
    std::vector<OrderSignFields> signedFields;
    std::function<void()> onBox;
    int answer = 6; // Yes
    bool canPost = true;
    bool signs = true;
    unsigned timeLimit = 0;
    int focus = 0;
    int changes = 0;
};

} // namespace oetest
