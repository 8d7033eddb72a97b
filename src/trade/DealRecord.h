#pragma once
// One deal of a deal answer (day deals and deal history). Money in
// thousandths, texts in GBK.
#include <cstdint>
#include <string>

class NET_PACK_PARSE;

namespace trade {

struct DealRecord {
    int64_t position_str = 0;
    int64_t record_num = 0;
    int64_t serial_no = 0;
    int64_t date = 0;
    std::string stock_account;
    std::string stock_code;
    std::string stock_name;
    int64_t entrust_bs = 0;
    std::string bs_name;
    int64_t entrust_price = 0;
    int64_t entrust_amount = 0;
    int64_t business_amount = 0;
    int64_t business_price = 0;
    int64_t business_time = 0;
    int64_t business_status = 0;
    std::string status_name;
    int64_t business_times = 0;
    int64_t entrust_no = 0;
    int64_t report_no = 0;
    int64_t business_balance = 0;
    int64_t business_no = 0;
    int64_t business_type = 0;
    std::string type_name;
    int64_t occur_amount = 0;
    int64_t occur_balance = 0;
    int64_t post_balance = 0;
    int64_t post_amount = 0;
    int64_t fare0 = 0, fare1 = 0, fare2 = 0, fare3 = 0, farex = 0;
    std::string remark;

    void Read(const NET_PACK_PARSE& row);
    // bs_name when the server gave one, else the text of entrust_bs (GBK).
    std::string BsText() const;
    // Newest first: by date, then time of day (a time may carry its date).
    static bool NewerFirst(const DealRecord& a, const DealRecord& b);
};

} // namespace trade
