#pragma once
// The account of the logged-in user, filled from the trade login answer.
// Amounts are 64-bit thousandths. Every text is wiped when it is overwritten
// or the record is destroyed.
#include <cstdint>
#include <string>

struct AccountInfo {
    AccountInfo() = default;
    AccountInfo(const AccountInfo& other) { Assign(other); }
    AccountInfo& operator=(const AccountInfo& other)
    {
        Assign(other);
        return *this;
    }
    ~AccountInfo() { WipeStrings(); }

    // Every field back to empty or 0 (texts wiped).
    void Reset();
    // Copies every field; assigning a record to itself changes nothing.
    void Assign(const AccountInfo& other);

    std::string content_type;
    std::string account_content;
    std::string branch_no;
    std::string stock_account;
    std::string fund_account;
    int64_t online_time = 0;
    std::string client_id;
    std::string client_name;
    int fundaccount_count = 0;
    int money_count = 0;
    int money_type = 0; // 0 to 2
    std::string client_id2; // "client_id" as well
    int64_t enable_balance = 0;
    int64_t enable_balance2 = 0; // "enable_balance" as well
    std::string client_rights;
    std::string bank_no;
    std::string exchange_type;
    std::string exchange_name;
    int64_t login_date = 0;
    int64_t login_time = 0;
    std::string last_op_entrust_way;
    std::string last_op_station;
    std::string last_op_ip;
    std::string bank_trans_flag;
    std::string tabconfirm_flag;
    std::string initpasswd_flag;
    int64_t init_date = 0;
    int64_t last_date = 0;
    std::string company_name;
    std::string message_flag;
    std::string sys_status;
    std::string sys_status_name;
    std::string remark;
    int64_t spare = 0; // nothing fills it
    int identity_type = 0; // from "id_kind"
    std::string id_no;
    int64_t svr_date = 0; // yyyymmdd
    int64_t svr_time = 0; // hhmmss

private:
    // Every text member, in field order.
    template <class F>
    void ForEachString(F&& f);
    void WipeStrings();
};
