/*
 * Plain value structs that carry market data from the market to the answer encoders, with no logic
 * of their own. QuoteService gathers them in vectors and hands each vector to the encoder for that
 * item type. Number members have defaults, so a partly filled item still has defined values.
 */
#pragma once
// The items the quote answers carry, in the exchange's own terms; the
// encoders in QuoteAnswers lay them out on the wire.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace exsim {

struct MarketItem {
    std::string code;
    std::string nameGbk;
    uint32_t open = 0;
    uint32_t close = 0;
    uint32_t next = 0;
};

struct CommodityItem {
    std::string code;
    std::string nameGbk;
    int8_t tradeFlag = 1;
    int8_t tradeType = 0;
    uint16_t start = 0;
    float liquidity = 0;
    float price = 0;
    float volume = 0;
    float minBuy = 0;
    uint32_t endTime = 0;
    uint32_t deliverTime = 0;
    uint32_t exitTime = 0;
    std::string produceAreaGbk;
    std::string deliverPlaceGbk;
};

struct BasePriceItem {
    std::string code;
    float lastStrike = 0;
    float lastClose = 0;
    float lastHold = 0;
    float maxRise = 0;
    float maxFall = 0;
    float open = 0;
};

struct QuoteItem {
    std::string code;
    float high = 0, low = 0, cur = 0, volume = 0, money = 0, hold = 0, buy = 0, sell = 0;
    float buyPrice[5] = {}, buyVolume[5] = {}, sellPrice[5] = {}, sellVolume[5] = {};
};

struct BarItem {
    uint32_t day = 0; // local midnight of the bar's date
    float maxRise = 0, maxFall = 0, open = 0, high = 0, low = 0, close = 0;
    float volume = 0, money = 0, hold = 0, buyNum = 0, sellNum = 0;
};

struct TickItem {
    uint32_t time = 0;
    float cur = 0, volume = 0, create = 0, remove = 0;
    uint16_t direction = 0;
};

struct DealItem {
    TickItem tick;
    std::string buyer;
    std::string seller;
};

struct SessionItem {
    std::string code;
    // Stays empty when the market does not know the code; QuoteService still sends the item, so
    // the client sees every code it asked for.
    std::vector<std::pair<uint32_t, uint32_t>> sections; // start, end
};

// The texts must be GBK before they are stored here; QuoteService converts its UTF-8 literals with
// Utf8ToGbk first.
struct AnnouncementItem {
    uint32_t time = 0;
    int8_t infoType = 0;
    int8_t contentType = 0;
    std::string titleGbk;
    std::string contentGbk;
};

} // namespace exsim
