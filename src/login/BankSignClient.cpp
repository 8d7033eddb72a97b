/*
 * Loads the bank's security library and the HTTP library and uses them for the certificate date
 * check, the single-sign-on login and the signing of orders. StartBankSignClient reads the
 * settings, stores them and calls Init, which has to succeed before the libraries can be used. A
 * login turns its XML into a package, posts that over HTTP and lets the security library judge the
 * answer; signing needs the security library alone. One non-recursive mutex guards the libraries,
 * settings and callbacks, so a method that holds it must not call another that takes it.
 */
#include "login/BankSignClient.h"

#include "banksafe/BankLibraryApi.h"
#include "platform/ProgramDirectory.h"

#include <cstdio>
#include <sys/stat.h>

// A const array has internal linkage by default; the extern declaration in the header is what lets
// other sources link to it.
const char kBankSignStartFailed[] = "无法启动签名认证模块。";

namespace {

constexpr const char* kConfigFileName = "banksafecfg.ini";
constexpr const char* kVersion = "001";
constexpr const char* kAppId = "1010";

// Values go into element text: markup in them must stay text.
std::string XmlEscape(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Element(const char* name, const std::string& value)
{
    return std::string("<") + name + ">" + XmlEscape(value) + "</" + name + ">";
}

// Gives an empty path when the program directory is unknown. Init does not get that far in this
// case, because FindConfigFile fails first for the same reason.
std::string LibraryPath(const char* file)
{
    const auto dir = platform::ProgramDirectory();
    return dir ? platform::JoinPath(*dir, file) : std::string();
}

// Empty text passes, so the length has to be checked elsewhere.
bool IsDigits(const std::string& text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// 00:00 local time of the yyyymmdd date that text begins with.
bool ExpiryMoment(const std::string& text, time_t* moment)
{
    // The text must hold at least eight characters, which CheckCertificateDate ensures: std::stoi
    // throws on an empty piece. The digit check keeps it from throwing on letters.
    const std::string date = text.substr(0, 8);
    if (!IsDigits(date))
        return false;
    struct tm tm {};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(6, 2));
    // Lets mktime work out whether daylight saving time applies on that day.
    tm.tm_isdst = -1;
    // mktime rewrites its argument, so it gets a copy and the fields as read stay available for
    // the comparison. For 20261332 the copy becomes 1 February 2027, and the year 127 no longer
    // matches 126.
    struct tm check = tm;
    const time_t t = mktime(&check);
    // mktime normalises 20261332; such a text is no date.
    if (t == static_cast<time_t>(-1) || check.tm_year != tm.tm_year || check.tm_mon != tm.tm_mon
        || check.tm_mday != tm.tm_mday)
        return false;
    *moment = t;
    return true;
}

} // namespace

void BankSignClient::SetSettings(const BankSignSettings& settings)
{
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

void BankSignClient::SetErrorReporter(std::function<void(const std::string&)> reporter)
{
    std::lock_guard lock(mutex_);
    reporter_ = std::move(reporter);
}

void BankSignClient::SetClock(std::function<time_t()> clock)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

std::string BankSignClient::StartError() const
{
    std::lock_guard lock(mutex_);
    return startError_;
}

// The path is filled in even when the file is missing; only an unknown program directory leaves it
// alone. A directory of that name does not count as the file.
bool BankSignClient::FindConfigFile(std::string* path)
{
    const auto dir = platform::ProgramDirectory();
    if (!dir)
        return false;
    *path = platform::JoinPath(*dir, kConfigFileName);
    struct stat st {};
    return stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Needs the settings beforehand, since the HTTP options are handed over here. On failure the
// reason stays in startError_ until the next Init.
bool BankSignClient::Init()
{
    std::lock_guard lock(mutex_);
    startError_.clear();
    std::string config;
    if (!FindConfigFile(&config)) {
        startError_ = std::string(kConfigFileName) + " is missing or is not a regular file";
        return false;
    }
    const int rc = security_.Init(LibraryPath(BANKSAFE_LIBRARY_FILE), config);
    if (rc != 0) {
        // A library that could not be loaded explains itself through LoadError; one that loaded
        // but refused to start has its own message. Either text is fetched before the library is
        // released.
        startError_ = !security_.LoadError().empty() ? security_.LoadError()
                                                     : "security library: " + security_.GetLastErrorMsg();
        security_.Release();
        return false;
    }
    if (!http_.Init(LibraryPath(HTTPDLL_LIBRARY_FILE), settings_.http)) {
        startError_ = http_.LoadError();
        // Half a client is no client: leave nothing loaded.
        http_.Release();
        // Released directly and not through Release(), which would wait for the mutex this method
        // already holds.
        security_.Release();
        return false;
    }
    return true;
}

void BankSignClient::Release()
{
    std::lock_guard lock(mutex_);
    security_.Release();
    http_.Release();
}

// A false result has two meanings: with a nonzero code the library failed and the message says
// why; with code 0 the certificate has expired or its end date cannot be read, and the message is
// left untouched.
bool BankSignClient::CheckCertificateDate(int* code, std::string* message)
{
    std::lock_guard lock(mutex_);
    std::string notBefore;
    std::string notAfter;
    *code = security_.GetCertDates(&notBefore, &notAfter);
    if (*code != 0) {
        *message = security_.GetLastErrorMsg();
        return false;
    }
    time_t expiry = 0;
    if (notAfter.size() < 8 || !ExpiryMoment(notAfter, &expiry))
        return false;
    const time_t now = clock_ ? clock_() : time(nullptr);
    // With an end date of 20260315 the last good second is 23:59:59 on 14 March; at 00:00 on the
    // 15th the check fails.
    return now < expiry;
}

std::string BankSignClient::LoginXml(const std::string& idType, const std::string& idNo,
                                     const std::string& serverTime)
{
    return Element("VERSION", kVersion) + Element("APPID", kAppId) + Element("IDCTYP", idType)
        + Element("IDCNUM", idNo) + Element("SVRTIME", serverTime);
}

std::string BankSignClient::SignXml(const OrderSignFields& f)
{
    // The inner values are escaped here by Element. Sending the finished block through Element as
    // well would turn its tags into text and escape the values twice.
    const std::string info = Element("TRANSTYPE", f.transType) + Element("FUNDACC", f.fundAccount)
        + Element("CODE", f.code) + Element("BSFLG", f.bsFlag) + Element("PRICE", f.price)
        + Element("AMOUNT", f.amount) + Element("FUNDAMT", f.fundAmount) + Element("ORDERMETHOD", f.orderMethod)
        + Element("DATE", f.date) + Element("TIME", f.time) + Element("ORDERNO", f.orderNo);
    // The signing information is itself XML: it goes in as it is.
    return Element("VERSION", kVersion) + Element("APPID", kAppId) + "<SIGNINFO>" + info + "</SIGNINFO>";
}

bool BankSignClient::SsoLogin(const std::string& idType, const std::string& idNo, const std::string& serverTime,
                              int* code, std::string* message)
{
    std::lock_guard lock(mutex_);
    std::string package;
    *code = security_.CreateSSOPkg(LoginXml(idType, idNo, serverTime), &package);
    if (*code != 0) {
        *message = security_.GetLastErrorMsg();
        return false;
    }
    // A post that fails says why (the certificate check, a refused
    // connection, a time-out), so the box can show the reason.
    if (!http_.Post(settings_.authServletUrl, "Action=loginreq&Token=" + package)) {
        *code = http_.LastPostResult();
        *message = http_.LastPostError();
        return false;
    }
    std::string body;
    std::string header;
    http_.GetResponseContent(&body);
    http_.GetResponseHeader(&header);
    // Here the code is still the 0 from CreateSSOPkg and the message is unchanged, so callers must
    // go by the return value and not by the code.
    if (body.empty())
        return false;
    *code = security_.VerifySSOToken(body);
    if (*code == 0)
        return true;
    *message = security_.GetLastErrorMsg();
    return false;
}

// A positive result is success. -1 returns false quietly, while 0 and the other negative values
// also go to the reporter. The signature is empty after every failure.
bool BankSignClient::SignOrder(const OrderSignFields& fields, std::string* signature)
{
    std::unique_lock lock(mutex_);
    signature->clear();
    const int rc = security_.CreateTokenSign(SignXml(fields), signature);
    if (rc > 0)
        return true;
    signature->clear();
    if (rc == -1)
        return false;
    const std::string text = security_.GetLastErrorMsg();
    // The reporter is copied and the mutex released before the call, because a message box can
    // stay open for long and its handler may use this client again.
    const auto reporter = reporter_;
    lock.unlock();
    // The longest int takes 11 characters, which makes 26 in all, so the text fits. Code -5 with
    // the text abc is reported as "Error: [-5],Msg:[abc],".
    char head[48];
    std::snprintf(head, sizeof head, "Error: [%d],Msg:[", rc);
    if (reporter)
        reporter(head + text + "],");
    return false;
}

// A settings error is returned word for word so the user can correct client.ini. An Init failure
// goes to stderr in detail, and the user gets the general message.
std::string StartBankSignClient(BankSignClient& client)
{
    std::string error;
    const auto settings = LoadBankSignSettings(&error);
    if (!settings)
        return error;
    client.SetSettings(*settings);
    if (!client.Init()) {
        std::fprintf(stderr, "bank signing client: %s\n", client.StartError().c_str());
        return kBankSignStartFailed;
    }
    return {};
}
