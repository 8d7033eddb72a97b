/*
 * Moves messages between the program's modules. A message enters through Post, which clones it and
 * either sends it through the frame's window to OnDeliverPack or appends it to the command list
 * and wakes the background thread. ProcessPack then routes it by category to network handling, to
 * HandleCommand or to BroadcastPack, and the commands and broadcasts may post further messages in
 * turn. The rest sets up, hands over and tears down what those paths rely on: the single instance,
 * the receivers, the login service's connections and the two links. Teardown depends on order: the
 * background thread stops first, connections close while the login service still exists, and only
 * then are the subsystems released.
 */
#include "app/Global.h"

#include "common/Messages.h"
#include "common/PackRegist.h"
#include "common/PkRgWnd.h"
#include "login/ILogin.h"
#include "net/INetTrans.h"
#include "platform/SecureWipe.h"
#include "platform/TickCount.h"
#include "protocol/IProtocol.h"

#include <algorithm>
#include <cstring>

namespace {

std::atomic<platform::HWND> g_mainFrameWindow{0};

// The one controller of the process. Guarded by g_instanceLock for Create
// and Destroy; Instance only loads it.
std::mutex g_instanceLock;
std::atomic<Global*> g_instance{nullptr};

// Upper bound on the characters taken from a password change message; a longer text is cut, so 300
// characters become 256.
constexpr size_t kPasswordLimit = 256;

bool Empty(const PackString& s) { return s.IsNull() || s.Length() == 0; }

} // namespace

// The release store pairs with the acquire load below, so a thread that sees the new handle also
// sees what was written before it was stored.
void SetMainFrameWindow(platform::HWND hwnd) { g_mainFrameWindow.store(hwnd, std::memory_order_release); }
platform::HWND MainFrameWindow() { return g_mainFrameWindow.load(std::memory_order_acquire); }

Global* Global::Create(GlobalClock clock)
{
    // The check and the construction share one lock, so two simultaneous calls cannot both make a
    // controller.
    std::lock_guard guard(g_instanceLock);
    if (g_instance.load() != nullptr)
        return nullptr;
    auto* made = new Global(std::move(clock));
    // Published only after the constructor has finished, so Instance, which takes no lock, cannot
    // return an object still being built.
    g_instance.store(made, std::memory_order_release);
    return made;
}

void Global::Destroy()
{
    std::lock_guard guard(g_instanceLock);
    // Cleared first: a late PostCallback finds no controller rather than a
    // half-destroyed one.
    Global* gone = g_instance.exchange(nullptr);
    // The destructor runs with g_instanceLock held, so nothing it calls may enter Create or
    // Destroy: std::mutex is not recursive. Instance takes no lock and already returns null here.
    delete gone;
}

Global* Global::Instance() { return g_instance.load(std::memory_order_acquire); }

Global::Global(GlobalClock clock) : clock_(std::move(clock))
{
    // Now() calls this function without checking it, and calling an empty std::function throws, so
    // it must be filled in here.
    if (!clock_.now)
        clock_.now = &platform::TickCount32;
    // A delivery the frame never handled (it closed with deliveries still
    // queued) frees its message rather than leaking it.
    platform::SetUndeliveredHandler(UM_DELIVER_PACK, [](platform::WPARAM w, platform::LPARAM) {
        // The parameter is the raw pointer that Post released into the window message. The lambda
        // captures nothing, so it does not depend on the controller still existing.
        delete reinterpret_cast<INTER_PACK*>(w);
    });
}

Global::~Global()
{
    LogLine("In Function: ~Global()");
    // The background thread works with the links, the login service and the command list, so it
    // must stop before any of them is taken apart.
    StopBackgroundThread();
    LogLine("Close transaction global background thread's handle.");
    if (login_) {
        // No callback may reach the links once they are gone: detach, close
        // through the links, then the service stops its socket threads.
        login_->SetQuoteCallback(nullptr);
        login_->SetTradeCallback(nullptr);
        // Must come before login_ is reset, because CloseConnection closes through it. After an
        // earlier ReleaseConnections the links hold nothing, and no connection is closed a second
        // time.
        CloseConnection(ServerLink::Quote);
        CloseConnection(ServerLink::Trade);
        login_->SetQuoteUserData(0);
        login_->SetTradeUserData(0);
    }
    size_t left = 0;
    {
        // Counting and clearing under one lock keeps the logged number equal to what was actually
        // freed.
        platform::LockGuard guard(commandLock_);
        left = commands_.size();
        commands_.clear();
    }
    LogLine("Command package list released, pack number: " + std::to_string(left) + ".");
    // The login service keeps a pointer to the protocol: it goes first. Each
    // line names what this destructor released (the exit may have already).
    if (login_) {
        login_.reset();
        LogLine("Login dll released.");
    }
    if (dataMgr_) {
        dataMgr_.reset();
        LogLine("DataMgr dll released.");
    }
    if (protocol_) {
        protocol_.reset();
        LogLine("Protocol dll released.");
    }
    quote_.ClearRing();
    trade_.ClearRing();
    while (IPCS_LOG_MES* m = logRing_.Pop())
        delete m;
    LogLine("Exit Function: ~Global().");
}

uint32_t Global::Now() const { return clock_.now(); }

// ---- hub ----

int Global::Post(const INTER_PACK* message)
{
    if (message == nullptr)
        return 0;
    // Callers often post messages built on their own stack, which are gone once they return; the
    // clone is what travels on.
    std::unique_ptr<INTER_PACK> clone(message->Clone());
    if (!clone)
        return 0;
    // Tests bit value 2 of the mask: a mask of 6 (binary 110) turns tracing on, 5 (binary 101)
    // does not.
    const bool trace = (ModuleMask() & 2) != 0;
    if (clone->NeedsUIThread()) {
        if (trace)
            TracePack(*clone, -1, false);
        const platform::HWND frame = MainFrameWindow();
        if (frame == 0)
            return 0; // nowhere to go
        // Ownership leaves the unique_ptr because a window message can only carry a plain number.
        // After a successful post the clone belongs to OnDeliverPack or the undelivered handler;
        // after a failed one it is still ours to delete.
        INTER_PACK* raw = clone.release();
        if (platform::PostWindowMessage(frame, UM_DELIVER_PACK, reinterpret_cast<platform::WPARAM>(raw), 0))
            return 1;
        delete raw; // the window went away before it could take it
        return 0;
    }
    {
        platform::LockGuard guard(commandLock_);
        // Traced under the lock: the length is the list's, and the queued
        // message cannot be taken and freed before its line is written.
        if (trace && clone->Code() != IPC_LOG_MES)
            TracePack(*clone, static_cast<int>(commands_.size()), false);
        commands_.push_back(std::move(clone));
    }
    // Set after the lock is released, so the woken thread does not at once block on the list it
    // was woken for.
    workEvent_.Set();
    return 1;
}

// A static function, so receivers need no controller pointer. Messages sent before Create or after
// Destroy are dropped silently.
void Global::PostCallback(const INTER_PACK* message)
{
    if (message == nullptr)
        return;
    if (Global* global = Instance())
        global->Post(message);
}

void Global::ProcessPack(INTER_PACK* message)
{
    if (message == nullptr)
        return;
    switch (message->Category()) {
    case IPC_CATEGORY_NET:
        ProcessNetPack(message);
        break;
    case IPC_CATEGORY_COMMAND:
        HandleCommand(message);
        break;
    case IPC_CATEGORY_TRANSMIT:
        BroadcastPack(message);
        break;
    default:
        break; // figure messages go straight to a view, never through here
    }
}

void Global::OnDeliverPack(platform::WPARAM wParam)
{
    // Takes ownership back from the window message, so the clone is freed on every way out,
    // including an exception. A zero parameter gives a null pointer, which ProcessPack ignores.
    const std::unique_ptr<INTER_PACK> message(reinterpret_cast<INTER_PACK*>(wParam));
    ProcessPack(message.get());
}

void Global::HandleCommand(INTER_PACK* message)
{
    if (message == nullptr)
        return;
    switch (message->Code()) {
    case IPC_SWITCH_TRANS_VIEW:
        if (frame_)
            frame_->SwitchTradeView(static_cast<IPCS_SWITCH_TRANS_VIEW*>(message)->viewId);
        break;
    case IPC_SWITCH_QUOTA_VIEW:
        SwitchQuotaView(static_cast<IPCS_SWITCH_QUOTA_VIEW*>(message));
        break;
    case IPC_CON_DIS: {
        const int link = static_cast<IPCS_CON_DIS*>(message)->link;
        // Posted instead of called, so the logout runs from the frame's message loop after this
        // handler has returned. Link values other than 0 and 1 are ignored.
        if (link == 1 || link == 0)
            platform::PostWindowMessage(MainFrameWindow(), WM_COMMAND,
                                        static_cast<platform::WPARAM>(link == 1 ? ID_OFFLINE : ID_TRADE_LOGOUT), 0);
        break;
    }
    case IPC_PASS_LOCK: {
        if (!frame_)
            break;
        const int lock = static_cast<IPCS_PASS_LOCK*>(message)->lock;
        // The locked state is set before ShowViews below, so the layout is made with the new
        // state. Only a lock value of 1 also activates the lock screen; the layout is redone for
        // any value.
        frame_->SetLocked(lock);
        if (lock == 1)
            platform::PostWindowMessage(frame_->LockScreenView(), UM_VIEW_ACTIVATE, 0, 0);
        frame_->ShowViews(loginMode_);
        break;
    }
    case IPC_PASS_CHANGE: {
        const PackString& text = static_cast<IPCS_PASS_CHANGE*>(message)->password;
        std::string password(text.Get() ? text.Get() : "", std::min(text.Length(), kPasswordLimit));
        // The loop does not stop at the first match, so every field with this name gets the new
        // value. It changes loginData_ before the broadcast below, which hands receivers a copy of
        // it.
        for (unsigned i = 0; i < loginData_.Count(); ++i)
            if (loginData_.Name(i) == "password")
                loginData_.SetValue(i, password.c_str());
        platform::SecureWipe(password); // the login data holds the one copy
        BroadcastViewInitData();
        break;
    }
    case IPC_LOG_MES:
        WriteLog(*static_cast<IPCS_LOG_MES*>(message));
        break;
    default:
        break;
    }
}

void Global::BroadcastPack(const INTER_PACK* message)
{
    if (message == nullptr)
        return;
    std::unique_ptr<IPCS_QUOTA_MARK> announce;
    {
        // Held across the calls to the receivers, so none can be unregistered by another thread in
        // the middle of its Accept or Push.
        platform::LockGuard guard(receiversLock_);
        if (message->Code() == IPC_QUOTA_MARK) {
            marketDescription_.CopyFrom(*message);
            if (!announcementSent_) {
                // Set under the lock and not cleared here, so only the first market description
                // leads to a request; later ones just replace the kept copy.
                announcementSent_ = true;
                announce = std::make_unique<IPCS_QUOTA_MARK>(marketDescription_);
            }
        }
        for (IPackRegist* receiver : receivers_)
            if (receiver->Accept(message))
                receiver->Push(message);
    }
    // Posted once the lock is released: Post takes the command list lock.
    if (announce)
        SendAnnouncementRequest(*announce);
}

void Global::SendAnnouncementRequest(const IPCS_QUOTA_MARK& mark)
{
    // The layout fills the array exactly: 1 tag byte, 4 bytes of request id and 8 bytes of market
    // code make 13. A change to one part needs the size and the offset 5 below to follow.
    unsigned char body[13] = {};
    body[0] = 1; // tag byte; bytes 1 to 4: request id 0
    std::memcpy(body + 5, mark.mark_code, 8);
    INTER_PACK_NET_SEND send;
    send.pack = std::make_unique<NET_PACK>();
    send.pack->objectId = 2;
    send.pack->serviceKind = 5;
    send.pack->command = 325;
    send.pack->flag = 1;
    send.pack->SetData(body, sizeof body);
    // Post clones the message, so the local one and the pack it owns can go when this function
    // returns.
    Post(&send);
}

void Global::BroadcastViewInitData()
{
    IPCS_VIEW_INIT_DATA data;
    // Copied once before the lock is taken; all accepting receivers are pushed the same message.
    data.loginData.CopyFrom(loginData_);
    platform::LockGuard guard(receiversLock_);
    for (IPackRegist* receiver : receivers_)
        if (receiver->Accept(&data))
            receiver->Push(&data);
}

void Global::FirstCommodityOfMark(const IPCS_QUOTA_MARK* mark, std::string* market, std::string* commodity)
{
    if (mark == nullptr || mark->entries.empty())
        return;
    if (commodity)
        *commodity = ReadFixedText(mark->entries.front().comm_code);
    if (market)
        *market = mark->MarkCode();
}

void Global::FirstCommodityOfKeptMark(std::string* market, std::string* commodity)
{
    platform::LockGuard guard(receiversLock_);
    FirstCommodityOfMark(&marketDescription_, market, commodity);
}

IPCS_QUOTA_MARK Global::KeptMark()
{
    platform::LockGuard guard(receiversLock_);
    // The returned copy is constructed before the guard is destroyed, so it is made entirely under
    // the lock and cannot mix two descriptions.
    return IPCS_QUOTA_MARK(marketDescription_);
}

void Global::SwitchQuotaView(const IPCS_SWITCH_QUOTA_VIEW* view)
{
    if (view == nullptr)
        return;
    IPCS_QUOTA_FIGURE_INIT figure;
    figure.viewId = 0;
    INTER_PACK::SetString(figure.marketCode, view->marketCode.Get());
    INTER_PACK::SetString(figure.commodityCode, view->commodityCode.Get());
    // If either code is missing, both are replaced, so that market and commodity belong together.
    // A request with a market but no commodity therefore shows the first commodity of the kept
    // description, in that description's market, not in the requested one. With no entries kept,
    // the codes stay as requested.
    if (Empty(view->marketCode) || Empty(view->commodityCode)) {
        std::string market, commodity;
        FirstCommodityOfKeptMark(&market, &commodity);
        if (!market.empty())
            INTER_PACK::SetString(figure.marketCode, market.c_str());
        if (!commodity.empty())
            INTER_PACK::SetString(figure.commodityCode, commodity.c_str());
    }
    // Target 1 is the quotation board and 5 the transfer board. Any other target leaves the frame
    // alone and goes straight to the completion message.
    if (frame_ && (view->targetView == 1 || view->targetView == 5)) {
        // The kind is set before ShowViews, so the layout is made for the board that then receives
        // the figure.
        frame_->SetQuoteViewKind(view->targetView);
        frame_->ShowViews(loginMode_);
        IPkRgWnd* board = view->targetView == 1 ? frame_->QuotationBoard() : frame_->TransferBoard();
        if (board)
            board->Push(&figure);
    }
    // Posted whether or not a board was switched. It carries the request as it came in, not the
    // codes filled in above.
    IPCS_SWITCH_VIEW_COMPLETE complete;
    complete.view.CopyFrom(*view);
    Post(&complete);
}

bool Global::OnMainFrameCreate()
{
    if (frame_)
        frame_->CreateInfoDialog();
    // The short circuit skips the start when a thread already exists, and the result is then false
    // although the thread is running.
    const bool started = !HasBackgroundThread() && StartBackgroundThread(); // stamps both links

    // The temporary behind get() lives until the end of the statement, which is long enough
    // because Post takes its own clone.
    Post(MakeStatusSet(settings_).get());
    Post(MakeStatusComm(settings_).get());
    for (int sequence : {0, 1}) {
        IPCS_SVR_TYPE type;
        type.serverType = serverType_;
        type.sequence = sequence;
        Post(&type);
    }
    Post(MakeQuotaFont(settings_).get());
    Post(MakeQuotaColor(settings_).get());
    IPCS_LOG_SET log;
    log.CopyFrom(settings_.logSet);
    Post(&log);
    IPCS_QUOTA_REFRESH_TIME refresh;
    refresh.period = 5000;
    refresh.shortPeriod = 1000;
    refresh.count = 5;
    Post(&refresh);
    IPCS_MAIN_INIT init;
    init.mainFrameHandle = MainFrameWindow();
    init.mainFrame = frame_ ? frame_->Frame() : nullptr;
    Post(&init);
    return started;
}

void Global::SetQuoteMap(const QuoteMap& map)
{
    if (&map != &quoteRecords_)
        quoteRecords_ = map;
}

int Global::FindQuoteRecord(std::string_view market, std::string_view code, QuoteRecord* out) const
{
    return quoteRecords_.Get(market, code, out);
}

void Global::RegisterReceiver(IPackRegist* receiver)
{
    if (receiver == nullptr)
        return;
    // Set before the receiver joins the list, so it can already post when its first broadcast
    // arrives.
    receiver->SetPostCallback(&Global::PostCallback);
    platform::LockGuard guard(receiversLock_);
    // A second registration is ignored; a duplicate entry would get every broadcast twice, and one
    // UnregisterReceiver would remove only one of them.
    if (std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end())
        receivers_.push_back(receiver);
}

void Global::UnregisterReceiver(IPackRegist* receiver)
{
    // Waits for a broadcast running on another thread, so once this returns that broadcast no
    // longer uses the receiver. An unknown pointer changes nothing.
    platform::LockGuard guard(receiversLock_);
    const auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
    if (it != receivers_.end())
        receivers_.erase(it);
}

// ---- subsystems ----

void Global::SetProtocol(std::unique_ptr<IProtocol> protocol) { protocol_ = std::move(protocol); }

void Global::SetLogin(std::unique_ptr<ILogin> login) { login_ = std::move(login); }

void Global::TakeOverConnections(int mode)
{
    if (!login_)
        return;
    // Raw received bytes are only for the log: without it each frame is
    // decrypted straight into its packet.
    login_->SetRawDataWanted((ModuleMask() & 256) != 0);
    // The bits are tested separately: mode 3 takes over trade and then quote, mode 2 trade alone.
    // Login data and account are refreshed only with trade, and each keeps its old content when
    // the service has none to give.
    if (mode & 2) {
        if (const NET_PACK_PARSE* pack = login_->GetLoginPack())
            loginData_.CopyFrom(*pack);
        if (const AccountInfo* account = login_->GetAccountInfo())
            account_.Assign(*account);
        trade_.SetConnection(login_->GetTradeConnection());
        login_->SetTradeUserData(reinterpret_cast<intptr_t>(&trade_));
        login_->SetTradeCallback(&Global::OnTradeReceive);
        // Resumed last: the socket thread may call back at once and needs the link, its user data
        // and the callback in place. The quote side below keeps the same order.
        login_->ResumeTradeThread();
    }
    if (mode & 1) {
        quote_.SetConnection(login_->GetQuoteConnection());
        login_->SetQuoteUserData(reinterpret_cast<intptr_t>(&quote_));
        login_->SetQuoteCallback(&Global::OnQuoteReceive);
        login_->ResumeQuoteThread();
    }
}

void Global::CloseConnection(int which)
{
    ServerLink& link = Link(which);
    // The lambda gets the connection the link holds and returns null to leave the link empty. A
    // repeated close finds null and does not reach the login service again.
    link.Change([this, &link](INetTrans* held) -> INetTrans* {
        if (held && login_) {
            if (link.GetKind() == ServerLink::Quote)
                login_->CloseQuoteConnection();
            else
                login_->CloseTradeConnection();
        }
        return nullptr;
    });
}

int Global::ReleaseConnections()
{
    LogLine("In Function: ReleaseBeforeExitMainFrame()");
    // Socket threads are paused before the background thread stops, so received data does not pile
    // up in rings that nobody drains any more.
    if (login_) {
        login_->PauseQuoteThread();
        login_->PauseTradeThread();
    }
    // The result is only logged and returned; the connections are closed whatever it says.
    const int stopped = StopBackgroundThread();
    LogLine("Transaction global background thread stopped, return value: " + std::to_string(stopped) + ".");
    CloseConnection(ServerLink::Quote);
    LogLine("Quota connect deleted.");
    CloseConnection(ServerLink::Trade);
    LogLine("Trans connect deleted.");
    // Emptied only after the threads are dealt with and the connections closed, so that what is
    // freed here is not followed by new arrivals.
    quote_.ClearRing();
    trade_.ClearRing();
    while (IPCS_LOG_MES* m = logRing_.Pop())
        delete m;
    LogLine("Un protocol net packages deleted.");
    LogLine("Exit Function: ~ReleaseBeforeExitMainFrame(), return value: " + std::to_string(stopped) + ".");
    return stopped;
}

size_t Global::CommandCount() const
{
    platform::LockGuard guard(commandLock_);
    return commands_.size();
}
