#pragma once
// The description of one market with its commodities, built by the quote
// store and broadcast whenever the market changes state.
#include "common/FixedText.h"
#include "common/InterPack.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One commodity of a market: a plain 160-byte record, copied and cleared whole.
struct MarkCommodity {
    char comm_code[9];  // at most 8 characters
    char comm_name[35]; // GBK; at most 32 bytes are written
    int32_t trade_flag;
    int32_t trade_type;
    int32_t start;
    float liquidity; // circulating quantity
    float price;
    float volume;
    float min_buy;
    int32_t end_date;
    int32_t end_time;
    int32_t deliver_date;
    int32_t deliver_time;
    int32_t exit_date;
    int32_t exit_time;
    char produce_area[32];  // GBK; a 32-byte text fills it without terminator
    char deliver_place[32]; // likewise
};
static_assert(sizeof(MarkCommodity) == 160);
static_assert(offsetof(MarkCommodity, comm_name) == 9);
static_assert(offsetof(MarkCommodity, trade_flag) == 44);
static_assert(offsetof(MarkCommodity, liquidity) == 56);
static_assert(offsetof(MarkCommodity, end_date) == 72);
static_assert(offsetof(MarkCommodity, exit_time) == 92);
static_assert(offsetof(MarkCommodity, produce_area) == 96);
static_assert(offsetof(MarkCommodity, deliver_place) == 128);

enum MarketState { MARKET_CLOSED = 0, MARKET_OPEN = 1, MARKET_OFFLINE = 2, MARKET_EXPIRED = 3 };

class IPCS_QUOTA_MARK : public INTER_PACK_TRANSMIT {
public:
    IPCS_QUOTA_MARK() : INTER_PACK_TRANSMIT(IPC_QUOTA_MARK) {}
    IPCS_QUOTA_MARK(const IPCS_QUOTA_MARK& other) : IPCS_QUOTA_MARK() { CopyFrom(other); }
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    // State, both text fields whole, the six dates and times and the entries.
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    // Frees the entries; then n entries with every byte zero.
    void SetCount(unsigned n);
    int Count() const { return static_cast<int>(entries.size()); }
    std::string MarkCode() const { return ReadFixedText(mark_code); }
    std::string MarkName() const { return ReadFixedText(mark_name); }

    int state = MARKET_OPEN;
    char mark_code[9] = {};
    char mark_name[33] = {};
    int open_date = 0;
    int open_time = 0;
    int close_date = 0;
    int close_time = 0;
    int next_date = 0; // when this description expires
    int next_time = 0;
    std::vector<MarkCommodity> entries;
};
