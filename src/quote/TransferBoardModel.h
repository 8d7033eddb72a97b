#pragma once
// The agreement-transfer board without its window: the commodity shown,
// its two intent books paged through request 656, the deal details from the
// data manager, the timers, the labels and the row button. The window
// (CViewQuotTransfer) supplies an ITransferBoardHost with its three grids.
#include "app/QuoteRecord.h"
#include "common/InterPack.h"
#include "common/MarketInfo.h"
#include "common/QuoteData.h"
#include "gridkit/GridModel.h"
#include "platform/WindowRegistry.h"
#include "quote/IntentOrderBook.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class INTER_PACK_NET_SEND;
class IPackRegist;
class IPCS_QUOTA_DATA_RESPOND;
class IPCS_RECV_LIST;

namespace quote {

// Label control ids of the board.
enum TransferLabel : int {
    LabelCommodity = 1036,
    LabelPageBuy = 1069,
    LabelPageSell = 1070,
    LabelLimitUp = 1072,
    LabelLimitDown = 1073,
};

class ITransferBoardHost {
public:
    virtual ~ITransferBoardHost() = default;
    virtual void SetTimer(unsigned id, unsigned elapseMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    virtual bool Send(const INTER_PACK& message) = 0;
    virtual void PostSelf(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) = 0;
    virtual bool IsBoardVisible() const = 0;
    // The controller's quote record of the pair: 1, or 0 with out untouched.
    virtual int FindQuoteRecord(std::string_view market, std::string_view code, QuoteRecord* out) = 0;
    // Label text (UTF-8).
    virtual void SetLabel(int id, const std::string& gbk) = 0;
    // 0 buy, 1 sell, 2 deals.
    virtual gridkit::GridModel& Grid(int index) = 0;
    // The button cell type registered with grid 0 or 1.
    virtual int ButtonType(int /*index*/) const { return 0; }
};

// The 656 request for one page of one side. entrust_nos joins the numbers
// that can travel with "|" (others are left out).
std::unique_ptr<INTER_PACK_NET_SEND> BuildIntentRequest(const std::string& market, const std::string& commodity,
                                                        int side, int page,
                                                        const std::vector<std::string>& entrustNos);

// Removes the deals at or after the first new one, then appends the new.
void MergeDeals(std::vector<DealEntry>* deals, const std::vector<DealEntry>& incoming);

class TransferBoardModel {
public:
    enum Timer : unsigned { TimerDeals = 1, TimerBuy = 2, TimerSell = 3, TimerPoll = 4 };
    static constexpr unsigned kListPeriodMs = 3000;
    static constexpr unsigned kPollPeriodMs = 5000;
    static constexpr int kPageSize = 12;
    enum Side : int { SideBuy = 1, SideSell = 2 };

    struct ListState {
        int shownPage = 1;
        int requestedPage = 1;
        int pageSize = kPageSize;
        int totalItems = 0;
        int pageCount = 1;
        bool pageChange = false;
        std::vector<std::string> shownNos;
    };

    TransferBoardModel(ITransferBoardHost& host, IPackRegist* self);

    bool Accept(const INTER_PACK* message) const;
    void Handle(const INTER_PACK& message);
    void OnTimer(unsigned id);
    // The window's messages (UM_GRID_FILL, UM_DEAL_GRID_FILL, UM_GRID_CLEAR,
    // UM_GRID_REFRESH, UM_TRANSFER_DEAL_CLICKED).
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);

    // The page buttons of a side.
    void PreviousPage(int side);
    void NextPage(int side);
    // Esc: timers stopped, back to the quotation board.
    void OnEscape();
    void OnDealButton(int row, int side);
    void RequestIntentPage(int side, int shownPage, int wantedPage);
    void RequestDeals();
    void RefreshPriceLimits();
    void SetCommodityLabel();
    void UpdatePageLabels();

    const std::string& MarketCode() const { return market_; }
    const std::string& CommodityCode() const { return commodity_; }
    const IntentOrderBook& Book(int side) const { return side == SideBuy ? buy_ : sell_; }
    const ListState& List(int side) const { return side == SideBuy ? buyList_ : sellList_; }
    const std::vector<DealEntry>& Deals() const { return deals_; }
    int NextDealDate() const { return dealDate_; }
    int NextDealTime() const { return dealTime_; }

private:
    void OnQuotaMark(const INTER_PACK& message);
    void OnIntentAnswer(const IPCS_RECV_LIST& list);
    void OnCommoditySelected(const INTER_PACK& message);
    void ApplyDealData(const IPCS_QUOTA_DATA_RESPOND& reply);
    void PollStep();
    void RequestShownPage(int side);
    void FillIntentGrids(int side);
    IntentOrderBook& MutableBook(int side) { return side == SideBuy ? buy_ : sell_; }
    ListState& MutableList(int side) { return side == SideBuy ? buyList_ : sellList_; }

    ITransferBoardHost& host_;
    IPackRegist* self_; // named in requests as their requester; only compared in replies
    std::string market_;
    std::string commodity_;
    MarketInfo info_;
    int openDate_ = 0;
    int openTime_ = 0;
    int dealDate_ = 0;
    int dealTime_ = 0;
    IntentOrderBook buy_;
    IntentOrderBook sell_;
    ListState buyList_;
    ListState sellList_;
    std::vector<DealEntry> deals_;
};

} // namespace quote
