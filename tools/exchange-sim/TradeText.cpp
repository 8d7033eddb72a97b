#include "TradeText.h"

namespace exsim {

// The client's own splitting rules, no more lenient: a field ends where the
// next BEL pair begins; one that begins with a pair, or has none behind it,
// runs to the end of the body; any field without "=" (an empty one too)
// makes the body malformed.
bool ParseTradeText(std::string_view body, TextFields* fields)
{
    fields->clear();
    size_t pos = 0;
    while (pos < body.size()) {
        size_t end = body.size();
        if (body.substr(pos, 2) != "\a\a") {
            const size_t pair = body.find("\a\a", pos + 1);
            if (pair != std::string_view::npos)
                end = pair;
        }
        const std::string_view field = body.substr(pos, end - pos);
        pos = end + 2;
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos) {
            fields->clear();
            return false;
        }
        fields->emplace_back(std::string(field.substr(0, eq)), std::string(field.substr(eq + 1)));
    }
    return true;
}

const std::string* FindField(const TextFields& fields, std::string_view key)
{
    for (const auto& f : fields)
        if (f.first == key)
            return &f.second;
    return nullptr;
}

void TradeAnswerWriter::Field(std::string_view key, std::string_view value)
{
    out_.append(key);
    out_.push_back('=');
    // Values never contain the separator: the client would split there.
    for (char c : value)
        out_.push_back(c == '\a' ? ' ' : c);
    out_.append("\a\a");
}

void TradeAnswerWriter::EndRow() { Field("havelast", "1"); }

TradeAnswerWriter& TradeSuccessWriter::Row()
{
    if (rows_++ == 0) {
        w_.Field("error_no", "0");
        w_.Field("error_info", "");
    }
    open_ = true;
    return w_;
}

void TradeSuccessWriter::EndRow()
{
    w_.EndRow();
    open_ = false;
}

std::string TradeSuccessWriter::Take()
{
    if (rows_ == 0)
        Row();
    if (open_)
        EndRow();
    return w_.Take();
}

std::string TradeErrorAnswer(int errorNo, std::string_view errorInfoGbk)
{
    TradeAnswerWriter w;
    w.Field("error_no", std::to_string(errorNo));
    w.Field("error_info", errorInfoGbk);
    w.EndRow();
    return w.Take();
}

} // namespace exsim
