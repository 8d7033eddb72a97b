/*
 * Turns login, link and server-time events into ready-made pane texts, which the window then reads
 * by pane number. Account and link texts change as soon as their event arrives, while the clock
 * text changes only when UpdateClock is called; a time correction on its own just moves the base
 * from which the next UpdateClock counts.
 */
#include "app/TransStatusModel.h"

#include "datamgr/QuoteRequests.h"

#include "platform/TextCodec.h"
#include "platform/TickCount.h"

#include <cstdio>

StatusClock StatusClock::System()
{
    return {[] { return platform::TickCount32(); }, [] { return std::time(nullptr); }};
}

namespace {

const std::string kEmpty;

} // namespace

// clock_ must stay declared ahead of the two bases in the class: both are initialised by calling
// it.
TransStatusModel::TransStatusModel(StatusClock clock)
    : clock_(std::move(clock)), timeBase_(clock_.now()), tickAtBase_(clock_.tick())
{
    texts_[kAccountPane] = "用户未登录";
    texts_[kQuoteTextPane] = "行情在线";
    texts_[kTradeTextPane] = "交易在线";
    texts_[kClockPane] = ClockPaneSample();
}

const char* TransStatusModel::ClockPaneSample() { return "2012年01月01日 00:00:00"; }

void TransStatusModel::OnLogin(const char* accountContent)
{
    texts_[kAccountPane] = "用户帐号：" + platform::GbkToUtf8(accountContent != nullptr ? accountContent : "");
}

bool TransStatusModel::OnConnectionStatus(int link, int connected)
{
    if (link == kQuoteLink) {
        quoteOnline_ = connected;
        texts_[kQuoteTextPane] = connected != 0 ? "行情在线" : "行情断线";
        return true;
    }
    if (link == kTradeLink) {
        tradeOnline_ = connected;
        texts_[kTradeTextPane] = connected != 0 ? "交易在线" : "交易断线";
        return true;
    }
    return false;
}

void TransStatusModel::OnTimeCorrection(int serverDate, int serverTime, int tick)
{
    timeBase_ = DateTimeToTime(serverDate, serverTime);
    // The tick arrives as a signed int, so one past 2^31 is negative here; the cast restores its
    // 32-bit pattern for the unsigned subtraction.
    tickAtBase_ = static_cast<uint32_t>(tick);
}

time_t TransStatusModel::ClockSeconds() const
{
    // Unsigned difference: right across the 32-bit wrap of the tick.
    return timeBase_ + static_cast<time_t>(platform::TicksSince(tickAtBase_, clock_.tick()) / 1000);
}

void TransStatusModel::UpdateClock()
{
    std::string text = ClockText(ClockSeconds());
    // A time that cannot be converted leaves the previous clock text in place.
    if (!text.empty())
        texts_[kClockPane] = std::move(text);
}

std::string TransStatusModel::ClockText(time_t t)
{
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return {};
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d年%d月%d日 %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

const std::string& TransStatusModel::PaneText(int pane) const
{
    return pane >= 0 && pane < kPaneCount ? texts_[pane] : kEmpty;
}
