/*
 * Copies one row of an order answer into an OrderRecord and supplies the texts shown for its
 * status and direction. Read comes first: the two text methods look only at the codes it stored.
 */
#include "trade/OrderRecord.h"

#include "common/NetPack.h"
#include "platform/TextCodec.h"
#include "protocol/TradeAnswer.h"

#include <map>

namespace trade {

// Assigns each field, so a record used again keeps nothing of the row before. The two prices go
// through ReadMoney, which gives thousandths, while amounts and times are plain numbers.
void OrderRecord::Read(const NET_PACK_PARSE& row)
{
    position_str = ReadNumber(row, "position_str");
    stock_account = ReadText(row, "stock_account");
    stock_code = ReadText(row, "stock_code");
    stock_name = ReadText(row, "stock_name");
    entrust_no = ReadText(row, "entrust_no");
    entrust_time = ReadNumber(row, "entrust_time");
    entrust_bs = ReadNumber(row, "entrust_bs");
    entrust_price = ReadMoney(row, "entrust_price");
    entrust_amount = ReadNumber(row, "entrust_amount");
    business_amount = ReadNumber(row, "business_amount");
    business_price = ReadMoney(row, "business_price");
    entrust_status = ReadText(row, "entrust_status");
    status_name = ReadText(row, "status_name");
    report_no = ReadNumber(row, "report_no");
    report_time = ReadNumber(row, "report_time");
    entrust_type = ReadText(row, "entrust_type");
    type_name = ReadText(row, "type_name");
    cancel_info = ReadText(row, "cancel_info");
    entrust_prop = ReadText(row, "entrust_prop");
    entrust_prop_name = ReadText(row, "entrust_prop_name");
    exchange_type = ReadText(row, "exchange_type");
    entrust_way = ReadText(row, "entrust_way");
    entrust_way_name = ReadText(row, "entrust_way_name");
}

const std::string& OrderRecord::StatusText() const
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid after the record is gone. The texts are converted to GBK once, to match the record's
    // other texts.
    static const std::map<std::string, std::string> texts = {
        {"2", platform::Utf8ToGbk("已报")},     {"3", platform::Utf8ToGbk("已报待撤")},
        {"4", platform::Utf8ToGbk("部成待撤")}, {"5", platform::Utf8ToGbk("部撤")},
        {"6", platform::Utf8ToGbk("已撤")},     {"7", platform::Utf8ToGbk("部成")},
        {"8", platform::Utf8ToGbk("已成")},     {"9", platform::Utf8ToGbk("废单")},
        {"W", platform::Utf8ToGbk("待确认")},
    };
    static const std::string undefined = platform::Utf8ToGbk("未定义");
    // The code must match exactly; an empty or unlisted one gives the undefined text. The server's
    // own status_name is not consulted.
    const auto it = texts.find(entrust_status);
    return it == texts.end() ? undefined : it->second;
}

const std::string& OrderRecord::BsText() const
{
    return BsTextOf(entrust_bs);
}

} // namespace trade
