#pragma once
// The controller: the hub through which the modules talk. It takes every
// posted message and hands it to the thread that handles it (the UI thread
// through the main frame's window, or its own background thread through the
// command list), executes the commands, offers broadcasts to the registered
// receivers, owns the two server links, and keeps the state several modules
// share (login data, login mode, the last market description).
//
// Lock order: receivers lock, then a receiver's queue lock. The command list
// lock, the log ring lock and the link locks are never held together with
// another lock of the controller.
#include "app/AppSettings.h"
#include "app/GlobalConnect.h"
#include "app/QuoteRecord.h"
#include "app/ServerLink.h"
#include "common/AccountInfo.h"
#include "common/CommandMessages.h"
#include "common/NetPack.h"
#include "common/QuotaMark.h"
#include "platform/AutoResetEvent.h"
#include "platform/Lock.h"
#include "platform/StartGatedThread.h"
#include "platform/WindowRegistry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CMainFrame;
class ILogin;
class INetObj;
class INetThread;
class INTER_PACK_NET_SEND;
class IPackRegist;
class IPkRgWnd;
class IProtocol;
class IPCS_RECV_LIST;
class IPCS_SWITCH_QUOTA_VIEW;

// Window messages of the main frame.
constexpr unsigned UM_DELIVER_PACK = platform::WM_USER + 1; // wParam: an INTER_PACK* the frame owns
constexpr unsigned UM_VIEW_ACTIVATE = platform::WM_USER + 2;
constexpr unsigned UM_TRADE_BUTTON_TEXT = platform::WM_USER + 4;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr int ID_QUOTE_LOGIN = 32774;
constexpr int ID_TRADE_LOGOUT = 32777;
constexpr int ID_OFFLINE = 32786;

// The main frame's window handle, kept for the whole process: 0 until the
// frame stores it, and again after the frame is gone.
void SetMainFrameWindow(platform::HWND hwnd);
platform::HWND MainFrameWindow();

// What the controller asks of the main frame (UI thread only).
class GlobalFrame {
public:
    virtual ~GlobalFrame() = default;
    virtual CMainFrame* Frame() = 0;
    // Makes the information dialog from its template, hidden.
    virtual void CreateInfoDialog() = 0;
    virtual void SwitchTradeView(int viewId) = 0;
    virtual void SetLocked(int locked) = 0;
    virtual platform::HWND LockScreenView() = 0;
    virtual void SetQuoteViewKind(int kind) = 0;
    // Lays the views out for the login mode in the frame's own layout.
    virtual void ShowViews(int loginMode) = 0;
    virtual IPkRgWnd* QuotationBoard() = 0;
    virtual IPkRgWnd* TransferBoard() = 0;
};

// Time as the controller reads it; tests inject their own.
struct GlobalClock {
    std::function<uint32_t()> now;            // default: the 32-bit tick count
    std::function<bool(uint32_t*)> lastInput; // tick of the user's last input; unset: never idle-locks
};

class Global {
public:
    static constexpr uint32_t kHeartbeatIdleMs = 30000;
    static constexpr uint32_t kIdleLockMs = 300000;
    static constexpr unsigned kWaitMs = 100;
    static constexpr int kLogRingSlots = 1024;
    static constexpr uint32_t kDropReportMs = 1000;

    // The process's controller: made once the application object exists,
    // destroyed before it. Create returns null when one already exists;
    // Instance returns null before Create and after Destroy.
    static Global* Create(GlobalClock clock = {});
    static void Destroy();
    static Global* Instance();

    explicit Global(GlobalClock clock = {});
    ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // ---- hub ----
    // Hands a clone of the message to its thread; the caller keeps its own.
    // UI-thread messages go to the main frame (0 when there is none: the
    // clone is deleted); the rest join the command list (1).
    int Post(const INTER_PACK* message);
    // The post callback every receiver gets.
    static void PostCallback(const INTER_PACK* message);
    // Dispatch by category; the caller deletes the message afterwards.
    void ProcessPack(INTER_PACK* message);
    // Tells the views a link (1 quote, 0 trade) is up or down.
    void PostLinkStatus(int connected, int link);
    // The main frame's handler of UM_DELIVER_PACK (UI thread): takes the
    // message the post carried, handles it and frees it.
    void OnDeliverPack(platform::WPARAM wParam);
    void HandleCommand(INTER_PACK* message);
    void BroadcastPack(const INTER_PACK* message);
    void BroadcastViewInitData();
    void SwitchQuotaView(const IPCS_SWITCH_QUOTA_VIEW* view);
    // The first commodity of the description and its market, when it has one;
    // otherwise both outputs stay as they were.
    static void FirstCommodityOfMark(const IPCS_QUOTA_MARK* mark, std::string* market, std::string* commodity);
    // The kept description's first commodity, read under the receivers lock.
    void FirstCommodityOfKeptMark(std::string* market, std::string* commodity);
    // A copy of the last market description seen.
    IPCS_QUOTA_MARK KeptMark();

    // The main frame is being created (UI thread): starts the background
    // thread and posts the start-up broadcasts. True only when the thread
    // was started here; the broadcasts are posted either way.
    bool OnMainFrameCreate();

    // The quotation board's records (UI thread): a copy of the board's map,
    // and a full copy of one record out (1), or 0 with out untouched.
    void SetQuoteMap(const QuoteMap& map);
    int FindQuoteRecord(std::string_view market, std::string_view code, QuoteRecord* out) const;

    // Receivers are registered on the UI thread; they get PostCallback.
    void RegisterReceiver(IPackRegist* receiver);
    void UnregisterReceiver(IPackRegist* receiver);
    void SetFrame(GlobalFrame* frame) { frame_ = frame; }

    // ---- subsystems and shared state (UI thread) ----
    // The program's directory, with its trailing separator.
    const std::string& ProgramDirectory() const { return programDirectory_; }
    void SetProgramDirectory(std::string dir) { programDirectory_ = std::move(dir); }
    void SetProtocol(std::unique_ptr<IProtocol> protocol);
    void SetLogin(std::unique_ptr<ILogin> login);
    IProtocol* Protocol() const { return protocol_.get(); }
    ILogin* Login() const { return login_.get(); }
    const NET_PACK_PARSE& LoginData() const { return loginData_; }
    void SetLoginData(const NET_PACK_PARSE& data) { loginData_.CopyFrom(data); }
    const AccountInfo& Account() const { return account_; }
    int LoginMode() const { return loginMode_; }
    void SetLoginMode(int mode) { loginMode_ = mode; }
    int ServerType() const { return serverType_; }
    void SetServerType(int type) { serverType_ = type; }

    // Takes over the login service's connections after a login of the given
    // mode bits (1 quote, 2 trade): the login data and account, the links,
    // the receive callbacks, and the socket threads resumed.
    void TakeOverConnections(int mode);
    // Closes a link's connection through the login service, under the link
    // lock, so no send uses it while it goes. Every close of a logged-in
    // connection comes here (a new login first closes the old ones).
    void CloseConnection(int link);
    // The release before the frame closes: socket threads paused, background
    // thread stopped, connections closed through their links, rings emptied.
    // The result of stopping the thread.
    int ReleaseConnections();

    // ---- connection control (UI thread) ----
    // Logs in or out by command bits (1 quote, 2 trade, 4 quote offline,
    // 8 trade logout): 1 when the change happened, 0 when the user gave up
    // the login. With updateMode the login mode becomes what succeeded.
    int Connect(int bits, bool updateMode);
    // The bits the last login gave (the login service's mode).
    int LastLoginBits() const;
    // True while Connect waits in a login dialog.
    bool LoggingIn() const { return loggingIn_; }
    // At the main frame's creation: a link of the login mode that its peer
    // closed before the frame existed (its loss had no window to go to) is
    // reported now as a loss would be. The mode bits reported (1, 2).
    int ReportLinksLostBeforeFrame();
    // Removes the data manager from the receivers and releases it; unless
    // removeOnly, registers it again and starts it online or offline.
    void RegisterDataMgr(bool removeOnly, bool online);
    void SetDataMgr(std::unique_ptr<DataMgrHandle> manager);
    DataMgrHandle* DataMgr() const { return dataMgr_.get(); }
    void SetConnectHooks(std::unique_ptr<ConnectHooks> hooks);
    // The release before the main window closes; runs once, later calls
    // return the first result.
    int ReleaseBeforeExitMainFrame();
    // Destroys the login service, the data manager and the protocol, in
    // this order, after the release step (idempotent).
    void ReleaseSubsystems();

    // ---- links and background thread ----
    ServerLink& QuoteLink() { return quote_; }
    ServerLink& TradeLink() { return trade_; }
    ServerLink& Link(int link) { return link == ServerLink::Trade ? trade_ : quote_; }

    // Starts the thread once; false when it already runs or cannot start.
    bool StartBackgroundThread();
    // 1 when no thread runs any more.
    int StopBackgroundThread();
    bool HasBackgroundThread() const { return thread_ != nullptr; }

    // Socket thread callbacks; the link is the thread's user data.
    static int OnQuoteReceive(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b);
    static int OnTradeReceive(INetThread* thread, INetObj* connection, int event, intptr_t a, intptr_t b);
    void OnConnectionLost(ServerLink& link, INetObj* connection);

    // Steps of the background loop (background thread only once it runs).
    void DrainReceiveRing(int link);
    void DrainLogRing();
    void CheckServerError(const IPCS_RECV_LIST* list);
    void SendHeartbeats();
    void CheckIdleLock();
    void ProcessNetPack(INTER_PACK* message);
    int SendNetPack(INTER_PACK_NET_SEND* message);
    // An encoded trading request on the trade link, its requester noted for
    // the answer.
    int SendTrading(const NET_PACK& encoded, int requester, uint32_t now);

    // Queues a log message for the background thread (any thread); deleted
    // when the ring is full.
    void PushLog(std::unique_ptr<IPCS_LOG_MES> message);
    // Reads base2.dat (UI thread, before any other thread of the controller).
    bool LoadSettings(const std::string& path);
    const APP_SET& Settings() const { return settings_; }
    uint32_t ModuleMask() const { return moduleMask_; }
    void SetModuleMask(uint32_t mask) { moduleMask_ = mask; }

    size_t CommandCount() const;
    // Runs what the command list holds on the calling thread, as the
    // background thread would; only while that thread does not run.
    size_t RunCommandsNow();
    uint32_t Now() const;
    // Completed passes of the background loop, and a wait for more of them
    // (for tests that step an injected clock).
    uint64_t PassCount() const;
    bool WaitForPasses(uint64_t target, unsigned timeoutMs) const;
    void Wake() { workEvent_.Set(); }

private:
    void BackgroundThreadProc();
    void OnReceive(ServerLink& link, INetObj* connection, int event, intptr_t a, intptr_t b);
    std::unique_ptr<INTER_PACK> PopCommand(size_t* before);
    void ReportDrops();
    void SendAnnouncementRequest(const IPCS_QUOTA_MARK& mark);
    // The log: messages go to the log writer or travel through the log ring.
    void WriteLog(const IPCS_LOG_MES& message);
    void WriteDropLine(const std::string& line);
    void TracePack(const INTER_PACK& message, int count, bool taken);
    // A start or exit line, when module bit 1 is set.
    void LogLine(const std::string& text);
    void LogRawBytes(const ServerLink& link, const unsigned char* bytes, size_t n);
    void LogReceive(const ServerLink& link, const NET_PACK& pack);
    void LogParsedRecord(const NET_PACK_PARSE& record);
    void LogSend(const NET_PACK& pack);

    // Connection control.
    void CloseLink(ServerLink& link);
    void ResetTradeLogin();
    std::unique_ptr<DataMgrHandle> dataMgr_;
    std::unique_ptr<ConnectHooks> connectHooks_;
    bool loggingIn_ = false;
    bool releasedBeforeExit_ = false;
    int releaseResult_ = 1;

    GlobalClock clock_;
    std::string programDirectory_;
    NET_PACK_PARSE loginData_;
    int loginMode_ = 3;
    AccountInfo account_;
    std::unique_ptr<IProtocol> protocol_;
    std::unique_ptr<ILogin> login_;
    GlobalFrame* frame_ = nullptr;

    mutable platform::Lock receiversLock_;
    std::vector<IPackRegist*> receivers_;  // guarded by receiversLock_, not owned
    IPCS_QUOTA_MARK marketDescription_;    // guarded by receiversLock_
    bool announcementSent_ = false;        // guarded by receiversLock_

    APP_SET settings_;
    std::atomic<uint32_t> moduleMask_{0}; // the settings' module mask
    int serverType_ = 0;
    bool idleLocked_ = false;
    uint32_t heartbeatQueued_[2] = {0, 0};
    QuoteMap quoteRecords_;

    ServerLink quote_{*this, ServerLink::Quote};
    ServerLink trade_{*this, ServerLink::Trade};

    mutable platform::Lock commandLock_;
    std::deque<std::unique_ptr<INTER_PACK>> commands_; // guarded by commandLock_

    std::atomic<bool> stop_{false};
    platform::AutoResetEvent workEvent_;
    std::unique_ptr<platform::StartGatedThread> thread_;

    platform::Lock logPushLock_; // several producers
    FixedRing<IPCS_LOG_MES> logRing_{kLogRingSlots};
    std::atomic<uint64_t> logDropped_{0};

    // Drop reports (background thread). Receivers come and go (the data
    // manager on every login change) keeping their counts: each is followed
    // by itself.
    uint32_t lastDropReport_ = 0;
    uint64_t reportedDrops_[3] = {0, 0, 0};
    std::map<const IPackRegist*, uint64_t> receiverDropsSeen_;

    mutable std::mutex passLock_;
    mutable std::condition_variable passChanged_;
    uint64_t passes_ = 0; // guarded by passLock_
};
