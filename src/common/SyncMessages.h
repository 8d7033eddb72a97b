#pragma once
// Broadcasts that keep the quote and trading views in step: a placed order,
// the current commodity, the intent hand-over between the transfer board and
// order entry, and the chart message pushed into a board's queue.
#include "common/FixedText.h"
#include "common/InterPack.h"

#include <string>

class IPCS_PACK_CONSIGN : public INTER_PACK_TRANSMIT {
public:
    IPCS_PACK_CONSIGN() : INTER_PACK_TRANSMIT(IPC_PACK_CONSIGN) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }
    std::string MarketCode() const { return ReadFixedText(marketCode); }
    std::string CommodityCode() const { return ReadFixedText(commodityCode); }

    int action = 1; // 1 an order was placed
    char marketCode[9] = {};
    char commodityCode[9] = {};
};

class IPCS_COMM_SYNC_SHOW : public INTER_PACK_TRANSMIT {
public:
    IPCS_COMM_SYNC_SHOW() : INTER_PACK_TRANSMIT(IPC_COMM_SYNC_SHOW) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }
    std::string MarketCode() const { return ReadFixedText(marketCode); }
    std::string CommodityCode() const { return ReadFixedText(commodityCode); }

    int action = 0;
    char marketCode[9] = {};
    char commodityCode[9] = {};

protected:
    explicit IPCS_COMM_SYNC_SHOW(int code) : INTER_PACK_TRANSMIT(code) {}
    IPCS_COMM_SYNC_SHOW(const IPCS_COMM_SYNC_SHOW&) = default;
    void CopyShow(const IPCS_COMM_SYNC_SHOW& source);
};

// Action 1: the deal button of an intent row was pressed on the transfer
// board; action 2: order entry placed an order.
class IPCS_COMM_SYNC_TRANSFER : public IPCS_COMM_SYNC_SHOW {
public:
    IPCS_COMM_SYNC_TRANSFER() : IPCS_COMM_SYNC_SHOW(IPC_COMM_SYNC_TRANSFER) {}
    // Category, code and every field.
    IPCS_COMM_SYNC_TRANSFER(const IPCS_COMM_SYNC_TRANSFER&) = default;
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    std::string OrderNo() const { return ReadFixedText(orderNo); }
    std::string Account() const { return ReadFixedText(account); }

    int side = 0; // 1 buy, 2 sell
    char orderNo[65] = {};
    char account[65] = {};
    float price = 0;
    int quantity = 0;
};

class IPCS_COMM_CURR_SHOW : public INTER_PACK_TRANSMIT {
public:
    IPCS_COMM_CURR_SHOW() : INTER_PACK_TRANSMIT(IPC_COMM_CURR_SHOW) {}
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }
    std::string MarketCode() const { return ReadFixedText(marketCode); }
    std::string CommodityCode() const { return ReadFixedText(commodityCode); }

    char marketCode[9] = {};
    char commodityCode[9] = {};
};

class IPCS_QUOTA_FIGURE_INIT : public INTER_PACK_TRANSMIT_FIGURE {
public:
    IPCS_QUOTA_FIGURE_INIT() : INTER_PACK_TRANSMIT_FIGURE(IPC_QUOTA_FIGURE_INIT) {}
    IPCS_QUOTA_FIGURE_INIT(const IPCS_QUOTA_FIGURE_INIT& other) : IPCS_QUOTA_FIGURE_INIT() { CopyFrom(other); }
    INTER_PACK* Clone() const override { return ClonePack(*this); }
    void CopyFrom(const INTER_PACK& source) override;
    int NeedsUIThread() const override { return 0; }

    int viewId = 0;
    PackString marketCode;
    PackString commodityCode;
};
