#pragma once
// The view-side copy of a market description, read from IPCS_QUOTA_MARK.
#include "common/QuotaMark.h"

#include <string>
#include <vector>

struct MarketCommodity {
    // Texts are read up to their first zero within their field's width.
    // Nothing for a null entry.
    void Assign(const MarkCommodity* entry);

    std::string code;
    std::string name;
    int trade_flag = 0;
    int trade_type = 0;
    int start = 0;
    float liquidity = 0;
    float price = 0;
    float volume = 0;
    float min_buy = 0;
    int end_date = 0;
    int end_time = 0;
    int deliver_date = 0;
    int deliver_time = 0;
    int exit_date = 0;
    int exit_time = 0;
    std::string produce_area;
    std::string deliver_place;
};

struct MarketInfo {
    // False for null; otherwise replaces everything, the commodities in
    // entry order.
    bool Assign(const IPCS_QUOTA_MARK* mark);
    // Back to the empty state.
    void Release();

    int state = 0;
    std::string marketCode;
    std::string marketName;
    int open_date = 0;
    int open_time = 0;
    int close_date = 0;
    int close_time = 0;
    int next_date = 0;
    int next_time = 0;
    std::vector<MarketCommodity> commodities;
};
