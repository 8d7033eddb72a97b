#pragma once
// Every trading request is an ordered list of name/value pairs (names may
// repeat and some end with a blank that belongs to the name). TradeRequest
// collects the pairs and hands them over as the controller's send message or
// as a bare record; the builders below give each request of the trading
// views its exact layout, and the trade login and agreement theirs.
//
// Values may hold the trading password: every copy the builder keeps is
// wiped when it is freed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class INTER_PACK_NET_SEND;
class NET_PACK_PARSE;

// Service kind of trading requests.
inline constexpr int kTradeServiceKind = 18;
// The fixed exchange of every trading request.
inline constexpr const char* kTradeExchangeType = "KBQ";

// The three values a trading view keeps from the login data; null or empty
// ones are sent as empty values (the pair is still sent).
struct TradeAccount {
    const char* fundAccount = nullptr;
    const char* password = nullptr;
    const char* stockAccount = nullptr; // the login's account_content
};

// A local calendar date as the requests send it ("%d%02d%02d").
struct TradeDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
std::string FormatRequestDate(const TradeDate& date);

class TradeRequest {
public:
    using Pair = std::pair<std::string, std::string>;

    // Room for every request's pairs up front: a growing list would leave
    // unwiped copies of short values (the password) in the memory it frees.
    explicit TradeRequest(int command) : command_(command) { pairs_.reserve(kPairRoom); }
    ~TradeRequest();
    TradeRequest(const TradeRequest&) = delete;
    TradeRequest& operator=(const TradeRequest&) = delete;

    TradeRequest& Add(std::string_view name, std::string_view value);
    // A null text is sent as an empty value.
    TradeRequest& Add(std::string_view name, const char* value);
    TradeRequest& AddNumber(std::string_view name, int64_t value);

    // The leading pairs most requests share, by position 1 to 7: version,
    // op_branch_no, op_entrust_way, identity_type, op_station, branch_no,
    // function_id (the last three names with their trailing blank).
    TradeRequest& HeaderPair(int position, int function);
    // Pairs 1 to 7 in order.
    TradeRequest& CommonHeader(int function);

    int Command() const { return command_; }
    const std::vector<Pair>& Pairs() const { return pairs_; }

    // The controller's send message (service kind 18, this command).
    std::unique_ptr<INTER_PACK_NET_SEND> BuildSend() const;
    // A bare record of the pairs, for senders that encode it themselves.
    std::unique_ptr<NET_PACK_PARSE> BuildPack(int objectId) const;

private:
    static constexpr size_t kPairRoom = 32;
    int command_;
    std::vector<Pair> pairs_;
};

// ---- the requests of the trading lists (command numbers of the answers)
inline constexpr int kDayOrdersCommand = 668;   // function 431, rows 669
inline constexpr int kDayDealsCommand = 670;    // function 432, rows 671
inline constexpr int kDealHistoryCommand = 672; // function 441, rows 673
inline constexpr int kPositionsCommand = 551;   // function 403, rows 552
inline constexpr int kFundsCommand = 562;       // function 405, rows 562
inline constexpr int kDeliveryCommand = 674;    // function 338, rows 675
// The lists ask for one page of this many rows.
inline constexpr int kListRequestRows = 500;

void BuildDayOrdersRequest(const TradeAccount& account, TradeRequest* out);
void BuildDayDealsRequest(const TradeAccount& account, TradeRequest* out);
void BuildDealHistoryRequest(const TradeAccount& account, const TradeDate& start, const TradeDate& end,
                             TradeRequest* out);
void BuildPositionsRequest(const TradeAccount& account, TradeRequest* out);
void BuildFundsRequest(const TradeAccount& account, TradeRequest* out);
void BuildDeliveryRequest(const TradeAccount& account, const TradeDate& start, const TradeDate& end,
                          TradeRequest* out);

// ---- the login service's two requests, in the server's own layout
inline constexpr int kTradeLoginRequestCommand = 566; // function 200
inline constexpr int kAgreementRequestCommand = 658;  // function 234
void BuildTradeLoginRequest(std::string_view account, std::string_view password, TradeRequest* out);
void BuildAgreementRequest(std::string_view fundAccount, std::string_view password, TradeRequest* out);
