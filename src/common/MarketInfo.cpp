/*
 * Copies a market description and its commodity entries out of an IPCS_QUOTA_MARK into strings and
 * numbers of its own. MarketInfo::Assign takes the market's values first, then has one
 * MarketCommodity per entry fill itself, so the result keeps no pointer to the mark.
 */
#include "common/MarketInfo.h"

void MarketCommodity::Assign(const MarkCommodity* entry)
{
    if (entry == nullptr)
        return;
    code = ReadFixedText(entry->comm_code);
    name = ReadFixedText(entry->comm_name);
    trade_flag = entry->trade_flag;
    trade_type = entry->trade_type;
    start = entry->start;
    liquidity = entry->liquidity;
    price = entry->price;
    volume = entry->volume;
    min_buy = entry->min_buy;
    end_date = entry->end_date;
    end_time = entry->end_time;
    deliver_date = entry->deliver_date;
    deliver_time = entry->deliver_time;
    exit_date = entry->exit_date;
    exit_time = entry->exit_time;
    produce_area = ReadFixedText(entry->produce_area);
    deliver_place = ReadFixedText(entry->deliver_place);
}

bool MarketInfo::Assign(const IPCS_QUOTA_MARK* mark)
{
    if (mark == nullptr)
        return false;
    state = mark->state;
    marketCode = ReadFixedText(mark->mark_code);
    marketName = ReadFixedText(mark->mark_name);
    open_date = mark->open_date;
    open_time = mark->open_time;
    close_date = mark->close_date;
    close_time = mark->close_time;
    next_date = mark->next_date;
    next_time = mark->next_time;
    commodities.clear();
    commodities.reserve(mark->entries.size());
    for (const MarkCommodity& entry : mark->entries) {
        // The element is built in place and then filled, so no finished commodity is copied, and
        // the reserve above keeps the vector from growing inside the loop.
        commodities.emplace_back();
        commodities.back().Assign(&entry);
    }
    return true;
}

void MarketInfo::Release() { *this = MarketInfo(); }
