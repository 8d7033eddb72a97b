#pragma once
// One position of a positions answer (the funds view and order entry).
// Money in thousandths, texts in GBK.
#include <cstdint>
#include <string>

class NET_PACK_PARSE;

namespace trade {

struct PositionRecord {
    int64_t position_str = 0;
    int64_t record_num = 0;
    std::string stock_account;
    std::string stock_code;
    std::string stock_name;
    int64_t current_amount = 0;
    int64_t enable_amount = 0;
    int64_t last_price = 0;
    int64_t cost_price = 0;
    int64_t income_balance = 0;
    int64_t hand_flag = 0;
    int64_t market_value = 0;
    int64_t sum_buy_amount = 0;
    int64_t sum_buy_balance = 0;
    int64_t sum_sell_amount = 0;
    int64_t sum_sell_balance = 0;
    int64_t correct_amount = 0;
    int64_t income_balance_nofare = 0;

    void Read(const NET_PACK_PARSE& row);
};

} // namespace trade
