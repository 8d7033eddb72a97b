/*
 * Keeps intent orders in memory and renders pages of them as answer text. The constructor fills
 * the book through Add, which numbers the orders; Take shrinks or removes them, and Side copies
 * out one side of a commodity. IntentPageAnswer works on such a copy, so the page, its total and
 * its flags agree even if orders change meanwhile. One mutex guards the map and the number
 * counter, and the methods lock it themselves.
 */
#include "IntentBook.h"

#include "Market.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

namespace exsim {

namespace {

constexpr int kDefaultPageSize = 12;
constexpr int kMaxPageSize = 100;

std::string Price(double p) { return platform::FormatFixed(p, 2); }

// Empty parts are dropped: "Y00000001||Y00000002|" gives two numbers, and an empty text gives
// none.
std::vector<std::string> SplitNos(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t bar = text.find('|', start);
        const std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!part.empty())
            out.push_back(part);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

} // namespace

IntentBook::IntentBook(const Market& market, time_t now, uint64_t seed)
{
    // The same seed, market and now give the same book, because the random values come from this
    // one generator in a fixed order; an added or moved draw changes the orders after it.
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 300);
    for (int i = 0; i < market.Count(); ++i) {
        const BasePriceItem base = market.BasePrices(i);
        const double close = base.lastClose > 0 ? base.lastClose : 10.0;
        for (int side : {kIntentBuy, kIntentSell}) {
            const int n = 3 + static_cast<int>(rng() % 38);
            for (int k = 0; k < n; ++k) {
                const double step = static_cast<double>(rng() % 50) / 1000.0; // up to 5 %
                // Buyers bid at or below the previous close and sellers ask at or above it: a
                // close of 20.00 and a step of 0.030 give 19.40 against 20.60.
                const double price = side == kIntentBuy ? close * (1 - step) : close * (1 + step);
                const int64_t num = static_cast<int64_t>(1 + rng() % 50) * 100;
                char account[16];
                std::snprintf(account, sizeof account, "%d%07d", side == kIntentBuy ? 3 : 4,
                              static_cast<int>(rng() % 10000000));
                const int64_t time = static_cast<int64_t>(now) - static_cast<int64_t>(rng() % 3600);
                Add(side, market.Commodity(i).code, account, std::round(price * 100) / 100, num, time);
            }
        }
    }
}

std::string IntentBook::Add(int side, const std::string& commCode, const std::string& account, double price,
                            int64_t num, int64_t time)
{
    std::lock_guard lock(mutex_);
    char no[24];
    // The zero padding makes the map's text order the numeric order for up to eight digits, which
    // Side relies on for orders of equal time.
    std::snprintf(no, sizeof no, "Y%08llu", static_cast<unsigned long long>(next_++));
    IntentEntry e;
    e.entrustNo = no;
    e.commCode = commCode;
    e.account = account;
    e.side = side;
    e.price = price;
    e.num = num;
    e.time = time;
    orders_[e.entrustNo] = e;
    return e.entrustNo;
}

bool IntentBook::Take(const std::string& entrustNo, int64_t num)
{
    std::lock_guard lock(mutex_);
    const auto it = orders_.find(entrustNo);
    if (it == orders_.end())
        return false;
    // A negative num counts as 0 and takes nothing; taking more than is left removes the order and
    // still returns true.
    it->second.num -= std::max<int64_t>(num, 0);
    if (it->second.num <= 0)
        orders_.erase(it);
    return true;
}

std::optional<IntentEntry> IntentBook::Find(const std::string& entrustNo) const
{
    std::lock_guard lock(mutex_);
    const auto it = orders_.find(entrustNo);
    if (it == orders_.end())
        return std::nullopt;
    return it->second;
}

std::vector<IntentEntry> IntentBook::Side(const std::string& commCode, int side) const
{
    std::vector<IntentEntry> out;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [no, e] : orders_)
            if (e.side == side && e.commCode == commCode)
                out.push_back(e);
    }
    // Sorts the copy after the lock is released. The sort must be stable, since the entrust-number
    // order of equal times comes from walking the map.
    std::stable_sort(out.begin(), out.end(), [](const IntentEntry& a, const IntentEntry& b) { return a.time > b.time; });
    return out;
}

std::string IntentPageAnswer(const IntentBook& book, const std::string& marketCode, const TextFields& request,
                             std::string* note)
{
    const std::string* mark = FindField(request, "mark_code");
    const std::string* code = FindField(request, "comm_code");
    const std::string* bs = FindField(request, "entrust_bs");
    const std::string* pageText = FindField(request, "page_num");
    const std::string* nosText = FindField(request, "entrust_nos");
    const std::string* sizeText = FindField(request, "request_num");
    const int side = bs ? platform::ParseInt(*bs) : 0;
    if (code == nullptr || (side != kIntentBuy && side != kIntentSell)) {
        *note = "intent page: bad request";
        return TradeErrorAnswer(kErrBadRequest, platform::Utf8ToGbk("请求格式错误"));
    }
    int size = sizeText ? platform::ParseInt(*sizeText) : kDefaultPageSize;
    // A zero or negative size falls back to the default, so the division below never sees zero.
    size = std::clamp(size <= 0 ? kDefaultPageSize : size, 1, kMaxPageSize);
    // A request without mark_code is taken as meant for this market; another market's code gets an
    // empty page rather than an error.
    const bool known = mark == nullptr || *mark == marketCode;
    const std::vector<IntentEntry> all = known ? book.Side(*code, side) : std::vector<IntentEntry>{};
    const int total = static_cast<int>(all.size());
    // With 30 orders and 12 a page there are 3 pages, and a request for page 9 gets page 3,
    // indexes 24 to 29. An empty list still has page 1, so page - 1 is never negative.
    const int pages = std::max(1, (total + size - 1) / size);
    int page = pageText ? platform::ParseInt(*pageText) : 1;
    page = std::clamp(page, 1, pages);
    const std::vector<std::string> listed = nosText ? SplitNos(*nosText) : std::vector<std::string>{};
    *note = "intent page comm=" + *code + " bs=" + std::to_string(side) + " page=" + std::to_string(page) + "/" +
            std::to_string(pages) + " total=" + std::to_string(total) + " listed=" + std::to_string(listed.size());

    TradeAnswerWriter w;
    bool first = true;
    // Puts the answer-wide fields in front of the first row, whichever loop writes that row; later
    // calls do nothing.
    auto header = [&] {
        if (!first)
            return;
        first = false;
        w.Field("error_no", "0");
        w.Field("error_info", "");
        w.Field("entrust_bs", std::to_string(side));
        w.Field("total_items", std::to_string(total));
        w.Field("page_num", std::to_string(page));
    };
    std::set<std::string> onPage;
    const size_t from = static_cast<size_t>(page - 1) * static_cast<size_t>(size);
    const size_t to = std::min(all.size(), from + static_cast<size_t>(size));
    for (size_t i = from; i < to; ++i)
        onPage.insert(all[i].entrustNo);
    const std::set<std::string> listedSet(listed.begin(), listed.end());
    for (size_t i = from; i < to; ++i) {
        const IntentEntry& e = all[i];
        header();
        w.Field("entrust_no", e.entrustNo);
        w.Field("comm_code", e.commCode);
        w.Field("stock_account", e.account);
        w.Field("price", Price(e.price));
        w.Field("num", std::to_string(e.num));
        w.Field("time", std::to_string(e.time));
        w.Field("flag", listedSet.count(e.entrustNo) ? "U" : "");
        w.EndRow();
    }
    for (const std::string& no : listed) {
        // Compared with this page alone, so an order that has moved to another page is also
        // reported as D.
        if (onPage.count(no))
            continue;
        header();
        w.Field("entrust_no", no);
        w.Field("comm_code", *code);
        w.Field("flag", "D");
        w.EndRow();
    }
    if (first) { // an empty page: the header alone
        header();
        w.EndRow();
    }
    return w.Take();
}

} // namespace exsim
