#pragma once
// The intent orders of one side of one commodity, as the transfer service
// pages them (answer 657): by entrust number, with the page of the last
// answer and the total item count.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class IPCS_RECV_LIST;
class NET_PACK_PARSE;

namespace quote {

constexpr int kIntentRequest = 656;
constexpr int kIntentRecord = 657;

struct IntentOrder {
    // Texts empty, numbers 0 for missing fields.
    void Assign(const NET_PACK_PARSE& record);

    std::string entrustNo;
    std::string commCode;
    std::string account;
    double price = 0;
    double quantity = 0; // units; shown in hands (/ 100)
    int32_t time = 0;    // seconds since 1970
};

// The named-field records of command 657 in an answer list, in order.
std::vector<const NET_PACK_PARSE*> IntentRecords(const IPCS_RECV_LIST& list);

class IntentOrderBook {
public:
    // Applies one answer: the header (total_items, page_num) of its first
    // record, then each record by its flag: "D" removes the number, "U"
    // keeps the entry as it is, anything else inserts or replaces it.
    // Records naming another commodity than `commodity` are dropped (an
    // empty `commodity` takes every record).
    void ApplyReply(const std::vector<const NET_PACK_PARSE*>& records, std::string_view commodity = {});
    void ApplyReply(const IPCS_RECV_LIST& list, std::string_view commodity = {});
    void Clear() { orders_.clear(); }

    const std::map<std::string, IntentOrder>& Orders() const { return orders_; }
    size_t Size() const { return orders_.size(); }
    int Page() const { return page_; }
    int Total() const { return total_; }

private:
    std::map<std::string, IntentOrder> orders_;
    int page_ = 1; // an empty book stands on page 1
    int total_ = 0;
};

// An entrust number that may travel inside entrust_nos: no BEL (the field
// separator), no '|' (the list separator), no '=' and no control byte.
bool IsEchoableEntrustNo(std::string_view no);

} // namespace quote
