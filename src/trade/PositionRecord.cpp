/*
 * Fills a position from one row of an answer, member by member, under field names equal to the
 * member names.
 */
#include "trade/PositionRecord.h"

#include "common/NetPack.h"
#include "protocol/TradeAnswer.h"

namespace trade {

void PositionRecord::Read(const NET_PACK_PARSE& row)
{
    // Every member is assigned, so a record can be read again without keeping values of an earlier
    // row.
    position_str = ReadNumber(row, "position_str");
    record_num = ReadNumber(row, "record_num");
    stock_account = ReadText(row, "stock_account");
    stock_code = ReadText(row, "stock_code");
    stock_name = ReadText(row, "stock_name");
    current_amount = ReadNumber(row, "current_amount");
    enable_amount = ReadNumber(row, "enable_amount");
    // Money stays a whole number of thousandths: a price of 12.34 is held as 12340.
    last_price = ReadMoney(row, "last_price");
    cost_price = ReadMoney(row, "cost_price");
    income_balance = ReadMoney(row, "income_balance");
    hand_flag = ReadNumber(row, "hand_flag");
    market_value = ReadMoney(row, "market_value");
    sum_buy_amount = ReadNumber(row, "sum_buy_amount");
    sum_buy_balance = ReadMoney(row, "sum_buy_balance");
    sum_sell_amount = ReadNumber(row, "sum_sell_amount");
    sum_sell_balance = ReadMoney(row, "sum_sell_balance");
    correct_amount = ReadNumber(row, "correct_amount");
    income_balance_nofare = ReadMoney(row, "income_balance_nofare");
}

} // namespace trade
