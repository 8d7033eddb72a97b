// Connection control with fakes of the login service, the data manager and
// the bank step: what is closed, logged in, registered and shown, in order,
// and which link states reach the receivers.
#include "ConnectFakes.h"

#include "app/GlobalConnect.h"
#include "common/Messages.h"
#include "common/QuotaMark.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace connecttest;

namespace {

struct Status {
    int connected;
    int link;
    bool operator==(const Status&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Status& s) { return os << "{" << s.connected << "," << s.link << "}"; }

class ConnectFixture {
public:
    ConnectFixture()
    {
        auto login = std::make_unique<FakeLogin>(journal);
        fakeLogin = login.get();
        global.SetLogin(std::move(login));
        auto manager = std::make_unique<FakeDataMgr>(journal);
        dataMgr = manager.get();
        global.SetDataMgr(MakeDataMgrHandle(std::move(manager)));
        auto hooks = std::make_unique<FakeHooks>(journal);
        fakeHooks = hooks.get();
        global.SetConnectHooks(std::move(hooks));
        global.RegisterReceiver(&statuses);
        NET_PACK_PARSE stale;
        stale.Alloc(1);
        stale.SetName(0, "password");
        stale.SetValue(0, "old");
        global.SetLoginData(stale);
    }
    ~ConnectFixture() { global.StopBackgroundThread(); }

    // The link states posted so far, in order (the background thread hands
    // them to the receiver).
    std::vector<Status> Statuses()
    {
        const size_t queued = global.CommandCount();
        global.StartBackgroundThread();
        std::vector<Status> out;
        size_t seen = 0;
        for (int tries = 0; tries < 500 && seen < queued; ++tries) {
            for (auto& m : statuses.TakeAll()) {
                ++seen;
                const auto& s = static_cast<const IPCS_NET_CON_STATUS&>(*m);
                out.push_back({s.connected, s.link});
            }
            if (seen < queued)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        global.StopBackgroundThread();
        return out;
    }

    Journal journal;
    Global global;
    FakeLogin* fakeLogin = nullptr;
    FakeDataMgr* dataMgr = nullptr;
    FakeHooks* fakeHooks = nullptr;
    globaltest::Receiver statuses{{IPC_NET_CON_STATUS}};
};

const std::string kSso = "sso:P01:110101199001010000:20120305093005";

std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

struct ConnectCase {
    const char* name;
    int bits;
    std::vector<FakeLogin::Dialog> dialogs;
    std::vector<FakeHooks::Answer> certificate;
    std::vector<FakeHooks::Answer> signOn;
    int result;
    Journal journal;
    std::vector<Status> statuses;
    bool tradeHeld;   // the trade link holds the connection afterwards
    bool loginDataKept;
};

} // namespace

TEST(GlobalConnect, CommandTable)
{
    // The links start empty, so only connections a step itself made are closed.
    const Status t0{0, 0}, t1{1, 0}, q0{0, 1}, q1{1, 1};
    const std::string expired = "box:Error: [7],Msg:[expired],";
    const std::string refused = "box:" + Gbk("证书校验失败，请重试。");
    const std::string refusedWhy = refused + "\nError: [12],Msg:[no],";
    const std::vector<ConnectCase> cases = {
        {"trade logout", 8, {}, {}, {}, 1, {}, {t0}, false, false},
        {"offline", 4, {}, {}, {}, 1, {"dm-release", "dm-release", "dm-start:0"}, {q0}, false, true},
        {"quote login", 1, {{1, 1}}, {}, {}, 1,
         {"dm-release", "login:1", "resume-quote", "dm-release", "dm-start:1"}, {q0, q1}, false, true},
        {"quote login given up", 1, {{0, 0}}, {}, {}, 0, {"dm-release", "login:1"}, {q0}, false, true},
        {"trade login", 2, {{1, 2}}, {}, {}, 1, {"login:2", "resume-trade", "cert", kSso}, {t0, t1},
         true, true},
        {"trade login given up", 2, {{0, 0}}, {}, {}, 0, {"login:2"}, {t0}, false, false},
        {"expired certificate, then a login that passes", 2, {{1, 2}, {1, 2}}, {{false, 7, "expired"}}, {}, 1,
         {"login:2", "resume-trade", "cert", expired, "close-trade", "login:2", "resume-trade", "cert",
          kSso},
         {t0, t1}, true, true},
        {"both, sign-on refused without a reason, then given up", 3, {{1, 3}}, {}, {{false, 3, ""}}, 0,
         {"dm-release", "login:3", "resume-trade", "cert", kSso, refused,
          "resume-quote", "dm-release", "dm-start:1", "close-trade", "dm-release", "close-quote", "login:3"},
         {t0, q0, q1, q0}, false, false},
        {"both, sign-on refused with a reason, then both pass", 3, {{1, 3}, {1, 3}}, {}, {{false, 12, "no"}}, 1,
         {"dm-release", "login:3", "resume-trade", "cert", kSso, refusedWhy,
          "resume-quote", "dm-release", "dm-start:1", "close-trade", "dm-release", "close-quote", "login:3",
          "resume-trade", "cert", kSso, "resume-quote", "dm-release", "dm-start:1"},
         {t0, q0, q1, q0, t1, q1}, true, true},
        {"start-up with only trade chosen", 3, {{1, 2}}, {}, {}, 1,
         {"dm-release", "login:3", "resume-trade", "cert", kSso}, {t0, q0, t1}, true,
         true},
    };
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectFixture f;
        f.fakeLogin->dialogs.assign(c.dialogs.begin(), c.dialogs.end());
        f.fakeHooks->certificate.assign(c.certificate.begin(), c.certificate.end());
        f.fakeHooks->signOn.assign(c.signOn.begin(), c.signOn.end());
        EXPECT_EQ(f.global.Connect(c.bits, false), c.result);
        EXPECT_EQ(f.journal, c.journal);
        EXPECT_EQ(f.global.TradeLink().Holds(&f.fakeLogin->trade), c.tradeHeld);
        EXPECT_FALSE(f.global.LoggingIn());
        // Trade logged out or given up: no password of any login survives.
        const bool hasData = f.global.LoginData().Count() > 0;
        EXPECT_EQ(hasData, c.loginDataKept);
        if (c.tradeHeld) {
            EXPECT_EQ(f.global.LoginData().Value(0), "secret");
        }
        EXPECT_EQ(f.Statuses(), c.statuses);
        EXPECT_EQ(f.global.LoginMode(), 3) << "not in update mode";
    }
}

TEST(GlobalConnect, TheOfflineSwitchClosesOnlyAConnectionTheLinkHolds)
{
    ConnectFixture f;
    // A quote link that lost its connection: the switch closes it (and with
    // it pauses the socket thread).
    f.global.QuoteLink().SetConnection(&f.fakeLogin->quote);
    EXPECT_EQ(f.global.Connect(4, false), 1);
    EXPECT_EQ(f.journal, (Journal{"dm-release", "close-quote", "dm-release", "dm-start:0"}));
    // Again while a relogin dialog tries servers on that thread: the link is
    // empty, so nothing is closed and the attempt's thread keeps running.
    f.journal.clear();
    EXPECT_EQ(f.global.Connect(4, false), 1);
    EXPECT_EQ(f.journal, (Journal{"dm-release", "dm-release", "dm-start:0"}));
}

TEST(GlobalConnect, ATradeLogoutDropsTheLoginServicesCopyOfTheLoginToo)
{
    ConnectFixture f;
    EXPECT_EQ(f.global.Connect(8, false), 1);
    EXPECT_EQ(f.global.LoginData().Count(), 0u);
    EXPECT_EQ(f.fakeLogin->forgotten, 1);
}

TEST(GlobalConnect, UpdateModeTakesTheLoginsModeAndTheFlagIsSetDuringEveryDialog)
{
    ConnectFixture f;
    f.fakeLogin->dialogs = {{1, 2}, {1, 2}};
    f.fakeHooks->certificate = {{false, 1, "x"}};
    int dialogsWithFlag = 0;
    f.fakeLogin->onDialog = [&] { dialogsWithFlag += f.global.LoggingIn() ? 1 : 0; };
    EXPECT_EQ(f.global.Connect(3, true), 1);
    EXPECT_EQ(dialogsWithFlag, 2);
    EXPECT_EQ(f.global.LoginMode(), 2);
    EXPECT_EQ(f.global.LastLoginBits(), 2);

    // Offline in update mode takes the service's mode too; the manager is
    // in the receivers once.
    f.global.Connect(4, true);
    f.global.Connect(4, true);
    EXPECT_EQ(f.global.LoginMode(), 2);
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "dm-start:0"), 2);
}

TEST(GlobalConnect, TheAnnouncementIsAskedOnceAcrossTwoQuoteLogins)
{
    ConnectFixture f;
    f.fakeLogin->dialogs = {{1, 1}, {1, 1}};
    ASSERT_TRUE(f.global.StartBackgroundThread());
    IPCS_QUOTA_MARK mark;
    std::memcpy(mark.mark_code, "KBQ\0\0\0\0\0", 8);
    for (int login = 0; login < 2; ++login) {
        ASSERT_EQ(f.global.Connect(1, false), 1);
        f.global.BroadcastPack(&mark);
        // The request reaches the link through the background thread.
        for (int i = 0; i < 200 && f.fakeLogin->quote.SentFrames().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto sent = f.fakeLogin->quote.SentFrames();
    ASSERT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& s) { return s.command == 325; }), 1);
    EXPECT_EQ(sent[0].objectId, 2);
    EXPECT_EQ(sent[0].serviceKind, 5);
}

TEST(GlobalConnect, ReleaseBeforeExitRunsOnceInItsOrder)
{
    ConnectFixture f;
    f.fakeLogin->dialogs = {{1, 3}};
    ASSERT_EQ(f.global.Connect(3, true), 1);
    ASSERT_TRUE(f.global.StartBackgroundThread());
    f.journal.clear();
    EXPECT_EQ(f.global.ReleaseBeforeExitMainFrame(), 1);
    EXPECT_FALSE(f.global.HasBackgroundThread());
    EXPECT_EQ(f.journal,
              (Journal{"pause-quote", "pause-trade", "dm-release", "close-quote", "close-trade"}));
    EXPECT_FALSE(f.global.QuoteLink().HasConnection());
    EXPECT_FALSE(f.global.TradeLink().HasConnection());
    f.journal.clear();
    EXPECT_EQ(f.global.ReleaseBeforeExitMainFrame(), 1);
    EXPECT_TRUE(f.journal.empty());

    // Then the subsystems go: the login service first (its connections are
    // closed), the manager, the protocol; a second call finds nothing.
    f.global.ReleaseSubsystems();
    EXPECT_EQ(f.global.Login(), nullptr);
    EXPECT_EQ(f.global.DataMgr(), nullptr);
    f.global.ReleaseSubsystems();
}

TEST(GlobalConnect, IdentityCodesAndServerTimeText)
{
    const std::pair<int, const char*> codes[] = {{0, "P01"}, {1, ""}, {2, "C01"}, {80, "C09"}, {3, ""}, {-1, ""}};
    for (const auto& [type, code] : codes)
        EXPECT_EQ(IdentityTypeCode(type), code) << type;
    EXPECT_EQ(SsoServerTime(20120305, 93005), "20120305093005");
    EXPECT_EQ(SsoServerTime(20121231, 235959), "20121231235959");
    EXPECT_EQ(SsoServerTime(20120101, 0), "20120101000000");
    EXPECT_EQ(BankErrorText(-3, "bad"), "Error: [-3],Msg:[bad],");
}

// A link lost during the start-up login, before the main window exists:
// nothing goes to a window then, and the frame's creation reports it, so the
// window runs the same commands as for a loss while it exists.
TEST(GlobalConnect, ALinkLostBeforeTheFrameIsReportedOnceItExists)
{
    ConnectFixture f;
    f.fakeLogin->dialogs = {{1, 3}};
    ASSERT_EQ(f.global.Connect(3, true), 1);
    ASSERT_EQ(MainFrameWindow(), 0u);
    EXPECT_EQ(f.global.ReportLinksLostBeforeFrame(), 0); // no window: nothing to tell
    f.fakeLogin->quote.closedByPeer = true;
    f.fakeLogin->trade.closedByPeer = true;
    f.global.OnConnectionLost(f.global.QuoteLink(), &f.fakeLogin->quote);
    f.global.OnConnectionLost(f.global.TradeLink(), &f.fakeLogin->trade);

    globaltest::MainFrameScope frame;
    EXPECT_EQ(f.global.ReportLinksLostBeforeFrame(), 3);
    // The relogin and the trade button at once; the link states and the
    // losses through the controller, as the socket threads post them.
    const auto seen = frame.window.Messages();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, WM_COMMAND);
    EXPECT_EQ(seen[0].wParam, static_cast<platform::WPARAM>(ID_QUOTE_LOGIN));
    EXPECT_EQ(seen[1].msg, UM_TRADE_BUTTON_TEXT);
    std::vector<int> lost;
    for (auto& pack : frame.window.TakePacks())
        if (pack->Code() == IPC_CON_DIS)
            lost.push_back(static_cast<IPCS_CON_DIS&>(*pack).link);
    EXPECT_EQ(lost, (std::vector<int>{1, 0}));

    // A live link is not reported.
    ConnectFixture live;
    live.fakeLogin->dialogs = {{1, 3}};
    ASSERT_EQ(live.global.Connect(3, true), 1);
    EXPECT_EQ(live.global.ReportLinksLostBeforeFrame(), 0);
}
