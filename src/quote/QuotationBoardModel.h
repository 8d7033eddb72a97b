#pragma once
// The quotation board without its window: the market description it shows,
// its quote records, the data requests on four timers, the replies, the
// hand-over of its map to the controller and the row actions. The window
// (CViewQuotation) supplies an IQuotationBoardHost; tests supply a fake one
// with their own timers and clock.
#include "app/QuoteRecord.h"
#include "common/InterPack.h"
#include "common/MarketInfo.h"
#include "common/QuotaSettings.h"
#include "common/StatusMessages.h"
#include "platform/WindowRegistry.h"
#include "quote/QuotGroupFilter.h"
#include "quote/QuotaColItem.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class IPackRegist;
class IPCS_QUOTA_DATA_RESPOND;
class IPCS_RECV_LIST;

namespace quote {

class QuotListModel;

class IQuotationBoardHost {
public:
    virtual ~IQuotationBoardHost() = default;
    virtual void SetTimer(unsigned id, unsigned elapseMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // The local clock in seconds since 1970.
    virtual int64_t Now() = 0;
    // Milliseconds of a monotonic clock.
    virtual uint32_t TickMs() = 0;
    // Through the receiver's post callback; false when it has none.
    virtual bool Send(const INTER_PACK& message) = 0;
    // Posted to the board's own window.
    virtual void PostSelf(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) = 0;
    // The controller's copy of the board's records.
    virtual void SetQuoteMap(const QuoteMap& map) = 0;
    // Around a list update: painting off, then on and the list invalidated.
    virtual void BeginListUpdate() {}
    virtual void EndListUpdate() {}
    virtual void FocusList() {}
};

// Seconds of a local date (yyyymmdd) and time (hhmmss); -1 when they make no date.
int64_t LocalDateTime(int date, int hhmmss);

class QuotationBoardModel {
public:
    enum Timer : unsigned { TimerRefresh = 1, TimerFast = 2, TimerWarmUp = 3, TimerPending = 4, TimerCoalesce = 5 };
    // A refresh waits until the replies have paused this long, but never
    // longer than the cap after the first change.
    static constexpr unsigned kCoalesceMs = 30;
    static constexpr unsigned kCoalesceCapMs = 200;
    static constexpr unsigned kWarmUpMs = 1000;
    static constexpr unsigned kWarmUpTicks = 5;
    static constexpr int kMinPeriodMs = 100;

    // `self` is the board's receiver: its replies name it as requester.
    QuotationBoardModel(IQuotationBoardHost& host, IPackRegist* self);

    const QuotaColumnTable& ColumnTable() const { return table_; }
    // The list the board fills (owned by its window).
    void SetList(QuotListModel* list) { list_ = list; }

    bool Accept(const INTER_PACK* message) const;
    // One queued message, in the order drained.
    void Handle(const INTER_PACK& message);
    void OnTimer(unsigned id);
    // UM_QUOTE_REFRESH: the map to the controller, then the list updated
    // (every known row rewritten when wParam is 1).
    void OnQuoteRefresh(platform::WPARAM wParam);
    void OnRowSelected(int row);
    void OnOpenRow(int row);
    // WM_KEYDOWN: Enter opens the first selected row (row 0 when none).
    void OnKeyDown(int vk);
    // The commodity picked on the board: false when there is none.
    bool GetSelectedCommodity(std::string* market, std::string* commodity) const;
    // The row of the first record with that code gets the mark (and is scrolled to).
    void SelectCommodity(const std::string& code);

    // The requests (one commodity, or every commodity of the description).
    void RequestBaseData(const std::string& code);
    void RequestSnapshot(const std::string& code);
    void RequestSessions(const std::string& code);
    void RequestLastDeals(const std::string& code);
    void RequestAllBaseData();
    void RequestAllSnapshots();
    void RequestAllLastDeals();
    // Commodities whose day base is still missing.
    std::vector<std::string> CollectPending() const;

    const QuoteMap& Map() const { return map_; }
    const MarketInfo& Market() const { return market_; }
    const IPCS_QUOTA_REFRESH_TIME& RefreshTime() const { return refresh_; }
    int FastCounter() const { return fastCounter_; }
    unsigned WarmUpCounter() const { return warmUp_; }
    int64_t ClockOffset() const { return offset_; }
    int64_t MarketOpenTime() const { return openTime_; }
    const std::map<std::string, std::vector<std::pair<int64_t, int64_t>>>& Sessions() const { return sessions_; }
    const std::vector<std::string>& GroupNames() const { return groupNames_; }
    bool RefreshPending() const { return refreshPending_; }

private:
    void OnMark(const INTER_PACK& message);
    void OnReply(const IPCS_QUOTA_DATA_RESPOND& reply);
    void OnGroups(const IPCS_RECV_LIST& list);
    void FastStep();
    void PostRefresh();
    void SendRequest(int type, const std::string& market, const std::string& code, int startDate, int startTime, int endDate, int endTime,
                     int num, int timeType);
    bool SendRowCommodity(int row, QuoteRecord* record);

    IQuotationBoardHost& host_;
    IPackRegist* self_; // named in requests as their requester; only compared in replies
    QuotListModel* list_ = nullptr;
    QuotaColumnTable table_;
    QuoteMap map_;
    MarketInfo market_;
    IPCS_QUOTA_REFRESH_TIME refresh_;
    std::string fastMarket_;
    std::string fastCode_;
    int fastCounter_ = 0;
    unsigned warmUp_ = 0;
    IPCS_TIME_CORRE timeCorrection_;
    int64_t offset_ = 0;
    int64_t openTime_ = 0;
    std::map<std::string, std::vector<std::pair<int64_t, int64_t>>> sessions_;
    std::vector<std::string> groupNames_;
    QuotGroupFilter groups_;
    bool refreshPending_ = false; // a change waits for its refresh
    bool refreshPosted_ = false;
    uint32_t firstChangeMs_ = 0;
};

} // namespace quote
