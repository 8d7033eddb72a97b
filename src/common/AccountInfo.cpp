/*
 * Clears and copies an account record field by field, so that old text is wiped and not merely
 * released. ForEachString holds the one list of string members; WipeStrings runs over it, and
 * Reset and Assign both rely on that wipe before they set anything. Numbers are plain values that
 * Reset zeroes and Assign overwrites.
 */
#include "common/AccountInfo.h"

#include "platform/SecureWipe.h"

// A string member absent from this list is not wiped by Reset or Assign, so a new one has to be
// added here as well as to the copies in Assign. The template is defined in this source file, so
// its callers belong here too.
template <class F>
void AccountInfo::ForEachString(F&& f)
{
    for (std::string* s : {&content_type, &account_content, &branch_no, &stock_account, &fund_account,
                           &client_id, &client_name, &client_id2, &client_rights, &bank_no, &exchange_type,
                           &exchange_name, &last_op_entrust_way, &last_op_station, &last_op_ip,
                           &bank_trans_flag, &tabconfirm_flag, &initpasswd_flag, &company_name,
                           &message_flag, &sys_status, &sys_status_name, &remark, &id_no})
        f(*s);
}

void AccountInfo::WipeStrings()
{
    ForEachString([](std::string& s) { platform::SecureWipe(s); });
}

void AccountInfo::Reset()
{
    WipeStrings();
    // Numbers are not covered by ForEachString; a new one needs its own line here and in Assign.
    online_time = 0;
    fundaccount_count = 0;
    money_count = 0;
    money_type = 0;
    enable_balance = 0;
    enable_balance2 = 0;
    login_date = 0;
    login_time = 0;
    init_date = 0;
    last_date = 0;
    spare = 0;
    identity_type = 0;
    svr_date = 0;
    svr_time = 0;
}

void AccountInfo::Assign(const AccountInfo& other)
{
    // Without this test a self-assignment would wipe the very strings it is about to copy.
    if (&other == this)
        return;
    // Wipe first so that a shorter new text leaves nothing of the old one.
    WipeStrings();
    content_type = other.content_type;
    account_content = other.account_content;
    branch_no = other.branch_no;
    stock_account = other.stock_account;
    fund_account = other.fund_account;
    online_time = other.online_time;
    client_id = other.client_id;
    client_name = other.client_name;
    fundaccount_count = other.fundaccount_count;
    money_count = other.money_count;
    money_type = other.money_type;
    client_id2 = other.client_id2;
    enable_balance = other.enable_balance;
    enable_balance2 = other.enable_balance2;
    client_rights = other.client_rights;
    bank_no = other.bank_no;
    exchange_type = other.exchange_type;
    exchange_name = other.exchange_name;
    login_date = other.login_date;
    login_time = other.login_time;
    last_op_entrust_way = other.last_op_entrust_way;
    last_op_station = other.last_op_station;
    last_op_ip = other.last_op_ip;
    bank_trans_flag = other.bank_trans_flag;
    tabconfirm_flag = other.tabconfirm_flag;
    initpasswd_flag = other.initpasswd_flag;
    init_date = other.init_date;
    last_date = other.last_date;
    company_name = other.company_name;
    message_flag = other.message_flag;
    sys_status = other.sys_status;
    sys_status_name = other.sys_status_name;
    remark = other.remark;
    spare = other.spare;
    identity_type = other.identity_type;
    id_no = other.id_no;
    svr_date = other.svr_date;
    svr_time = other.svr_time;
}
