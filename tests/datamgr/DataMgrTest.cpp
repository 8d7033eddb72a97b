// The data manager driven pass by pass on a hand-moved clock: requests in,
// replies and quote-server requests out, answers fed back as the controller
// broadcasts them.
#include "datamgr/DataMgr.h"

#include "DataTestSupport.h"
#include "HistoryStoreTestSupport.h"
#include "common/CommandMessages.h"
#include "common/StatusMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace datatest;

namespace {

// Drives one manager with its worker turned off, so nothing happens between passes and the counts
// of replies and sends are exact. A test goes online with StartOnline, hands in a request through
// Feed, reads what the manager posted into `posted`, then feeds an answer carrying the id the
// manager is waiting for, since answers find their requests by id. Run moves the clock where a
// time-out is under test. A request that needs server data gets one reply at once and another when
// the data has come or is given up; Records() holds it in between.
class DataMgrTest : public ::testing::Test {
protected:
    // The worker is turned off before Start, so messages are handled by RunPass alone. The id
    // counter belongs to the fixture and outlives a Release, which lets a restarted manager go on
    // counting.
    DataMgrTest()
    {
        historytest::SetToday(kToday);
        mgr.SetRunWorker(false);
        mgr.SetRequestIds(ids);
    }
    // This body runs before the members are destroyed, so the empty replies that Release posts for
    // open records still find `posted` and the clock in place.
    ~DataMgrTest() override { mgr.Release(); }

    // Leaves the manager started, its opening requests answered and its markets known. The opening
    // sends stay in `posted`, so a test that counts a command used here takes the number before
    // its own request.
    void StartOnline()
    {
        mgr.Start(1);
        AnswerOnlineStart(posted, [this](const INTER_PACK& m) { Feed(m); });
        // The controller broadcasts the posted markets back to the manager.
        std::vector<std::unique_ptr<INTER_PACK>> marks;
        // Cloned before the first one is fed: each Feed runs a pass, which may post more into the
        // collection being read.
        for (const auto* mark : posted.OthersOf<IPCS_QUOTA_MARK>())
            marks.emplace_back(mark->Clone());
        for (const auto& mark : marks)
            Feed(*mark);
    }
    // The pass follows the push, so the replies are in `posted` when Feed returns. ASSERT_TRUE
    // leaves Feed alone: a message that is not accepted fails the test, but the caller runs on.
    void Feed(const INTER_PACK& m)
    {
        ASSERT_TRUE(mgr.Accept(&m)) << m.Code();
        mgr.Push(&m);
        mgr.RunPass();
    }
    // One pass per 100 ms step lets time-outs and resends follow one another as they would in real
    // time; a single jump would give one pass for several due sends. Lengths round up to a full
    // step, and Run(4900) makes 49 passes.
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 100) {
            time.Advance(100);
            mgr.RunPass();
        }
    }
    // Null comes back when OpenFile sets no file, because its result is not looked at here.
    HistoryFile* File(const std::string& market = "KBQ", const std::string& commodity = "A")
    {
        HistoryFile* file = nullptr;
        mgr.History()->OpenFile(market, commodity, &file);
        return file;
    }
    // Needs at least one reply, as back() on an empty container is undefined.
    const IPCS_QUOTA_DATA_RESPOND& LastReply() const { return *posted.replies.back(); }
    // The awaited id changes when a record sends its next pack, so it is read again for each
    // answer. at() throws if the record awaits nothing; a record index past the end of the list is
    // undefined.
    RequestId Awaited(size_t record = 0, size_t i = 0) const
    {
        auto it = mgr.Records().begin();
        std::advance(it, static_cast<std::ptrdiff_t>(record));
        return it->awaitedIds.at(i);
    }
    // Counts the requests the quote store still keeps, unlike `posted`, which also holds sends
    // long answered.
    size_t Pending(int command) const
    {
        size_t n = 0;
        for (const auto& r : mgr.Quotes()->Requests().Requests())
            n += r->Command() == command;
        return n;
    }

    ManualTime time{1000, DateTimeToTime(kToday, kNow - 1), 0};
    DataClock clock{&time};
    RequestIdCounter ids;
    historytest::ScratchDir dir;
    Posted posted;
    // Last on purpose: it is built from the clock, the directory and the sink, and is destroyed
    // before them.
    DataMgr mgr{clock, dir.Path(), posted.Sink()};
};

// One section from 9:00 to 10:00, which gives four 15-minute bars.
std::unique_ptr<IPCS_RECV_LIST> PastSessionsAnswer(RequestId id, int date)
{
    return MakeAnswer(QC_SESSIONS, {{"session_id", Id(id)}, {"mark_code", "KBQ"}, {"close_date", std::to_string(date)}},
                      322,
                      {{{"comm_code", "A"},
                        {"time_num", "1"},
                        {"start_date1", std::to_string(date)},
                        {"start_time1", "90000"},
                        {"end_date1", std::to_string(date)},
                        {"end_time1", "100000"}}});
}

// One tick at 9:20 with price 12. Without `fileable` the header has no start_date, and the store
// cannot file the ticks, though the answer still settles its request.
std::unique_ptr<IPCS_RECV_LIST> PastTicksAnswer(RequestId id, int date, bool fileable = true)
{
    Fields head{{"session_id", Id(id)}, {"mark_code", "KBQ"}, {"comm_code", "A"}};
    if (fileable)
        head.push_back({"start_date", std::to_string(date)});
    return MakeAnswer(QC_TICKS_OF_DATE, head, 298,
                      {{{"date", std::to_string(date)}, {"time", "92000"}, {"cur", "12"}, {"volume", "1"}}});
}

} // namespace

// The first reply is not empty even though no quote has come yet; the record stays open for the
// real one.
TEST_F(DataMgrTest, AQuoteRequestIsAnsweredAtOnceAndAgainWhenTheQuoteArrives)
{
    StartOnline();
    Feed(*Request(QRT_QUOTE, QTT_UP_TO_END, 0));
    ASSERT_EQ(posted.replies.size(), 1u);
    EXPECT_FALSE(LastReply().IsEmptyReply());
    EXPECT_EQ(LastReply().request.requestType, QRT_QUOTE); // the echo
    EXPECT_EQ(mgr.Records().size(), 1u);

    Feed(*QuoteAnswer(posted.LastIdFor(QC_QUOTES, "KBQ"), "KBQ", "A", 12.5f));
    ASSERT_EQ(posted.replies.size(), 2u);
    EXPECT_FLOAT_EQ(LastReply().quote.cur, 12.5f);
    EXPECT_TRUE(mgr.Records().empty());
    // The record is gone, so a later quote under the same id brings no third reply.
    Feed(*QuoteAnswer(posted.LastIdFor(QC_QUOTES, "KBQ"), "KBQ", "A", 13.f));
    EXPECT_EQ(posted.replies.size(), 2u);

    // A type without a planner: one empty reply, nothing kept.
    Feed(*Request(QRT_UNSERVED_19, QTT_UP_TO_END, 0));
    ASSERT_EQ(posted.replies.size(), 3u);
    EXPECT_TRUE(LastReply().IsEmptyReply());
    EXPECT_TRUE(mgr.Records().empty());
}

// Quotes are asked for per market, so the two commodities wait on the same request. The answer
// names only A, yet it closes both records: two replies at once plus two on the answer make four.
TEST_F(DataMgrTest, OneAnswerServesEveryRecordWaitingForIt)
{
    StartOnline();
    auto first = Request(QRT_QUOTE, QTT_UP_TO_END, 0, "KBQ", "A");
    auto second = Request(QRT_QUOTE, QTT_UP_TO_END, 0, "KBQ", "B");
    Feed(*first);
    Feed(*second);
    ASSERT_EQ(mgr.Records().size(), 2u);
    Feed(*QuoteAnswer(posted.LastIdFor(QC_QUOTES, "KBQ"), "KBQ", "A", 12.f));
    EXPECT_EQ(posted.replies.size(), 4u);
    EXPECT_TRUE(mgr.Records().empty());
}

// A past day's 15-minute bars need its sessions and its ticks. These go out one after the other,
// and the second reply waits until both are filed.
TEST_F(DataMgrTest, ASecondPackIsSentOnlyAfterTheFirstIsAnswered)
{
    StartOnline();
    // The day bar marks 10 June as a trading day, so the plan has a day to fetch sessions and
    // ticks for.
    ASSERT_EQ(File()->WriteCurrentYearBars({DayBar(20250609, 9), DayBar(20250610, 10)}), 1);
    auto request = Request(QRT_MIN15, QTT_RANGE, 10);
    request->startDate = request->endDate = 20250610;
    request->startTime = 90000;
    request->endTime = 100000;
    const size_t sessionsBefore = posted.Of(QC_SESSIONS).size();
    Feed(*request);
    ASSERT_EQ(posted.replies.size(), 1u);
    EXPECT_EQ(posted.Of(QC_SESSIONS).size(), sessionsBefore + 1);
    EXPECT_TRUE(posted.Of(QC_TICKS_OF_DATE).empty());

    Feed(*PastSessionsAnswer(Awaited(), 20250610));
    EXPECT_EQ(posted.replies.size(), 1u);
    ASSERT_EQ(posted.Of(QC_TICKS_OF_DATE).size(), 1u);

    Feed(*PastTicksAnswer(Awaited(), 20250610));
    ASSERT_EQ(posted.replies.size(), 2u);
    EXPECT_EQ(LastReply().BarCount(), 4); // 9:15 to 10:00, from the filed sessions and ticks
    // The 9:20 tick falls in the bar ending 9:30, which is index 1.
    EXPECT_FLOAT_EQ(LastReply().bars[1].close, 12.f);
    EXPECT_TRUE(mgr.Records().empty());
}

// Sends fall about 5 s apart, at 0, 5, 10 and 15 s. At 19.9 s there are four, and the last one
// runs out at about 20 s, which ends the request with an empty reply.
TEST_F(DataMgrTest, ALostHistoryAnswerIsSentFourTimesThenAnsweredEmpty)
{
    StartOnline();
    Feed(*Request(QRT_DAY, QTT_UP_TO_END, 100, "ZZ")); // ZZ is not trading: no wait on today
    ASSERT_EQ(posted.Of(QC_CURRENT_YEAR).size(), 1u);
    Run(4900);
    EXPECT_EQ(posted.Of(QC_CURRENT_YEAR).size(), 1u);
    Run(15000);
    const auto sends = posted.Of(QC_CURRENT_YEAR);
    ASSERT_EQ(sends.size(), 4u);
    // A resend repeats the first body unchanged, so it is the same request and not a newly planned
    // one.
    for (const auto* s : sends)
        EXPECT_EQ(s->body, sends[0]->body);
    EXPECT_EQ(posted.replies.size(), 1u);
    Run(5000);
    ASSERT_EQ(posted.replies.size(), 2u);
    EXPECT_TRUE(LastReply().IsEmptyReply());
    EXPECT_TRUE(mgr.Records().empty());
    // Well past another full time-out, to show that the request is over and not merely between two
    // sends.
    Run(20000);
    EXPECT_EQ(posted.Of(QC_CURRENT_YEAR).size(), 4u);
    EXPECT_EQ(posted.replies.size(), 2u);
}

TEST_F(DataMgrTest, AWaitOnTodaysDataEndsEmptyAfterItsTimeOut)
{
    StartOnline();
    Feed(*Request(QRT_QUOTE, QTT_UP_TO_END, 0));
    Run(11000); // twice the 5 s response time-out plus 2 s is the longer wait
    EXPECT_EQ(posted.replies.size(), 1u);
    // Brings the wait to 12.1 s, just past the 12 s limit.
    Run(1100);
    ASSERT_EQ(posted.replies.size(), 2u);
    EXPECT_TRUE(LastReply().IsEmptyReply());
    EXPECT_TRUE(mgr.Records().empty());
}

// Three replies in all: at once, after this year's bars, and after the refusal. A refusal is not a
// failure of the whole request, so the last reply still carries the two bars already filed.
TEST_F(DataMgrTest, HistoryIsFetchedOneYearPerAnswerAndARefusedYearEndsTheRequest)
{
    StartOnline();
    Feed(*Request(QRT_DAY, QTT_UP_TO_END, 100, "ZZ"));
    ASSERT_EQ(posted.Of(QC_CURRENT_YEAR).size(), 1u);
    Feed(*historytest::Answer({295, {{"session_id", Id(Awaited())}, {"mark_code", "ZZ"}, {"comm_code", "A"},
                                     {"date", "20250101"}}},
                              {historytest::BarItem(296, 20250102, "10.00"), historytest::BarItem(296, 20250103, "11.00")}));
    ASSERT_EQ(posted.replies.size(), 2u);
    EXPECT_EQ(LastReply().BarCount(), 2);
    ASSERT_EQ(posted.Of(QC_YEAR_BARS).size(), 1u);
    // With 2025 filed and 98 of the 100 bars still lacking, the next pack asks for the year
    // before, from its first day.
    EXPECT_EQ(BodyDateTime(posted.Of(QC_YEAR_BARS)[0]->body).first, 20240101);

    // The server has nothing for 2024: the same plan again would loop.
    Feed(*historytest::Answer({293, {{"session_id", Id(Awaited())}, {"mark_code", "ZZ"}, {"comm_code", "A"},
                                     {"year", "0"}}},
                              {}));
    EXPECT_EQ(posted.replies.size(), 3u);
    EXPECT_EQ(LastReply().BarCount(), 2);
    EXPECT_TRUE(mgr.Records().empty());
    EXPECT_EQ(posted.Of(QC_YEAR_BARS).size(), 1u);
}

// Three filed days cover the three asked for, so the first reply is also the last: no record and
// no send.
TEST_F(DataMgrTest, ACompleteHistoryIsAnsweredOnceAndKeepsNothing)
{
    StartOnline();
    ASSERT_EQ(File("ZZ")->WriteCurrentYearBars({DayBar(20250611, 9), DayBar(20250612, 10), DayBar(20250613, 11)}), 1);
    const size_t sendsBefore = posted.sends.size();
    Feed(*Request(QRT_DAY, QTT_UP_TO_END, 3, "ZZ"));
    ASSERT_EQ(posted.replies.size(), 1u);
    EXPECT_EQ(LastReply().BarCount(), 3);
    EXPECT_TRUE(mgr.Records().empty());
    EXPECT_EQ(posted.sends.size(), sendsBefore);
}

// Started with 0, the manager finds its markets by the folders under Data/Day. Requests are then
// answered once from what is on disk, however little that is, since there is no server to wait
// for.
TEST_F(DataMgrTest, OfflineTheMarketsOfDataDayAreServedFromTheFilesAlone)
{
    const auto day = std::filesystem::path(dir.Path()) / "Data" / "Day" / "KBQ";
    std::filesystem::create_directories(day);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Start reads it. The name follows 12 leading bytes.
    std::ofstream(day / "A.dat", std::ios::binary) << std::string(12, 'x') << "name-a" << std::string(40, '\0');
    EXPECT_EQ(mgr.Start(0), 1);
    std::vector<std::unique_ptr<INTER_PACK>> marks;
    for (const auto* mark : posted.OthersOf<IPCS_QUOTA_MARK>())
        marks.emplace_back(mark->Clone());
    ASSERT_EQ(marks.size(), 1u);
    Feed(*marks[0]);
    // The file can be opened only once the market has been fed back, hence the order here.
    ASSERT_NE(File(), nullptr);
    ASSERT_EQ(File()->WriteCurrentYearBars({DayBar(20250612, 10), DayBar(20250613, 11)}), 1);

    Feed(*Request(QRT_DAY, QTT_UP_TO_END, 5));
    ASSERT_EQ(posted.replies.size(), 1u);
    // Two bars of the five asked for, and no wait for the rest.
    EXPECT_EQ(LastReply().BarCount(), 2);
    Feed(*Request(QRT_TICKS, QTT_UP_TO_END, 0));
    EXPECT_TRUE(LastReply().IsEmptyReply());
    EXPECT_TRUE(posted.sends.empty());
    EXPECT_TRUE(mgr.Records().empty());
}

// An answer that leaves the files unchanged makes the next plan equal to the last one. The request
// must remember what has been answered, or it would ask for the same ticks forever.
TEST_F(DataMgrTest, TicksTheStoreCannotFileAreAskedOnlyOnce)
{
    StartOnline();
    ASSERT_EQ(File()->WriteCurrentYearBars({DayBar(20250610, 10)}), 1);
    // With the day bar and the sessions filed, the ticks are the one thing missing.
    ASSERT_EQ(File()->WriteSessions(20250610, {Section(20250610, 90000, 100000)}), 1);
    auto request = Request(QRT_MIN15, QTT_RANGE, 10);
    request->startDate = request->endDate = 20250610;
    request->startTime = 90000;
    request->endTime = 100000;
    Feed(*request);
    ASSERT_EQ(posted.Of(QC_TICKS_OF_DATE).size(), 1u);
    Feed(*PastTicksAnswer(Awaited(), 20250610, false));
    EXPECT_EQ(posted.replies.size(), 2u);
    EXPECT_TRUE(mgr.Records().empty());
    // Longer than four sends at 5 s each, so a forgotten resend would show up here.
    Run(30000);
    EXPECT_EQ(posted.Of(QC_TICKS_OF_DATE).size(), 1u);
    EXPECT_EQ(posted.replies.size(), 2u);

    // A day missing both: its sessions filed, its ticks again not. What was
    // answered in this request is not asked again.
    ASSERT_EQ(File()->WriteCurrentYearBars({DayBar(20250610, 10), DayBar(20250611, 11)}), 1);
    request->startDate = request->endDate = 20250611;
    Feed(*request);
    ASSERT_EQ(posted.replies.size(), 3u);
    Feed(*PastSessionsAnswer(Awaited(), 20250611));
    // Two counts the first request's send as well; this request has sent its ticks pack once.
    ASSERT_EQ(posted.Of(QC_TICKS_OF_DATE).size(), 2u);
    Feed(*PastTicksAnswer(Awaited(), 20250611, false));
    EXPECT_EQ(posted.replies.size(), 4u);
    EXPECT_TRUE(mgr.Records().empty());
    EXPECT_EQ(posted.Of(QC_TICKS_OF_DATE).size(), 2u);
}

// Release closes open records with an empty reply and drops what is still queued. An answer that
// belongs to the old connection must not settle a request made on the new one.
TEST_F(DataMgrTest, ReleaseAnswersOpenRequestsAndForgetsTheOldConnectionsAnswers)
{
    StartOnline();
    Feed(*Request(QRT_DAY, QTT_UP_TO_END, 100, "ZZ"));
    const RequestId oldId = Awaited();
    const auto answer = historytest::Answer(
        {295, {{"session_id", Id(oldId)}, {"mark_code", "ZZ"}, {"comm_code", "A"}, {"date", "20250101"}}},
        {historytest::BarItem(296, 20250102, "10.00")});
    // Pushed without Feed, because Feed would run a pass and settle the record before the release.
    mgr.Push(answer.get()); // queued, not yet handled
    mgr.Release();
    ASSERT_EQ(posted.replies.size(), 2u);
    EXPECT_TRUE(LastReply().IsEmptyReply());
    EXPECT_TRUE(mgr.Records().empty());
    EXPECT_EQ(mgr.Quotes(), nullptr);

    const RequestId lastBefore = ids.Last();
    StartOnline();
    EXPECT_GT(posted.LastId(QC_TIME_SYNC), lastBefore); // ids go on, never restart
    Feed(*Request(QRT_DAY, QTT_UP_TO_END, 100, "ZZ"));
    ASSERT_EQ(mgr.Records().size(), 1u);
    // Same market, commodity and year as the new request, but the old id. If ids restarted, the
    // two could be equal and this answer would close the wrong record. The third reply is the new
    // request's immediate one.
    Feed(*answer); // the old answer again, now on the new connection
    EXPECT_EQ(posted.replies.size(), 3u);
    EXPECT_EQ(mgr.Records().size(), 1u);
}

// A view that polls faster than answers arrive must not pile up work. A new poll from the same
// module for the same commodity takes the place of the open record, and the pending server request
// is shared.
TEST_F(DataMgrTest, BoardPollsOfDealsKeepOneRecordAndOneRequestPerCommodity)
{
    StartOnline();
    const std::vector<std::string> codes{"A", "B"};
    for (int poll = 0; poll < 1000; ++poll) {
        for (const auto& code : codes) {
            auto request = Request(QRT_DEALS, QTT_UP_TO_END, 0, "KBQ", code);
            request->requestModule = 6;
            request->requestId = poll;
            Feed(*request);
        }
        // Answers come on every seventh poll only, so up to seven polls overlap one open request.
        // The ids are looked up afresh, since each answered request is followed by a new one.
        if (poll % 7 == 0) {
            for (const auto& code : codes) {
                RequestId id = 0;
                for (const auto& r : mgr.Quotes()->Requests().Requests())
                    if (r->MatchesDeals("KBQ", code))
                        id = r->requestId;
                Feed(*EntriesAnswer(QC_DEALS_FROM, id, "KBQ", code, {{kToday, 100000 + poll, 1}}));
            }
        }
        Run(100);
        ASSERT_LE(mgr.Records().size(), codes.size()) << poll;
        ASSERT_LE(Pending(QC_DEALS_FROM), codes.size()) << poll;
    }
    // Each of the 1000 polls for two commodities gets at least its immediate reply.
    EXPECT_GE(posted.replies.size(), 2000u);
    // The latest poll's echo is what a record answers with.
    Feed(*EntriesAnswer(QC_DEALS_FROM, mgr.Records().front().todayIds.at(0), "KBQ",
                        mgr.Records().front().request->commodityCode.Str(), {{kToday, 120000, 2}}));
    // Poll 999 is the last, and no answer came after poll 994, so a record is still open here with
    // the latest id in its echo.
    EXPECT_EQ(LastReply().request.requestId, 999);
    EXPECT_FALSE(LastReply().IsEmptyReply());
}

// The mask is off at the start, so the first request logs nothing and lines[0] belongs to the
// second one, for B.
TEST_F(DataMgrTest, LogLinesOnlyWithTheManagersModuleBit)
{
    StartOnline();
    Feed(*Request(QRT_QUOTE, QTT_UP_TO_END, 0));
    EXPECT_TRUE(posted.OthersOf<IPCS_LOG_MES>().empty());
    IPCS_LOG_SET set;
    set.moduleMask = DataMgr::kLogModule;
    set.levelMask = 0xFF;
    Feed(set);
    Feed(*Request(QRT_QUOTE, QTT_UP_TO_END, 0, "KBQ", "B"));
    const auto lines = posted.OthersOf<IPCS_LOG_MES>();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0]->title.Str(), "CheckMatch()");
    EXPECT_EQ(lines[0]->module, 8);
    // rfind with position 0 tests for a prefix, as the rest of the text varies.
    EXPECT_EQ(lines[0]->text.Str().rfind("CheckMatch() return 1, commodity name: B, request module: 0", 0), 0u);
    EXPECT_NE(lines[0]->text.Str().find("\n\tToday request Session Id: "), std::string::npos);
    bool listed = false;
    for (const auto* line : lines)
        listed = listed || line->text.Str().rfind("request list: request added: -1", 0) == 0;
    EXPECT_TRUE(listed);
}

// The list has to be written after the record is taken out; written before, it would still show
// the deleted request.
TEST_F(DataMgrTest, TheListLoggedAfterADeletionHoldsOnlyTheRecordsStillOpen)
{
    StartOnline();
    IPCS_LOG_SET set;
    set.moduleMask = DataMgr::kLogModule;
    set.levelMask = 0xFF;
    Feed(set);
    auto quote = Request(QRT_QUOTE, QTT_UP_TO_END, 0);
    quote->requestId = 7;
    Feed(*quote);
    auto days = Request(QRT_DAY, QTT_UP_TO_END, 100, "ZZ");
    days->requestId = 9;
    Feed(*days);
    ASSERT_EQ(mgr.Records().size(), 2u);
    // Searches all lines logged so far, so a count of one also means the deletion was logged once.
    const auto deletedLines = [this](const std::string& head) {
        std::vector<std::string> out;
        for (const auto* line : posted.OthersOf<IPCS_LOG_MES>())
            if (line->text.Str().rfind("request list: " + head, 0) == 0)
                out.push_back(line->text.Str());
        return out;
    };

    Feed(*QuoteAnswer(posted.LastIdFor(QC_QUOTES, "KBQ"), "KBQ", "A", 12.f));
    ASSERT_EQ(mgr.Records().size(), 1u);
    const auto afterQuote = deletedLines("request deleted: 7");
    ASSERT_EQ(afterQuote.size(), 1u);
    EXPECT_NE(afterQuote[0].find("session id: 9"), std::string::npos);
    EXPECT_EQ(afterQuote[0].find("session id: 7"), std::string::npos) << afterQuote[0];

    // The last record gone, no list is left to log.
    Feed(*historytest::Answer({295, {{"session_id", Id(Awaited())}, {"mark_code", "ZZ"}, {"comm_code", "A"},
                                     {"date", "20250101"}}},
                              {historytest::BarItem(296, 20250102, "10.00")}));
    // Awaited() now gives the id of the 2024 pack, which the answer before it caused to be sent.
    Feed(*historytest::Answer({293, {{"session_id", Id(Awaited())}, {"mark_code", "ZZ"}, {"comm_code", "A"},
                                     {"year", "0"}}},
                              {}));
    EXPECT_TRUE(mgr.Records().empty());
    EXPECT_TRUE(deletedLines("request deleted: 9").empty());
}

// Push is called directly, since Feed would empty the queue after each message. The second A
// equals the first and takes no place, so A, B and ZZ's A fill the three places and ZZ's B is
// dropped.
TEST_F(DataMgrTest, AFullInboxDropsAndCountsAndIdenticalQueuedRequestsAreCoalesced)
{
    StartOnline();
    mgr.SetInboxLimit(3);
    for (const char* code : {"A", "B", "A"}) {
        auto request = Request(QRT_F10, QTT_UP_TO_END, 0, "KBQ", code);
        // Equal ids for the two A requests make them identical throughout.
        request->requestId = code[0] == 'A' ? 1 : 2;
        mgr.Push(request.get());
    }
    EXPECT_EQ(mgr.InboxCoalesced(), 1u);
    auto other = Request(QRT_F10, QTT_UP_TO_END, 0, "ZZ", "A");
    mgr.Push(other.get());
    auto more = Request(QRT_F10, QTT_UP_TO_END, 0, "ZZ", "B");
    mgr.Push(more.get());
    EXPECT_EQ(mgr.InboxDropped(), 1u);
    mgr.RunPass();
    EXPECT_EQ(posted.replies.size(), 3u);
    bool logged = false;
    // No log mask was set in this test: a drop is logged regardless.
    for (const auto* line : posted.OthersOf<IPCS_LOG_MES>())
        logged = logged || line->text.Str().find("1 messages dropped") != std::string::npos;
    EXPECT_TRUE(logged);
}
