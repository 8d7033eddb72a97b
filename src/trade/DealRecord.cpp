/*
 * Turns an answer row into a deal and defines the newest-first order that DealListModel sorts by.
 * Read fills the record, and NewerFirst then compares the date and time that When takes from it,
 * so a record must be read before it is sorted.
 */
#include "trade/DealRecord.h"

#include "common/NetPack.h"
#include "protocol/TradeAnswer.h"

#include <tuple>

namespace trade {

// Assigns every field of the struct, so nothing of an earlier row survives when a record is read
// again.
void DealRecord::Read(const NET_PACK_PARSE& row)
{
    position_str = ReadNumber(row, "position_str");
    record_num = ReadNumber(row, "record_num");
    serial_no = ReadNumber(row, "serial_no");
    date = ReadNumber(row, "date");
    stock_account = ReadText(row, "stock_account");
    stock_code = ReadText(row, "stock_code");
    stock_name = ReadText(row, "stock_name");
    entrust_bs = ReadNumber(row, "entrust_bs");
    bs_name = ReadText(row, "bs_name");
    // Prices, balances and fares go through ReadMoney, quantities through ReadNumber. The lists
    // rely on this split: they pass money to MoneyValue and cast quantities directly.
    entrust_price = ReadMoney(row, "entrust_price");
    entrust_amount = ReadNumber(row, "entrust_amount");
    business_amount = ReadNumber(row, "business_amount");
    business_price = ReadMoney(row, "business_price");
    business_time = ReadNumber(row, "business_time");
    business_status = ReadNumber(row, "business_status");
    status_name = ReadText(row, "status_name");
    business_times = ReadNumber(row, "business_times");
    entrust_no = ReadNumber(row, "entrust_no");
    report_no = ReadNumber(row, "report_no");
    business_balance = ReadMoney(row, "business_balance");
    business_no = ReadNumber(row, "business_no");
    business_type = ReadNumber(row, "business_type");
    type_name = ReadText(row, "type_name");
    occur_amount = ReadNumber(row, "occur_amount");
    occur_balance = ReadMoney(row, "occur_balance");
    post_balance = ReadMoney(row, "post_balance");
    post_amount = ReadNumber(row, "post_amount");
    fare0 = ReadMoney(row, "fare0");
    fare1 = ReadMoney(row, "fare1");
    fare2 = ReadMoney(row, "fare2");
    fare3 = ReadMoney(row, "fare3");
    farex = ReadMoney(row, "farex");
    remark = ReadText(row, "remark");
}

std::string DealRecord::BsText() const
{
    // The lists also take the row colour from this text, so the fallback colours rows that came
    // without a name.
    return bs_name.empty() ? BsTextOf(entrust_bs) : bs_name;
}

namespace {

// (date, hhmmss): a business_time above 999999 holds its own date.
std::tuple<int64_t, int64_t> When(const DealRecord& d)
{
    // 999999 is the largest six-digit value, so anything above it has a date in front:
    // 12345678093015 gives 12345678 and 93015. Without the split, such a time would not compare
    // with a plain 93015 and its date field.
    if (d.business_time > 999999)
        return {d.business_time / 1000000, d.business_time % 1000000};
    return {d.date, d.business_time};
}

} // namespace

bool DealRecord::NewerFirst(const DealRecord& a, const DealRecord& b)
{
    // Strictly greater, as a sort comparison must be: two deals of the same moment are equal, and
    // neither comes first.
    return When(a) > When(b);
}

} // namespace trade
