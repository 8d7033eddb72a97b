/*
 * Merges paged answers into a book of intent orders keyed by entrust number. The first record
 * supplies the total and the page, then each record inserts, replaces or removes one order. Orders
 * from earlier answers stay until a record removes them, a new page's caller uses Clear, or an
 * answer without a usable header empties the book.
 */
#include "quote/IntentOrderBook.h"

#include "common/NetPack.h"
#include "common/RecvList.h"
#include "platform/NumberText.h"

namespace quote {

namespace {

std::string Field(const NET_PACK_PARSE& r, const char* name)
{
    return FieldText(r, name);
}

} // namespace

void IntentOrder::Assign(const NET_PACK_PARSE& r)
{
    entrustNo = Field(r, "entrust_no");
    commCode = Field(r, "comm_code");
    account = Field(r, "stock_account");
    auto v = r.Find("price");
    price = v ? platform::ParseDouble(*v) : 0;
    v = r.Find("num");
    quantity = v ? platform::ParseDouble(*v) : 0;
    v = r.Find("time");
    time = v ? platform::ParseInt(*v) : 0;
}

std::vector<const NET_PACK_PARSE*> IntentRecords(const IPCS_RECV_LIST& list) { return list.Records(kIntentRecord); }

void IntentOrderBook::ApplyReply(const IPCS_RECV_LIST& list, std::string_view commodity)
{
    ApplyReply(IntentRecords(list), commodity);
}

void IntentOrderBook::ApplyReply(const std::vector<const NET_PACK_PARSE*>& records, std::string_view commodity)
{
    bool headerTaken = false;
    for (const NET_PACK_PARSE* r : records) {
        if (!headerTaken) {
            int total = 0;
            r->GetInt("total_items", &total);
            total_ = total;
            // A missing total_items also leaves 0 here, so such an answer empties the book and
            // resets it to page 1.
            if (total == 0) {
                page_ = 1;
                orders_.clear();
                return;
            }
            int page = 0;
            if (!r->GetInt("page_num", &page)) {
                page_ = 0;
                total_ = 0;
                orders_.clear();
                return;
            }
            page_ = page;
            // While the total is negative or the page is not above 0, the next record is read as a
            // header too; its own fields are still applied below.
            headerTaken = total >= 0 && page > 0;
        }
        IntentOrder order;
        order.Assign(*r);
        // The entrust number is the map key, so a record without one can't be stored.
        if (order.entrustNo.empty())
            continue;
        // Another commodity's order never joins this book.
        if (!commodity.empty() && !order.commCode.empty() && order.commCode != commodity)
            continue;
        const std::string flag = Field(*r, "flag");
        // "U" falls through both branches, so it never adds an order that is absent.
        if (flag == "D")
            orders_.erase(order.entrustNo);
        else if (flag != "U")
            orders_[order.entrustNo] = order;
    }
}

bool IsEchoableEntrustNo(std::string_view no)
{
    if (no.empty())
        return false;
    for (unsigned char c : no)
        if (c < 0x20 || c == 0x7F || c == '|' || c == '=')
            return false;
    return true;
}

} // namespace quote
