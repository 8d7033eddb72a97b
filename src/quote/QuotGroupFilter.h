#pragma once
// Commodity groups of the quotation list: group names to tab ids 1..N and the
// codes each tab shows. Tab 0 ("行情汇总") shows every commodity.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quote {

class QuotGroupFilter {
public:
    // The i-th name gets tab id i + 1; codes are dropped.
    void BuildFromNames(const std::vector<std::string>& names)
    {
        tabs_.clear();
        codes_.clear();
        long id = 1;
        for (const std::string& name : names)
            tabs_.emplace(name, id++);
    }
    void AddCode(long tab, std::string code) { codes_.emplace(tab, std::move(code)); }
    bool Holds(long tab, std::string_view code) const { return codes_.count({tab, std::string(code)}) != 0; }
    const std::map<std::string, long>& Tabs() const { return tabs_; }

private:
    std::map<std::string, long> tabs_;
    std::set<std::pair<long, std::string>> codes_;
};

} // namespace quote
