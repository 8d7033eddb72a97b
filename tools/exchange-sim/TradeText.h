#pragma once
// The trading text bodies: key=value fields, each followed by two BEL bytes.
// Requests are read into ordered pairs (keys matched byte for byte, trailing
// blanks included; the first of duplicate keys wins); answers are written as
// rows that each end with the key "havelast".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exsim {

using TextFields = std::vector<std::pair<std::string, std::string>>;

// Error numbers of the trade server.
inline constexpr int kErrUnknownAccount = -51;
inline constexpr int kErrWrongPassword = -52;
inline constexpr int kErrLoginRefused = -60;
inline constexpr int kErrNotSupported = -1;
inline constexpr int kErrUnknownFunction = -2;
inline constexpr int kErrBadRequest = -3;
inline constexpr int kErrOrderNotFound = -61;

// False when a field has no "=" (a malformed body); pairs in body order.
bool ParseTradeText(std::string_view body, TextFields* fields);
// The value of the first field named key, or nullptr.
const std::string* FindField(const TextFields& fields, std::string_view key);

class TradeAnswerWriter {
public:
    void Field(std::string_view key, std::string_view value);
    // Ends the current row with the havelast field.
    void EndRow();
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// The answer of a request that succeeded: its first row opens with error_no
// 0 and an empty error_info; an answer without rows is that row alone.
class TradeSuccessWriter {
public:
    // Begins a row; its fields follow, then EndRow (Take ends an open one).
    TradeAnswerWriter& Row();
    void EndRow();
    std::string Take();

private:
    TradeAnswerWriter w_;
    int rows_ = 0;
    bool open_ = false;
};

// One-row answer carrying only error_no and error_info.
std::string TradeErrorAnswer(int errorNo, std::string_view errorInfoGbk);

} // namespace exsim
