#pragma once
// The trade server's functions: the trade login (200), the user agreement
// (234) and the account lists (TradeLists); every other trading function
// answers an error record for now.
#include "Accounts.h"
#include "IntentBook.h"
#include "OrderDesk.h"
#include "SimPacket.h"
#include "TradeLists.h"
#include "TradeText.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace exsim {

// Whether a server function number is one the client maps for an answer object id.
using FunctionKnown = std::function<bool(int objectId, int function)>;

inline constexpr const char* kNotSupportedText = "not supported yet";

class TradeService {
public:
    // exchangeType and exchangeNameGbk are the market's code and name, told at login.
    TradeService(std::vector<Account> accounts, std::function<time_t()> clock, FunctionKnown known,
                 std::string exchangeType, std::string exchangeNameGbk);

    // The answer to one text request (service kind 6 or 18) whose command is
    // the function number. *note gets a summary for the log (never a password).
    Packet Answer(uint16_t function, uint8_t kind, std::string_view body, std::string* note);

    // Every later login is refused with this error (errorNo 0 lifts it).
    void RefuseLogins(int errorNo, const std::string& infoGbk);
    // Back to the accounts as given: rights granted by agreements and the
    // remembered last logins are forgotten.
    void ResetAccounts();
    // Function 300 pages through these intent orders (none: not supported).
    void SetIntentBook(IntentBook* book) { intents_ = book; }
    // Orders, cancels, maxima, the commodity list and the password change.
    OrderDesk& Orders() { return orders_; }

    // The accounts' lists: drawn from these commodities and this seed (the
    // market's; until told, the default market's).
    void SetMarket(std::vector<SimCommodity> commodities, uint64_t seed);
    // Every later answer of a list function is this fault (kind None lifts it).
    void SetListFault(int function, ListFault fault);
    // An account's state as the lists show it.
    AccountState ListState(const std::string& account);

private:
    std::string Login(const TextFields& f, std::string* note);
    std::string Agreement(const TextFields& f, std::string* note);
    // The order desk's answer, else the lists'; false when neither has the function.
    bool AccountAnswer(int function, const TextFields& f, std::string* body, std::string* note);
    Account* Lookup(const std::string& account);

    std::function<time_t()> clock_;
    FunctionKnown known_;
    std::mutex mutex_;
    const std::vector<Account> initial_;
    std::vector<Account> accounts_;
    std::map<std::string, time_t> lastLogin_;
    int refuseErrorNo_ = 0;
    std::string refuseInfo_;
    time_t started_;
    std::string exchangeType_;
    std::string exchangeNameGbk_;
    TradeLists lists_; // guarded by mutex_
    IntentBook* intents_ = nullptr;
    OrderDesk orders_;
};

} // namespace exsim
