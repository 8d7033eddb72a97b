/*
 * Copies the named fields of an answer row into a delivery statement, which DeliveryModel then
 * sorts and shows.
 */
#include "trade/DeliveryRecord.h"

#include "common/NetPack.h"
#include "protocol/TradeAnswer.h"

namespace trade {

// Assigns every field of the struct, so a record read twice keeps nothing of the first row. A
// field added to the struct needs its line here too, or it stays at its default.
void DeliveryRecord::Read(const NET_PACK_PARSE& row)
{
    position_str = ReadNumber(row, "position_str");
    record_num = ReadNumber(row, "record_num");
    date = ReadNumber(row, "date");
    business_flag = ReadNumber(row, "business_flag");
    business_name = ReadText(row, "business_name");
    type_name = ReadText(row, "type_name");
    business_time = ReadNumber(row, "business_time");
    seat_no = ReadText(row, "seat_no");
    stock_account = ReadText(row, "stock_account");
    fund_account = ReadText(row, "fund_account");
    stock_code = ReadText(row, "stock_code");
    stock_name = ReadText(row, "stock_name");
    entrust_no = ReadText(row, "entrust_no");
    entrust_bs = ReadNumber(row, "entrust_bs");
    bs_name = ReadText(row, "bs_name");
    // Money is read with ReadMoney and quantities with ReadNumber; DeliveryModel converts just the
    // money with MoneyValue, so the helper must suit the field.
    business_price = ReadMoney(row, "business_price");
    occur_balance = ReadMoney(row, "occur_balance");
    occur_amount = ReadNumber(row, "occur_amount");
    report_no = ReadNumber(row, "report_no");
    // The sort key of the list, kept apart from business_time, which is only displayed.
    report_time = ReadNumber(row, "report_time");
    business_no = ReadNumber(row, "business_no");
    business_balance = ReadMoney(row, "business_balance");
    post_balance = ReadMoney(row, "post_balance");
    post_amount = ReadNumber(row, "post_amount");
    fare0 = ReadMoney(row, "fare0");
    fare1 = ReadMoney(row, "fare1");
    fare2 = ReadMoney(row, "fare2");
    fare3 = ReadMoney(row, "fare3");
    farex = ReadMoney(row, "farex");
    remark = ReadText(row, "remark");
}

} // namespace trade
