#pragma once
// What the main window's status bar shows, without a toolkit: the account,
// the state of the quote and trade links and a clock that runs on the
// server's time. Texts are UTF-8, ready for display; the account arrives
// as GBK and is converted here.
//
// The clock is the server time last received plus the ticks elapsed since
// the tick at which it held; until a server time arrives it runs from the
// local clock at construction. The clock source is injectable for tests.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

struct StatusClock {
    std::function<uint32_t()> tick; // milliseconds, wrapping at 32 bits
    std::function<time_t()> now;    // calendar seconds
    // The steady tick count and the system's calendar clock.
    static StatusClock System();
};

class TransStatusModel {
public:
    enum Pane { kAccountPane = 0, kQuoteTextPane = 1, kQuoteIconPane = 2, kTradeTextPane = 3, kTradeIconPane = 4, kClockPane = 5 };
    static constexpr int kPaneCount = 6;
    // The link numbers of a connection status.
    static constexpr int kTradeLink = 0;
    static constexpr int kQuoteLink = 1;

    explicit TransStatusModel(StatusClock clock = StatusClock::System());

    // A login broadcast: the account of the login data (GBK, null or empty
    // when there is none). A logout leaves the last account shown.
    void OnLogin(const char* accountContent);
    // A connection status; false when the link is neither quote nor trade.
    bool OnConnectionStatus(int link, int connected);
    // A server time (yyyymmdd, hhmmss, local to the exchange) and the tick
    // at which it held.
    void OnTimeCorrection(int serverDate, int serverTime, int tick);
    // The clock pane from the clock source.
    void UpdateClock();

    // Empty for the icon panes and outside 0 .. 5.
    const std::string& PaneText(int pane) const;
    bool QuoteOnline() const { return quoteOnline_ != 0; }
    bool TradeOnline() const { return tradeOnline_ != 0; }
    // The seconds the clock pane shows now.
    time_t ClockSeconds() const;

    // "%d年%d月%d日 %02d:%02d:%02d" of the local date and time of t.
    static std::string ClockText(time_t t);
    // The widest text the clock pane is given room for.
    static const char* ClockPaneSample();

private:
    StatusClock clock_;
    time_t timeBase_;
    uint32_t tickAtBase_;
    int quoteOnline_ = 0;
    int tradeOnline_ = 0;
    std::string texts_[kPaneCount];
};
