/*
 * Holds one statement as plain values that stay usable after the answer is gone.
 */
#pragma once
// One delivery statement row. Money in thousandths, texts in GBK.
#include <cstdint>
#include <string>

// A forward declaration is enough, as Read takes the row by reference.
class NET_PACK_PARSE;

namespace trade {

// Numbers start at zero, so a new record is defined even before Read.
struct DeliveryRecord {
    int64_t position_str = 0;
    int64_t record_num = 0;
    int64_t date = 0;
    int64_t business_flag = 0;
    std::string business_name;
    std::string type_name;
    int64_t business_time = 0;
    std::string seat_no;
    std::string stock_account;
    std::string fund_account;
    std::string stock_code;
    std::string stock_name;
    // Text here, while DealRecord keeps its entrust_no as a number.
    std::string entrust_no;
    int64_t entrust_bs = 0;
    std::string bs_name;
    int64_t business_price = 0;
    int64_t occur_balance = 0;
    int64_t occur_amount = 0;
    int64_t report_no = 0;
    int64_t report_time = 0;
    int64_t business_no = 0;
    int64_t business_balance = 0;
    int64_t post_balance = 0;
    int64_t post_amount = 0;
    int64_t fare0 = 0, fare1 = 0, fare2 = 0, fare3 = 0, farex = 0;
    std::string remark;

    void Read(const NET_PACK_PARSE& row);
};

} // namespace trade
