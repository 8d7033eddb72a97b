/*
 * Answers the order functions of the simulated trade server: it checks the account, changes funds,
 * positions and day orders, and writes the result as text rows. An order or a signed cancel takes
 * two requests. PrecheckAnswer stores the values it answered under the account; SignedOrder or
 * Cancel then takes that entry out, rebuilds the signing text from it and verifies the signature
 * before the account changes. SignedOrder goes on to IntentOrder, which freezes funds or units, or
 * to DealOrder, which settles against an earlier intent. The stored entries and account states
 * rely on the caller's lock, not on the mutex here.
 */
#include "OrderDesk.h"

#include "Calendar.h"
#include "banksafe/SignedText.h"
#include "login/BankSignClient.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace exsim {

namespace {

std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }
std::string Int(int64_t v) { return platform::FormatInt(v); }
std::string Money(double v) { return platform::FormatFixed(v, 2); }
int64_t Cents(double v) { return std::llround(v * 100.0); }

// A missing field reads as empty text, so callers cannot tell it from one sent empty; a missing
// password is compared as an empty one.
std::string Text(const TextFields& f, const char* key)
{
    const std::string* v = FindField(f, key);
    return v ? *v : std::string();
}

// The values of one pre-processing answer, as the client signs them.
struct Precheck {
    // 1 is a cancel and 0 an order; the signed request must be for the same action.
    int64_t action = 0;
    std::string code;
    // 1 is a buy, and the code handles other values as a sell.
    int bs = 1;
    double price = 0;
    int64_t amount = 0;
    double balance = 0;
    int64_t date = 0;
    int64_t time = 0;
    std::string entrustNo;
};

// Must give exactly the text the client signed, so a change of format here makes signatures fail.
// Price and balance go in with two decimals although the answer carries three: a price of 12.5 is
// answered as 12.500 and signed as 12.50.
std::string SignTextOf(const Precheck& p, const std::string& fundAccount)
{
    OrderSignFields f;
    f.transType = Int(p.action);
    f.fundAccount = fundAccount;
    f.code = p.code;
    f.bsFlag = Int(p.bs);
    f.price = Money(p.price);
    f.amount = Int(p.amount);
    f.fundAmount = Money(p.balance);
    f.orderMethod = "0";
    f.date = p.date > 0 ? Int(p.date) : std::string();
    // A zero is signed as empty text, which also happens to the time at exactly midnight.
    f.time = p.time > 0 ? Int(p.time) : std::string();
    f.orderNo = p.entrustNo;
    return BankSignClient::SignXml(f);
}

// Null when the account has no position in the code. The pointer leads into s.positions, so it
// should not be kept across a change to that list.
SimPosition* PositionOf(AccountState& s, const std::string& code)
{
    for (SimPosition& p : s.positions)
        if (p.code == code)
            return &p;
    return nullptr;
}

SimOrder* OrderOf(AccountState& s, const std::string& entrustNo)
{
    for (SimOrder& o : s.orders)
        if (o.entrustNo == entrustNo)
            return &o;
    return nullptr;
}

// Packs the local time into decimal digits without a leading zero: 09:05:07 becomes 90507.
int64_t Hhmmss(time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

} // namespace

struct OrderDesk::Impl {
    mutable std::mutex mutex; // guards the fault controls and the counters
    PrecheckFault fault = PrecheckFault::None;
    bool acceptUnsigned = false;
    int verified = 0;
    int refused = 0;
    // Replaced as a whole, and read by Verify, under the mutex.
    std::vector<banksafe::KeyPtr> keys;
    // Not covered by the mutex. PrecheckAnswer overwrites an entry and TakePrecheck removes it.
    std::map<std::string, Precheck> prechecks; // the last one per account

    // Returns a pointer into ctx.accounts, through which ChangePassword writes. *error is set on
    // failure only and tells a wrong password from an unknown account.
    Account* AccountOf(DeskContext& ctx, const std::string& account, const std::string& password, int* error)
    {
        for (Account& a : ctx.accounts) {
            if (a.account != account)
                continue;
            if (a.password != password) {
                *error = kErrWrongPassword;
                return nullptr;
            }
            return &a;
        }
        *error = kErrUnknownAccount;
        return nullptr;
    }

    // The error answer when the account is unknown or the request's password
    // is not its own; nullopt when both are right.
    std::optional<std::string> Refusal(DeskContext& ctx, const std::string& account, const TextFields& f)
    {
        int error = 0;
        if (AccountOf(ctx, account, Text(f, "password"), &error))
            return std::nullopt;
        // Both cases get the same text; the error number still tells them apart.
        return TradeErrorAnswer(error, Gbk("账户或密码错误"));
    }

    // Each call moves one counter: verified at the first key that fits, refused otherwise. An
    // empty signature is refused without trying a key, and with no keys registered nothing
    // verifies. The lock is held throughout, so SetSignerCertificates cannot swap the keys during
    // the loop.
    bool Verify(const std::string& text, const std::string& signature)
    {
        std::lock_guard lock(mutex);
        if (!signature.empty())
            for (const auto& key : keys)
                if (banksafe::VerifyBase64(key.get(), text, signature)) {
                    ++verified;
                    return true;
                }
        ++refused;
        return false;
    }

    // Returns a copy. An unlisted code gets an entry made from the code itself, so callers can
    // take a name without handling a miss.
    SimCommodity CommodityOf(DeskContext& ctx, const std::string& code)
    {
        for (const SimCommodity& c : ctx.lists.Commodities())
            if (c.code == code)
                return c;
        return SimCommodity{code, code, 1.0};
    }

    std::string StockList(DeskContext& ctx)
    {
        TradeAnswerWriter w;
        // The first row carries the error number and text, and the commodity rows follow it, so an
        // empty list still answers success.
        w.Field("error_no", "0");
        w.Field("error_info", "");
        w.EndRow();
        for (const SimCommodity& c : ctx.lists.Commodities()) {
            w.Field("internal_code", c.code);
            w.Field("stock_code", c.code);
            w.Field("stock_name", c.nameGbk);
            w.Field("exchange_type", "KBQ");
            w.Field("buy_unit", "1");
            w.Field("price_step", "10");
            w.Field("store_unit", "1");
            // The limits lie ten percent around the price: 50.00 gives 55.00 and 45.00.
            w.Field("up_price", Money(c.price * 1.1));
            w.Field("down_price", Money(c.price * 0.9));
            w.EndRow();
        }
        return w.Take();
    }

    // The account comes in fund_account for a buy and in stock_account for a sell. Nothing is
    // frozen here, so the amount may have shrunk by the time an order arrives.
    std::string MaxAmount(DeskContext& ctx, const TextFields& f, bool buy)
    {
        const std::string account = Text(f, buy ? "fund_account" : "stock_account");
        if (std::optional<std::string> refused = Refusal(ctx, account, f))
            return *refused;
        AccountState& s = ctx.lists.MutableState(account);
        // Stays 0 when a sell names a code the account has no position in.
        int64_t amount = 0;
        if (buy) {
            const double price = platform::ParseDouble(Text(f, "entrust_price"));
            // Whole units the free funds can pay for: 1000.00 at 300.00 gives 3. A price of zero
            // or less gives 0 without dividing.
            amount = price > 0 ? static_cast<int64_t>(std::floor(s.enableBalance / price)) : 0;
        } else if (const SimPosition* p = PositionOf(s, Text(f, "stock_code"))) {
            amount = p->enable;
        }
        TradeSuccessWriter r;
        r.Row().Field("enable_amount", Int(amount));
        return r.Take();
    }

    // For a cancel the values are read from the stored order, otherwise from the request. Funds
    // and units are neither checked nor frozen here; IntentOrder and DealOrder do that when the
    // signed order comes.
    std::string PrecheckAnswer(DeskContext& ctx, const TextFields& f, std::string* note)
    {
        const std::string account = Text(f, "fund_account");
        if (std::optional<std::string> refused = Refusal(ctx, account, f))
            return *refused;
        PrecheckFault chosen;
        {
            std::lock_guard lock(mutex);
            chosen = fault;
        }
        // Returns before anything is stored, so an earlier pre-processing of the account stays in
        // place.
        if (chosen == PrecheckFault::Error) {
            *note += " error (fault)";
            return TradeErrorAnswer(-80, Gbk("预处理失败"));
        }
        AccountState& s = ctx.lists.MutableState(account);
        Precheck p;
        p.action = platform::ParseInt64(Text(f, "entrust_action"));
        const time_t now = ctx.clock();
        p.date = LocalDate(now);
        p.time = Hhmmss(now);
        if (p.action == 1) {
            SimOrder* o = OrderOf(s, Text(f, "entrust_no"));
            if (!o || !o->IsOpen())
                return TradeErrorAnswer(kErrOrderNotFound, Gbk("委托不存在或不可撤"));
            p.code = o->code;
            p.bs = o->bs;
            p.price = o->price;
            // A cancel covers the undealt rest: 10 ordered with 4 dealt gives 6.
            p.amount = o->amount - o->dealt;
            p.entrustNo = o->entrustNo;
        } else {
            p.code = Text(f, "stock_code");
            p.bs = static_cast<int>(platform::ParseInt64(Text(f, "entrust_bs")));
            p.price = platform::ParseDouble(Text(f, "entrust_price"));
            p.amount = platform::ParseInt64(Text(f, "entrust_amount"));
            // This number goes into the signing text; the order that follows gets another one from
            // IntentOrder or DealOrder.
            p.entrustNo = ctx.lists.NewEntrustNo();
        }
        // Computed before the fault is applied, so 5 units at 10.00 keep a balance of 50.00 even
        // when the answered price becomes 10.01.
        p.balance = p.price * static_cast<double>(p.amount);
        // The fault changes p, which is both answered and stored, so a client that signs the wrong
        // values still passes Verify. If the request keeps the values first asked for, a changed
        // price, amount or code then fails the comparison in SignedOrder. A changed number stops a
        // signed cancel, and after OtherAction TakePrecheck finds no entry for the action asked.
        switch (chosen) {
        case PrecheckFault::Price: p.price += 0.01; break;
        case PrecheckFault::Amount: p.amount += 1; break;
        case PrecheckFault::Code: p.code += "9"; break;
        case PrecheckFault::Number: p.entrustNo += "9"; break;
        case PrecheckFault::OtherAction: p.action = p.action == 1 ? 0 : 1; break;
        default: break;
        }
        // Replaces the account's earlier entry, so of two pre-processings in a row only the second
        // can be signed.
        prechecks[account] = p;
        *note += " action=" + Int(p.action) + " no=" + p.entrustNo;
        TradeSuccessWriter r;
        TradeAnswerWriter& w = r.Row();
        w.Field("entrust_action", Int(p.action));
        w.Field("stock_account", account);
        w.Field("stock_code", p.code);
        w.Field("entrust_bs", Int(p.bs));
        w.Field("entrust_price", platform::FormatFixed(p.price, 3));
        w.Field("entrust_amount", Int(p.amount));
        w.Field("entrust_balance", platform::FormatFixed(p.balance, 3));
        w.Field("entrust_prop", "0");
        w.Field("entrust_date", Int(p.date));
        w.Field("entrust_time", Int(p.time));
        w.Field("entrust_no", p.entrustNo);
        return r.Take();
    }

    // The pre-processing the signed request must have been signed over.
    std::optional<Precheck> TakePrecheck(const std::string& account, int64_t action)
    {
        // An entry of the other action stays where it is. A matching one is erased before the
        // signature is checked, so it serves one signed request: sending that request again, or
        // retrying after a bad signature, needs a new pre-processing.
        const auto it = prechecks.find(account);
        if (it == prechecks.end() || it->second.action != action)
            return std::nullopt;
        Precheck p = it->second;
        prechecks.erase(it);
        return p;
    }

    // The signature covers the stored values, not the fields of this request. That is why the
    // fields are compared with the stored values after Verify; without it a valid signature could
    // carry a different order.
    std::string SignedOrder(DeskContext& ctx, const TextFields& f, std::string* note)
    {
        const std::string account = Text(f, "fund_account");
        if (std::optional<std::string> refused = Refusal(ctx, account, f))
            return *refused;
        const std::optional<Precheck> p = TakePrecheck(account, 0);
        if (!p)
            return TradeErrorAnswer(kErrNoPrecheck, Gbk("没有预处理的委托"));
        if (!Verify(SignTextOf(*p, account), Text(f, "kf_sign_b64"))) {
            *note += " bad signature";
            return TradeErrorAnswer(kErrBadSignature, Gbk("签名验证失败"));
        }
        // The order must be the one pre-processed.
        if (Text(f, "stock_code") != p->code || platform::ParseInt64(Text(f, "entrust_bs")) != p->bs ||
            Cents(platform::ParseDouble(Text(f, "entrust_price"))) != Cents(p->price) ||
            platform::ParseInt64(Text(f, "entrust_amount")) != p->amount || p->amount <= 0)
            return TradeErrorAnswer(kErrBadRequest, Gbk("委托与预处理不符"));
        // An entrust_no names the intent order to deal with; without one the order becomes an
        // intent itself.
        const std::string target = Text(f, "entrust_no");
        return target.empty() ? IntentOrder(ctx, account, *p, note) : DealOrder(ctx, account, *p, target, note);
    }

    // Places the order without dealing. A buy takes its cost out of enableBalance and a sell its
    // units out of enable, while fundBalance and the position's amount wait for the deal. Cancel
    // gives back what is still frozen.
    std::string IntentOrder(DeskContext& ctx, const std::string& account, const Precheck& p, std::string* note)
    {
        AccountState& s = ctx.lists.MutableState(account);
        const double cost = p.price * static_cast<double>(p.amount);
        SimPosition* position = PositionOf(s, p.code);
        // The 1e-9 lets a buy through that costs exactly the free funds when double arithmetic
        // leaves them a hair short.
        if (p.bs == 1 ? s.enableBalance + 1e-9 < cost : (!position || position->enable < p.amount))
            return TradeErrorAnswer(kErrNotEnough, Gbk(p.bs == 1 ? "可用资金不足" : "可卖数量不足"));
        if (p.bs == 1)
            s.enableBalance -= cost;
        else
            position->enable -= p.amount;
        const time_t now = ctx.clock();
        // With a book the number comes from the book, so DealOrder and Cancel can reach the book
        // entry and the day order by the same number.
        std::string number = ctx.intents
                                 ? ctx.intents->Add(p.bs, p.code, account, p.price, p.amount, static_cast<int64_t>(now))
                                 : ctx.lists.NewEntrustNo();
        SimOrder o;
        o.entrustNo = number;
        // Date and time share one decimal number: 20240105 and 93015 make 20240105093015.
        o.entrustTime = static_cast<int64_t>(LocalDate(now)) * 1000000 + Hhmmss(now);
        o.reportTime = Hhmmss(now);
        o.bs = p.bs;
        o.code = p.code;
        o.nameGbk = CommodityOf(ctx, p.code).nameGbk;
        o.price = p.price;
        o.amount = p.amount;
        o.status = "2";
        s.orders.push_back(o);
        *note += " intent " + number;
        TradeSuccessWriter r;
        r.Row().Field("entrust_no", number);
        return r.Take();
    }

    // Settles at the intent's price, for the smaller of its open amount and the amount asked. An
    // intent with 30 open at 10.00, met by an order for 50, deals 30 for 300.00; the other 20 are
    // dropped and not kept as an open order. The checks all come before the first Move, so a
    // refusal leaves funds and positions of both sides unchanged.
    std::string DealOrder(DeskContext& ctx, const std::string& account, const Precheck& p, const std::string& target,
                          std::string* note)
    {
        // The intent order: in an account's day orders, or one of the book's own.
        AccountState* owner = nullptr;
        SimOrder* intent = nullptr;
        for (Account& a : ctx.accounts) {
            AccountState& s = ctx.lists.MutableState(a.account);
            if (SimOrder* o = OrderOf(s, target)) {
                owner = &s;
                intent = o;
                break;
            }
        }
        // The intent may be in the day orders, in the book or in both. Where both have it, the day
        // order supplies side, price and open amount.
        std::optional<IntentEntry> entry = ctx.intents ? ctx.intents->Find(target) : std::nullopt;
        const int intentSide = intent ? intent->bs : entry ? entry->side : 0;
        if ((intent && !intent->IsOpen()) || intentSide == 0 || (!intent && !entry))
            return TradeErrorAnswer(kErrIntentNotFound, Gbk("意向申报不存在"));
        if (intentSide == p.bs)
            return TradeErrorAnswer(kErrBadRequest, Gbk("成交方向与意向申报相同"));
        // This also keeps taker and *owner two different states, which the two moves and the two
        // deal rows below count on.
        if (owner && owner->account == account)
            return TradeErrorAnswer(kErrBadRequest, Gbk("不能与自己的意向申报成交"));
        const double price = intent ? intent->price : entry->price;
        const int64_t open = intent ? intent->amount - intent->dealt : entry->num;
        const int64_t qty = std::min(open, p.amount);
        const double money = price * static_cast<double>(qty);

        AccountState& taker = ctx.lists.MutableState(account);
        SimPosition* held = PositionOf(taker, p.code);
        if (p.bs == 1 ? taker.enableBalance + 1e-9 < money : (!held || held->enable < qty))
            return TradeErrorAnswer(kErrNotEnough, Gbk(p.bs == 1 ? "可用资金不足" : "可卖数量不足"));

        const time_t now = ctx.clock();
        const SimCommodity commodity = CommodityOf(ctx, p.code);
        Move(taker, p.code, commodity, p.bs, price, qty, false);
        if (owner)
            Move(*owner, p.code, commodity, intentSide, price, qty, true);
        if (intent) {
            intent->dealt += qty;
            // With 30 of 50 dealt the status is 7; after another 20 it is 8.
            intent->status = intent->dealt >= intent->amount ? "8" : "7";
        }
        // Reports the same quantity to the book, so its entry keeps step with the day order.
        if (ctx.intents)
            ctx.intents->Take(target, qty);

        const std::string number = ctx.lists.NewEntrustNo();
        SimOrder o;
        o.entrustNo = number;
        o.entrustTime = static_cast<int64_t>(LocalDate(now)) * 1000000 + Hhmmss(now);
        o.reportTime = Hhmmss(now);
        o.bs = p.bs;
        o.code = p.code;
        o.nameGbk = commodity.nameGbk;
        o.price = price;
        o.amount = qty;
        o.dealt = qty;
        o.status = "8";
        taker.orders.push_back(o);
        // Writes one deal row per side. Both carry the taker's number as businessNo, while
        // entrustNo is the side's own order. owner is null when the intent was in the book alone.
        for (AccountState* s : {&taker, owner}) {
            if (!s)
                continue;
            SimDeal d;
            d.date = LocalDate(now);
            d.time = static_cast<int>(Hhmmss(now));
            d.code = p.code;
            d.nameGbk = commodity.nameGbk;
            d.bs = s == &taker ? p.bs : intentSide;
            d.price = price;
            d.amount = qty;
            d.businessNo = platform::ParseInt64(number);
            d.entrustNo = s == &taker ? number : target;
            s->deals.push_back(d);
        }
        *note += " deal " + number + " takes " + target + " x" + Int(qty);
        TradeSuccessWriter r;
        r.Row().Field("entrust_no", number);
        return r.Take();
    }

    // One side of a deal. The intent side froze its funds or units when it
    // was placed.
    static void Move(AccountState& s, const std::string& code, const SimCommodity& c, int bs, double price,
                     int64_t qty, bool frozen)
    {
        const double money = price * static_cast<double>(qty);
        SimPosition* p = PositionOf(s, code);
        if (bs == 1) {
            s.fundBalance -= money;
            // The intent side gave this money up in IntentOrder; taking it again would charge its
            // free funds twice.
            if (!frozen)
                s.enableBalance -= money;
            if (!p) {
                // Starts with no units, so the average below comes out as the price of this deal.
                s.positions.push_back(SimPosition{code, c.nameGbk, 0, 0, price, c.price});
                p = &s.positions.back();
            }
            // Average weighted by units, which must be taken before amount grows: 10 held at 5.00
            // plus 5 more for 40.00 gives 90.00 / 15 = 6.00.
            p->cost = (p->cost * static_cast<double>(p->amount) + money) / static_cast<double>(p->amount + qty);
            p->amount += qty;
            p->enable += qty;
        } else if (p) {
            s.fundBalance += money;
            s.enableBalance += money;
            // A sell leaves cost alone, and the position stays in the list even at 0 units.
            p->amount -= qty;
            if (!frozen)
                p->enable -= qty;
        }
    }

    std::string Cancel(DeskContext& ctx, const TextFields& f, std::string* note)
    {
        const std::string account = Text(f, "fund_account");
        if (std::optional<std::string> refused = Refusal(ctx, account, f))
            return *refused;
        const std::string number = Text(f, "entrust_no");
        const std::string signature = Text(f, "kf_sign_b64");
        bool unsignedOk;
        {
            // Read in a scope of its own, because Verify locks the same mutex later and a
            // std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(mutex);
            unsignedOk = acceptUnsigned;
        }
        // Skips the check only for an empty signature while acceptUnsigned is set; a signature
        // that is present is verified either way.
        if (!(signature.empty() && unsignedOk)) {
            const std::optional<Precheck> p = TakePrecheck(account, 1);
            // The signature covers the pre-processed number, so that number must be the one this
            // request names.
            if (!p || p->entrustNo != number)
                return TradeErrorAnswer(kErrNoPrecheck, Gbk("没有预处理的撤单"));
            if (!Verify(SignTextOf(*p, account), signature)) {
                *note += " bad signature";
                return TradeErrorAnswer(kErrBadSignature, Gbk("签名验证失败"));
            }
        }
        // The order is looked up again because it may have been dealt or ended since the
        // pre-processing; the rest is taken from its present state.
        AccountState& s = ctx.lists.MutableState(account);
        SimOrder* o = OrderOf(s, number);
        if (!o || !o->IsOpen())
            return TradeErrorAnswer(kErrOrderNotFound, Gbk("委托不存在或不可撤"));
        // The undealt part that IntentOrder froze goes back: 10 at 5.00 with 4 dealt frees 30.00
        // for a buy or 6 units for a sell.
        const int64_t rest = o->amount - o->dealt;
        if (o->bs == 1)
            s.enableBalance += o->price * static_cast<double>(rest);
        else if (SimPosition* p = PositionOf(s, o->code))
            p->enable += rest;
        o->status = o->dealt > 0 ? "5" : "6";
        if (ctx.intents)
            ctx.intents->Take(number, rest);
        *note += " cancel " + number + " status " + o->status;
        TradeSuccessWriter r;
        r.Row().Field("entrust_no", number);
        return r.Take();
    }

    // The old password identifies the caller. The new one may have 6 to 20 bytes and is written
    // into the account in place, so later requests must carry it.
    std::string ChangePassword(DeskContext& ctx, const TextFields& f, std::string* note)
    {
        int error = 0;
        Account* a = AccountOf(ctx, Text(f, "fund_account"), Text(f, "password"), &error);
        if (!a)
            return TradeErrorAnswer(error, Gbk(error == kErrWrongPassword ? "原密码错误" : "客户号不存在"));
        const std::string fresh = Text(f, "new_password");
        if (fresh.size() < 6 || fresh.size() > 20)
            return TradeErrorAnswer(kErrBadRequest, Gbk("新密码长度不符"));
        a->password = fresh;
        *note += " changed";
        TradeSuccessWriter r;
        return r.Take();
    }

    // A lookup of an intent order the accounts' day orders do not hold: one
    // of the book's own, answered as an order row.
    std::optional<std::string> BookLookup(DeskContext& ctx, const TextFields& f)
    {
        const std::string number = Text(f, "locate_entrust_no");
        // nullopt leaves the request to the caller of Answer: here when it names an account, and
        // below when a day order has the number.
        if (number.empty() || !ctx.intents || Text(f, "fund_account") != "")
            return std::nullopt;
        for (Account& a : ctx.accounts)
            if (OrderOf(ctx.lists.MutableState(a.account), number))
                return std::nullopt;
        const std::optional<IntentEntry> e = ctx.intents->Find(number);
        if (!e)
            return std::nullopt;
        TradeSuccessWriter r;
        TradeAnswerWriter& w = r.Row();
        w.Field("stock_account", e->account);
        w.Field("stock_code", e->commCode);
        w.Field("stock_name", CommodityOf(ctx, e->commCode).nameGbk);
        w.Field("entrust_no", e->entrustNo);
        w.Field("entrust_bs", Int(e->side));
        w.Field("entrust_price", platform::FormatFixed(e->price, 3));
        // num is taken as the open amount, as in DealOrder, so the row shows no dealt part.
        w.Field("entrust_amount", Int(e->num));
        w.Field("business_amount", "0");
        w.Field("entrust_status", "2");
        return r.Take();
    }
};

OrderDesk::OrderDesk() : impl_(std::make_unique<Impl>()) {}
OrderDesk::~OrderDesk() = default;

// The files are loaded into a local list before the lock is taken, so a failure leaves the keys in
// use unchanged and Verify does not wait for file reading. A second call replaces the keys and
// does not add to them.
bool OrderDesk::SetSignerCertificates(const std::vector<std::string>& files, std::string* error)
{
    std::vector<banksafe::KeyPtr> keys;
    for (const std::string& file : files) {
        banksafe::CertPtr cert = banksafe::LoadCertificate(file, error);
        if (!cert)
            return false;
        // X509_get_pubkey returns a reference of its own, so the key outlives cert, which is
        // released at the end of the pass.
        keys.emplace_back(X509_get_pubkey(cert.get()));
    }
    std::lock_guard lock(impl_->mutex);
    impl_->keys = std::move(keys);
    return true;
}

// Takes effect with the next pre-processing; an entry already stored keeps its values.
void OrderDesk::SetPrecheckFault(PrecheckFault fault)
{
    std::lock_guard lock(impl_->mutex);
    impl_->fault = fault;
}

void OrderDesk::AcceptUnsignedCancels(bool accept)
{
    std::lock_guard lock(impl_->mutex);
    impl_->acceptUnsigned = accept;
}

int OrderDesk::VerifiedSignatures() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->verified;
}

int OrderDesk::RefusedSignatures() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->refused;
}

// The first switch turns other functions away before *note is touched. 431 passes it but can still
// end in nullopt from BookLookup, with *note already set.
std::optional<std::string> OrderDesk::Answer(int function, const TextFields& body, DeskContext& ctx, std::string* note)
{
    switch (function) {
    case 105:
    case 201:
    case 331:
    case 332:
    case 334:
    case 335:
    case 431:
    case 28330: break;
    default: return std::nullopt;
    }
    const TextFields f = !body.empty() && body[0].first == "func" ? TextFields(body.begin() + 1, body.end()) : body;
    *note = "order " + std::to_string(function);
    switch (function) {
    case 105: return impl_->StockList(ctx);
    case 201: return impl_->ChangePassword(ctx, f, note);
    case 331: return impl_->MaxAmount(ctx, f, true);
    case 335: return impl_->MaxAmount(ctx, f, false);
    case 28330: return impl_->PrecheckAnswer(ctx, f, note);
    case 332: return impl_->SignedOrder(ctx, f, note);
    case 334: return impl_->Cancel(ctx, f, note);
    // Reached by 431 alone, since the first switch lets no other unlisted number through.
    default: return impl_->BookLookup(ctx, f);
    }
}

} // namespace exsim
