#pragma once
// What order entry and the cancel view sign. The user confirms an order or
// a cancel; the server's pre-processing answer then gives the record to
// sign. The record is signed only when it says what the user confirmed, and
// never when a value could change the structure of the signed XML.
#include "login/BankSignClient.h"
#include "protocol/TradeRequest.h"

#include <cstdint>
#include <string>

class INTER_PACK;
class NET_PACK_PARSE;

namespace trade {

inline constexpr int kPrecheckCommand = 676;   // function 28330
inline constexpr int kPrecheckFunction = 28330;
inline constexpr int64_t kActionOrder = 0;
inline constexpr int64_t kActionCancel = 1;

// One row of the pre-processing answer. Money in thousandths.
struct SignOrderRecord {
    int64_t entrust_action = -1;
    std::string stock_account;
    std::string stock_code;
    int64_t entrust_bs = 1;
    int64_t entrust_price = 0;
    int64_t entrust_amount = 0;
    int64_t entrust_balance = 0;
    std::string entrust_prop;
    int64_t entrust_date = 0;
    int64_t entrust_time = 0;
    std::string entrust_no;

    void Reset() { *this = SignOrderRecord{}; }
    // Every field from the row; a missing key gives 0 or empty (for the
    // action too: a row without it counts as an order's).
    void Read(const NET_PACK_PARSE& row);
    bool IsValid() const { return entrust_action == kActionCancel; }
};

// The values the user said "Yes" to, kept from that moment on.
struct ConfirmedOrder {
    int mode = 0;             // order entry's mode; unused for a cancel
    int64_t action = kActionOrder;
    std::string code;         // GBK
    std::string name;         // GBK
    int64_t entrustBs = 1;
    int64_t price = 0;        // thousandths
    int64_t amount = 0;
    std::string orderNo;      // the deal's intent order, or the order cancelled
};

// Cents of a thousandths amount, rounded half away from zero.
int64_t CentsOf(int64_t thousandths);
// A thousandths amount as "%.2f" of the currency value, rounded as CentsOf.
std::string MoneyText(int64_t thousandths);

enum class SignCheck {
    Ok,
    Differs, // the pre-processing answer is not what was confirmed
    Unsafe,  // a value holds '<', '>' or '&'
};

// Code, direction, price to the cent and amount (and, for a cancel, the
// order number) of the record against the confirmed values.
bool MatchesConfirmed(const SignOrderRecord& record, const ConfirmedOrder& confirmed);
// The eleven signed values of the record.
OrderSignFields SignFieldsOf(const SignOrderRecord& record, const char* fundAccount);
bool HasUnsafeSignText(const OrderSignFields& fields);
SignCheck CheckForSigning(const SignOrderRecord& record, const ConfirmedOrder& confirmed, const char* fundAccount,
                          OrderSignFields* fields);
// What the user is told when the check fails (UTF-8).
std::string SignCheckText(SignCheck check);

// The pre-processing answer of `action`: true when message is a 676 answer
// with error_no. With error_no 0 the last row of that action becomes *kept
// and *found is set; without such a row *kept is left reset to the action
// (it then matches nothing that was confirmed).
bool ReadPrecheckAnswer(const INTER_PACK* message, int64_t action, SignOrderRecord* kept, int64_t* errorNo,
                        std::string* errorInfo, bool* found);
// An answer delivered to every receiver (no requester) that holds no row of
// the view's action belongs to another view's pre-processing.
bool IsOthersPrecheck(const INTER_PACK& message, int64_t errorNo, bool found);

// The leading eight pairs of the order requests (the exchange fifth).
void AddOrderHeader(TradeRequest& request, int function);
// The pre-processing request of a confirmed order (action 0) or cancel
// (action 1, which names the order cancelled).
void BuildPrecheckRequest(const TradeAccount& account, const ConfirmedOrder& confirmed, int64_t action,
                          TradeRequest* out);

// "错误代码:[%d],错误描述:[%s]" (UTF-8; the description converted from GBK).
std::string PrecheckErrorText(int64_t errorNo, const std::string& errorInfoGbk);

} // namespace trade
