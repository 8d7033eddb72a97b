#pragma once
// The trade login: the request the login dialog sends once the trade
// server accepted the handshake, and what its answer makes: the login pack
// (the answer's fields plus the typed password and account, the source of
// every later trading request) and the account record.
#include "common/AccountInfo.h"
#include "common/NetPack.h"

#include <memory>
#include <string>

// Internal command of the trade login request and answer (server function 200).
inline constexpr int kTradeLoginCommand = 566;

// Shown when an answer carries no "error_no": nothing says the login passed.
extern const char kTradeLoginAnswerIncomplete[];

struct TradeLoginResult {
    bool accepted = false;
    // For the status line when refused; empty when the server said nothing.
    std::string message;
};

class TradeLogin {
public:
    // Object id 1, service kind 18, command 566, the fields in the server's order.
    static std::unique_ptr<NET_PACK_PARSE> BuildRequest(const std::string& account, const std::string& password);

    // Takes the answer record (command 566): *loginPack becomes its fields
    // followed by "password" and "account_content" as typed; *account is
    // filled when "error_no" is 0. An answer without "error_no" is refused.
    static TradeLoginResult TakeAnswer(const NET_PACK_PARSE& answer, const std::string& account,
                                       const std::string& password, NET_PACK_PARSE* loginPack, AccountInfo* info);

    // The account record from the answer record; missing texts are empty,
    // missing numbers 0.
    static void ParseLoginAnswer(const NET_PACK_PARSE& answer, AccountInfo* info);

    // 1 when "client_rights" has the bit of value 4 (the agreement right).
    static int HasAgreementRight(const NET_PACK_PARSE& loginPack);
    // The pack's "fund_account"; 0 when it has none.
    static int GetFundAccount(const NET_PACK_PARSE& loginPack, std::string* fundAccount);
};
