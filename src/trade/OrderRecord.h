#pragma once
// One order of an order answer (the day orders, the cancel list and the
// order lookup read it alike). Money in thousandths, texts in GBK.
#include <cstdint>
#include <string>

class NET_PACK_PARSE;

namespace trade {

struct OrderRecord {
    int64_t position_str = 0;
    std::string stock_account;
    std::string stock_code;
    std::string stock_name;
    std::string entrust_no;
    int64_t entrust_time = 0;
    int64_t entrust_bs = 0;
    int64_t entrust_price = 0;
    int64_t entrust_amount = 0;
    int64_t business_amount = 0;
    int64_t business_price = 0;
    std::string entrust_status;
    std::string status_name;
    int64_t report_no = 0;
    int64_t report_time = 0;
    std::string entrust_type;
    std::string type_name;
    std::string cancel_info;
    std::string entrust_prop;
    std::string entrust_prop_name;
    std::string exchange_type;
    std::string entrust_way;
    std::string entrust_way_name;

    // Every field from the row; a missing key gives 0 or an empty text.
    void Read(const NET_PACK_PARSE& row);
    // The status text of entrust_status (GBK).
    const std::string& StatusText() const;
    // 买入, 卖出 or 未定义 (GBK).
    const std::string& BsText() const;
};

} // namespace trade
