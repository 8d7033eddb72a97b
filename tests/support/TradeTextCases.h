#pragma once
// Answer and request bodies at the edges of the trading text's splitting
// rules, shared by the client's decoder tests and the test exchange's parser
// tests: the exchange must read a body exactly as the client does.
#include <string>
#include <utility>
#include <vector>

namespace tradetext {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Case {
    const char* what;
    std::string body;
    bool accepted;
    std::vector<Pairs> rows; // rows end at a "havelast" field; fields in body order
};

inline std::vector<Case> SplittingCases()
{
    using namespace std::string_literals;
    return {
        {"a last field without separator runs to the end", "error_no=0\a\ax=1"s, true, {{{"error_no", "0"}, {"x", "1"}}}},
        {"a lone BEL at the end belongs to the value", "error_no=0\a\ax=1\a"s, true,
         {{{"error_no", "0"}, {"x", "1\a"}}}},
        {"three BELs at the end leave a field without \"=\"", "error_no=0\a\ax=1\a\a\a"s, false, {}},
        {"four BELs: the rest is one field whose key begins with a BEL pair",
         "error_no=0\a\a\a\ax=1\a\ahavelast=1\a\a"s, true, {{{"error_no", "0"}, {"\a\ax", "1\a\ahavelast=1\a\a"}}}},
        {"four BELs at the end: an empty field is not skipped", "error_no=0\a\ax=1\a\a\a\a"s, false, {}},
        {"a body of separators only", "\a\a\a\a"s, false, {}},
        {"a field without \"=\" rejects the whole answer", "error_no=0\a\anote\a\ax=1\a\a"s, false, {}},
        {"single BELs inside a value", "error_no=0\a\ax=1\a2\a\a"s, true, {{{"error_no", "0"}, {"x", "1\a2"}}}},
        {"only the first \"=\" splits", "error_no=0\a\amemo=a=b\a\a"s, true, {{{"error_no", "0"}, {"memo", "a=b"}}}},
        {"empty key and value", "error_no=0\a\a=\a\a"s, true, {{{"error_no", "0"}, {"", ""}}}},
        {"havelast ends a row and, last, opens none", "error_no=0\a\ahavelast=1\a\ax=2\a\ahavelast=0\a\a"s, true,
         {{{"error_no", "0"}, {"havelast", "1"}}, {{"x", "2"}, {"havelast", "0"}}}},
        {"havelast matches byte for byte", "error_no=0\a\aHaveLast=1\a\ax=1\a\a"s, true,
         {{{"error_no", "0"}, {"HaveLast", "1"}, {"x", "1"}}}},
        {"a repeated key is kept twice", "error_no=0\a\ax=1\a\ax=2\a\a"s, true,
         {{{"error_no", "0"}, {"x", "1"}, {"x", "2"}}}},
    };
}

} // namespace tradetext
