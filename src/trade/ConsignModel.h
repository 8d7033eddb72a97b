#pragma once
// The order-entry form without its window: the four modes (intent buy and
// sell, deal buy and sell), the form's texts and enabled states, the
// lookups that fill it (commodity names, maximum amounts, positions, the
// intent order a deal takes), and the placing of a signed order.
//
// Placing: the values the user confirms are kept at "Yes"; the
// pre-processing request, the check of its answer, the signature and the
// signed order all use those, whatever the form shows later. The form's
// inputs stay disabled until the order's answer arrives or its time limit
// runs out.
//
// UI thread only. Texts of the form are GBK as the records carry them;
// texts for boxes are UTF-8.
#include "protocol/TradeRequest.h"
#include "trade/OrderRecord.h"
#include "trade/OrderSigning.h"
#include "trade/PositionRecord.h"
#include "trade/TradeListFill.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class INTER_PACK;
class NET_PACK_PARSE;

namespace trade {

inline constexpr int kSignedOrderCommand = 664; // function 332
inline constexpr int kMaxSellCommand = 660;     // function 335
inline constexpr int kMaxBuyCommand = 662;      // function 331
inline constexpr int kStockListCommand = 577;   // function 105, rows 578
inline constexpr int kStockRowCommand = 578;
inline constexpr int kOrderLookupCommand = 668; // function 431, rows 669
inline constexpr int kOrderRowCommand = 669;
inline constexpr int kPositionRowCommand = 552;
inline constexpr int kPositionRows = 500;
// An order whose answer has not come by then is given up (the form is usable
// again; the day's orders tell whether it was placed).
inline constexpr unsigned kOrderTimeLimitMs = 30000;

enum ConsignMode { kIntentBuy = 0, kIntentSell = 1, kDealBuy = 2, kDealSell = 3 };

// Control ids of the form.
enum ConsignControl {
    kCodeField = 1030,
    kNameField = 1018,
    kPriceField = 6072,
    kQuantityField = 6074,
    kMaxField = 6073,
    kOrderNoField = 1032,
    kOrderButton = 6066,
};

// What the mode shows (UTF-8 captions, COLORREF colours).
struct ConsignModeLook {
    const char* title;
    unsigned color;
    const char* priceLabel;
    const char* quantityLabel;
    const char* maxLabel; // null: the maximum row is hidden
    bool dealOrder;       // the order-number row and 查询 are shown
    const char* confirmType;
};
const ConsignModeLook& ModeLookOf(int mode);

struct ConsignForm {
    std::string code;
    std::string name;
    std::string price;
    std::string maxAmount;
    std::string quantity;
    std::string orderNo;
};

struct StockInfoRecord {
    std::string internal_code;
    std::string stock_code;
    std::string stock_name;
    std::string exchange_type;
    int64_t buy_unit = 0;
    int64_t price_step = 0;
    int64_t store_unit = 0;
    double up_price = 0;
    double down_price = 0;
    void Read(const NET_PACK_PARSE& row);
};

// What the model asks of its window.
class ConsignHost {
public:
    virtual ~ConsignHost() = default;
    virtual TradeAccount Account() const = 0;
    virtual const NET_PACK_PARSE& LoginData() const = 0;
    // Hands a message to the controller; false without a post callback.
    virtual bool Post(const INTER_PACK& message) = 0;
    virtual int Box(const std::string& textUtf8, const char* captionUtf8, unsigned type) = 0;
    virtual bool Sign(const OrderSignFields& fields, std::string* signature) = 0;
    virtual void StartTimeLimit(unsigned ms) = 0;
    virtual void StopTimeLimit() = 0;
    virtual bool Visible() const = 0;
    virtual void Focus(int controlId) = 0;
    // The form, the enabled states, the mode or the positions changed.
    virtual void Changed() = 0;
};

class ConsignModel {
public:
    explicit ConsignModel(ConsignHost& host);

    int RequesterId() const { return requester_; }
    // The answers and broadcasts order entry takes (nothing else may fill
    // its queue while a signature is made).
    bool Accepts(const INTER_PACK* message) const;
    // One message of the queue.
    void Handle(const INTER_PACK& message);

    int Mode() const { return mode_; }
    void SetMode(int mode);
    // With the commodity list and positions asked again.
    void Reset();
    // A trade login or logout after the form was set up.
    void OnLogin();

    // The user's edits.
    void SetCodeText(const std::string& code);
    void SetPriceText(const std::string& price) { form_.price = price; }
    void SetQuantityText(const std::string& quantity) { form_.quantity = quantity; }
    void SetOrderNoText(const std::string& orderNo);
    void PriceFocusLost() { RequestMaxAmount(); }

    // The commands.
    void PlaceOrder();
    void LookupCommand();
    void RefreshPositions();
    // A position row double-clicked, named by its code (the summary row
    // and the placeholder name none).
    void PositionDoubleClicked(const std::string& code);
    void OnTimeLimit();
    // Tells the function tree to select child `child` of its first root.
    void SyncTree(int child);

    const ConsignForm& Form() const { return form_; }
    bool FieldEnabled(int controlId) const;
    bool InProgress() const { return inProgress_; }
    bool Busy() const { return busy_; }
    const ConfirmedOrder& Confirmed() const { return confirmed_; }
    // Positions sorted for the grid (codes byte-wise descending).
    const std::vector<PositionRecord>& Positions() const { return positions_; }
    int64_t TotalMarketValue() const;
    // The positions grid's rows; the version changes with every new list.
    TradeListRows PositionRows() const;
    int PositionsVersion() const { return positionsVersion_; }
    std::string LastLoginText() const; // UTF-8
    bool LookupName(const std::string& code, std::string* name) const;
    const std::string& MarketCode() const { return marketCode_; }
    double PriceValue() const;
    int64_t QuantityValue() const;

    std::string ConfirmText() const; // UTF-8

private:
    void ApplyMode();
    void ClearForm(bool keepCode);
    void ClearOrderFields();
    bool Validate();
    void StartOrder();
    void EndOrder();
    void RequestMaxAmount();
    void ShowMaxAmount(bool arrived);
    void LookupStart();
    void SendSyncTransfer(int mode, const std::string& orderNo);
    bool PostRequest(const TradeRequest& request);

    void OnSignedOrderAnswer(const INTER_PACK& message);
    void OnMaxAnswer(const INTER_PACK& message, int command);
    void OnPositionsAnswer(const INTER_PACK& message);
    void OnStockListAnswer(const INTER_PACK& message);
    void OnLookupAnswer(const INTER_PACK& message);
    void OnPrecheckAnswer(const INTER_PACK& message);
    void OnMarket(const INTER_PACK& message);
    void OnSyncTransfer(const INTER_PACK& message);

    ConsignHost& host_;
    int requester_;
    int mode_ = kIntentBuy;
    ConsignForm form_;
    bool tradeLinkUp_ = false;

    bool busy_ = false;
    bool inProgress_ = false;
    bool precheckPending_ = false;
    ConfirmedOrder confirmed_;
    SignOrderRecord kept_;
    std::string orderMarket_;

    std::map<std::string, StockInfoRecord> staging_;
    std::map<std::string, StockInfoRecord> names_;
    std::string marketCode_;

    std::vector<PositionRecord> positions_;
    int positionsVersion_ = 0;

    int64_t maxSell_ = 0;
    int64_t maxBuy_ = 0;
    bool maxSellValid_ = false;
    bool maxBuyValid_ = false;

    bool lookupPending_ = false;
    std::string lookupNo_;
    OrderRecord found_;
    bool dealReady_ = false; // the looked-up order fills the form
};

} // namespace trade
