#pragma once
// The trade server's order functions: the commodity list (105), the
// maximum sellable (335) and buyable (331) amounts, the pre-processing of an
// order or a cancel (28330), the signed order (332) and the signed cancel
// (334), and the password change (201).
//
// A signed request is taken only when kf_sign_b64 verifies, with one of the
// registered user certificates, over the signing text made from the values
// this server answered in the account's last pre-processing. Intent orders
// join the transfer service's book and the account's day orders; a deal
// order takes the named intent order and moves positions and funds of both
// sides; a cancel ends an order as 已撤 (6) or 部撤 (5).
//
// Not thread-safe on its own: TradeService calls it under its lock; the
// fault controls take the desk's own lock.
#include "Accounts.h"
#include "IntentBook.h"
#include "TradeLists.h"
#include "TradeText.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace exsim {

inline constexpr int kErrBadSignature = -70;
inline constexpr int kErrNoPrecheck = -71;
inline constexpr int kErrNotEnough = -72;
inline constexpr int kErrIntentNotFound = -73;

// What the pre-processing answer gets wrong on purpose.
enum class PrecheckFault {
    None,
    Price,       // a cent more than asked
    Amount,      // one more
    Code,        // another commodity
    Number,      // another order number
    OtherAction, // the answer of the other action
    Error,       // an error answer
};

struct DeskContext {
    std::vector<Account>& accounts;
    TradeLists& lists;
    IntentBook* intents;
    std::function<time_t()> clock;
};

class OrderDesk {
public:
    OrderDesk();
    ~OrderDesk();
    OrderDesk(const OrderDesk&) = delete;
    OrderDesk& operator=(const OrderDesk&) = delete;

    // The certificates whose keys signatures are checked with; false with
    // *error naming a file that cannot be read.
    bool SetSignerCertificates(const std::vector<std::string>& files, std::string* error);

    // The answer body when function is one of the desk's; nullopt otherwise.
    // body: the request's fields, "func" first.
    std::optional<std::string> Answer(int function, const TextFields& body, DeskContext& ctx, std::string* note);

    void SetPrecheckFault(PrecheckFault fault);
    // Bulk cancels carry no signature; they are refused unless this is set.
    void AcceptUnsignedCancels(bool accept);
    int VerifiedSignatures() const;
    int RefusedSignatures() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace exsim
