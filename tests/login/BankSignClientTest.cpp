// The bank signing client against the project's two stand-in libraries and
// the test bank's HTTPS service on 127.0.0.1, with a certificate set made
// for each test.
#include "BankSignFixture.h"
#include "banksafe/SignedText.h"
#include "platform/IniFile.h"
#include "support/ScratchDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <dlfcn.h>
#include <openssl/pem.h>
#include <poll.h>
#include <sys/stat.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Rewrites a PEM private key protected by a pass phrase.
void EncryptKeyFile(const fs::path& path)
{
    // The key has to be in memory before the same path is opened with "wb", because that call
    // empties the file.
    std::string error;
    const banksafe::KeyPtr key = banksafe::LoadPrivateKey(path.string(), &error);
    // ASSERT_TRUE returns from this helper alone, so after a failure here the calling test carries
    // on with whatever key file is on disk.
    ASSERT_TRUE(key) << error;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    char phrase[] = "secret";
    // The length 6 counts the letters of "secret" without the terminator. With the phrase passed
    // directly, the callback and its argument can be null and OpenSSL has no need to ask for one.
    EXPECT_EQ(PEM_write_PrivateKey(f, key.get(), EVP_aes_128_cbc(), reinterpret_cast<unsigned char*>(phrase), 6,
                                   nullptr, nullptr),
              1);
    std::fclose(f);
}

// The fixture's user certificate ends at 12:00 on 31 December 2030 in the tests' zone, yet the
// check works by whole days: 30 December 23:59:59 passes, and one second later the answer is
// already no.
TEST_F(BankSignClientTest, CertificateCountsAsExpiredFromMidnightOfItsExpiryDay)
{
    StartClient();
    const struct {
        time_t now;
        bool valid;
    } cases[] = {
        {Local(2026, 12, 21, 9, 0, 0), true},
        {Local(2030, 12, 30, 23, 59, 59), true},
        {Local(2030, 12, 31, 0, 0, 0), false},    // the expiry day, before the certificate's own expiry hour
        {Local(2030, 12, 31, 12, 0, 1), false},
        {Local(2031, 6, 1, 0, 0, 0), false},
    };
    for (const auto& c : cases) {
        // The clock holds a reference to the current case, so it is set again on each pass and is
        // good only while the array lives.
        client_.SetClock([&c] { return c.now; });
        int code = -99;
        std::string message = "untouched";
        EXPECT_EQ(client_.CheckCertificateDate(&code, &message), c.valid) << c.now;
        // Expiry is an answer and not an error: the result is false but code becomes 0 and the
        // message is left alone. A caller tells it from a failed check by the code, which is -3 in
        // the next test.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(message, "untouched");
    }
}

// StartClient is deliberately absent. The code starts at 0, so the -3 can only have been written
// by the failing check.
TEST_F(BankSignClientTest, CertificateDateWithoutALoadedLibraryFails)
{
    int code = 0;
    std::string message;
    EXPECT_FALSE(client_.CheckCertificateDate(&code, &message));
    EXPECT_EQ(code, -3);
}

TEST_F(BankSignClientTest, SingleSignOnAcceptedAndRefusedByTheBank)
{
    StartClient();
    int code = -99;
    std::string message;
    EXPECT_TRUE(client_.SsoLogin("0", "110101199001011234", "20261221093000", &code, &message)) << message;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bank_.AcceptedCount(), 1);

    // An identity the bank refuses: its code and message come back.
    EXPECT_FALSE(client_.SsoLogin("0", "999999", "20261221093001", &code, &message));
    // The fixture lists 999999 among the refused identities, so the request arrives, is signed
    // properly and is still turned down. The bank's own code and text replace the values left by
    // the first login.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(message, "identity refused");
    EXPECT_EQ(bank_.RefusedCount(), 1);

    // The package must be signed by a key the bank knows.
    client_.Release();
    // The signing key is named in banksafecfg.ini, which is handed over when the client starts.
    // Hence the order: release, rewrite the file, start again. The bank was given user.crt alone,
    // so a package signed with the stranger's key cannot be verified.
    WriteBankConfig("stranger");
    StartClient();
    EXPECT_FALSE(client_.SsoLogin("0", "110101199001011234", "20261221093002", &code, &message));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(message, "signature not verified");
    EXPECT_EQ(bank_.AcceptedCount(), 1);
}

// Shows the two conditions an answer must meet: a signature by the bank's key and the hash of the
// package just created. One token breaks the first, one breaks the second, and one meets both but
// is good for a single use.
TEST_F(BankSignClientTest, TokenMustBeSignedByTheBankAndAnswerThisLogin)
{
    StartClient();
    std::string error;
    auto bankKey = banksafe::LoadPrivateKey((dir_ / "bank.key").string(), &error);
    auto strangerKey = banksafe::LoadPrivateKey((dir_ / "stranger.key").string(), &error);
    ASSERT_TRUE(bankKey && strangerKey) << error;

    // Replaying an accepted answer for a later login does not pass, nor does
    // an accepting answer signed by someone else.
    int code = 0;
    std::string message;
    ASSERT_TRUE(client_.SsoLogin("0", "110101199001011234", "20261221093000", &code, &message));
    SecurityModule direct;
    ASSERT_EQ(direct.Init((dir_ / BANKSAFE_LIBRARY_FILE).string(), (dir_ / "banksafecfg.ini").string()), 0);
    std::string package;
    // The package must be created before any token is offered, since the tokens below are judged
    // against its hash.
    ASSERT_EQ(direct.CreateSSOPkg(BankSignClient::LoginXml("0", "1", "2"), &package), 0);
    // PKGHASH is the SHA-256 of the package in hex, which ties the answer to this one login. The
    // same text is signed twice below, first with the stranger's key and then with the bank's, so
    // the signature alone makes the difference.
    const std::string forged = "<RESULT>0</RESULT><MSG></MSG><IDCNUM>1</IDCNUM><PKGHASH>"
        + banksafe::Sha256Hex(package) + "</PKGHASH>";
    EXPECT_NE(direct.VerifySSOToken(*banksafe::MakeSignedText(strangerKey.get(), forged)), 0);
    // Here the signature is the bank's own, but the answer belongs to a package one character
    // longer, so its hash does not match the one waiting.
    EXPECT_NE(direct.VerifySSOToken(bank_.Answer("Action=loginreq&Token=" + package + "x")), 0);
    const std::string genuine = *banksafe::MakeSignedText(bankKey.get(), forged);
    // The two refusals above have not used up the pending login, so the right token still passes.
    // Its success does use it up, and the identical token fails on the next call.
    EXPECT_EQ(direct.VerifySSOToken(genuine), 0);
    EXPECT_NE(direct.VerifySSOToken(genuine), 0);   // once only
    EXPECT_FALSE(direct.GetLastErrorMsg().empty());
}

TEST_F(BankSignClientTest, ServiceWithAnUntrustedOrMisnamedCertificateIsNotAsked)
{
    // Trusting a different CA fails the peer check; a certificate of the
    // right CA made out to another host fails the host check.
    const fs::path other = dir_ / "other";
    fs::create_directories(other);
    std::string error;
    ASSERT_TRUE(WriteTestPki(other.string(), {}, &error)) << error;
    const fs::path misnamed = dir_ / "misnamed";
    fs::create_directories(misnamed);
    TestPkiOptions elsewhere;
    elsewhere.serverNames = "DNS:bank.example";
    ASSERT_TRUE(WriteTestPki(misnamed.string(), elsewhere, &error)) << error;

    // Each case breaks one check and leaves the other intact. In the first the server keeps the
    // fixture's certificate while the client trusts the CA from "other". In the second, server and
    // client share the CA from "misnamed", so the chain holds, but the name is bank.example while
    // the client connects to 127.0.0.1.
    const struct {
        const char* what;
        const char* caFile;
        fs::path serverDir;
    } cases[] = {
        {"untrusted CA", "other/ca.crt", dir_},
        {"another host's certificate", "misnamed/ca.crt", misnamed},
    };
    for (const auto& c : cases) {
        exchange::BankAuthService bank;
        exchange::BankAuthConfig config;
        config.serverCertFile = (c.serverDir / "server.crt").string();
        config.serverKeyFile = (c.serverDir / "server.key").string();
        config.bankKeyFile = (dir_ / "bank.key").string();
        config.userCertFiles = {(dir_ / "user.crt").string()};
        ASSERT_TRUE(bank.Start(config, &error)) << error;
        // Replaces the fixture's client.ini so that the client goes to this case's service and not
        // to bank_. The CA path is given relative to the program directory.
        WriteText(dir_ / "client.ini",
                  "auth_servlet_host = " + bank.HostAndPort() + "\nauth_ca_file = " + c.caFile + "\n");
        BankSignClient client;
        // Starting succeeds even with the wrong CA or host name; the mismatch shows only when the
        // login opens the connection.
        ASSERT_EQ(StartBankSignClient(client), "") << client.StartError();
        int code = -99;
        std::string message = "untouched";
        EXPECT_FALSE(client.SsoLogin("0", "110101199001011234", "20261221093000", &code, &message)) << c.what;
        // The reason reaches the caller: libcurl's text of the failed TLS check.
        EXPECT_NE(code, 0) << c.what;
        EXPECT_NE(message.find("libcurl error"), std::string::npos) << c.what << ": " << message;
        // Both counters at zero show that the TLS check stopped the client before any login
        // request was handled, so no package reached a service it could not verify.
        EXPECT_EQ(bank.AcceptedCount() + bank.RefusedCount(), 0) << c.what;
    }
}

TEST_F(BankSignClientTest, TheBankServesOthersWhileOneClientHangsAndEndsItAtItsTimeLimit)
{
    // The fixture's service is started again with a limit of 1500 ms per request and a log, so
    // that the silent connection ends within the test's time.
    bank_.Stop();
    std::mutex logMutex;
    std::vector<std::string> lines;
    exchange::BankAuthConfig config;
    config.serverCertFile = (dir_ / "server.crt").string();
    config.serverKeyFile = (dir_ / "server.key").string();
    config.bankKeyFile = (dir_ / "bank.key").string();
    config.userCertFiles = {(dir_ / "user.crt").string()};
    config.requestTimeout = std::chrono::milliseconds(1500);
    // Lines can arrive from the service's own threads while the test runs, hence the mutex. Both
    // it and the list are locals, so the service is stopped before they go out of scope.
    config.log = [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        lines.push_back(line);
    };
    std::string error;
    ASSERT_TRUE(bank_.Start(config, &error)) << error;
    // Must follow Start, because client.ini takes the host and port from the running service.
    WriteClientIni("ca.crt", "");

    // Connected, then silent: it holds a worker, not the service.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(bank_.Port());
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    StartClient();
    int code = -99;
    std::string message;
    EXPECT_TRUE(client_.SsoLogin("0", "110101199001011234", "20261221093000", &code, &message)) << message;
    // Served beside the silent one, not after it: that one is still open.
    pollfd p{silent, POLLIN, 0};
    // A zero timeout only asks for the present state. The result 0 means neither data nor a close
    // has arrived, so the login was finished while the silent connection was still held.
    EXPECT_EQ(poll(&p, 1, 0), 0);

    // The silent one is let go at its time limit: the bank closes it.
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    char byte;
    // A closed connection also counts as readable, so recv decides: 0 for an orderly close, -1 for
    // a reset. A positive count would mean the bank had sent something.
    EXPECT_LE(recv(silent, &byte, 1, 0), 0);
    close(silent);
    // The service is stopped before the lock is taken, so a log call still under way can get the
    // mutex and finish.
    bank_.Stop();

    // One line per request, never the package or the token.
    std::lock_guard lock(logMutex);
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    EXPECT_NE(all.find("200 login request accepted"), std::string::npos) << all;
    EXPECT_NE(all.find("timed out in the TLS handshake"), std::string::npos) << all;
    // The log must not give away the signed package or the identity number used in the login
    // above.
    EXPECT_EQ(all.find("Token"), std::string::npos) << all;
    EXPECT_EQ(all.find("110101199001011234"), std::string::npos) << all;
}

TEST_F(BankSignClientTest, SilentServiceEndsWithTheTimeOut)
{
    // Accepts connections (the kernel completes them) but never speaks.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port is still 0 here, so the kernel picks a free one, and getsockname below reads it
    // back for client.ini.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // Since the connection itself succeeds, it is the overall limit of 300 ms that has to end the
    // login. This file replaces the fixture's, whose limit is 5000 ms.
    WriteText(dir_ / "client.ini", "auth_servlet_host = 127.0.0.1:" + std::to_string(ntohs(addr.sin_port))
                                       + "\nauth_ca_file = ca.crt\nauth_timeout_ms = 300\n");
    StartClient();
    int code = -99;
    std::string message;
    EXPECT_FALSE(client_.SsoLogin("0", "110101199001011234", "20261221093000", &code, &message));
    EXPECT_NE(code, 0);
    EXPECT_NE(message.find("Timeout"), std::string::npos) << message;
    close(fd);
}

TEST_F(BankSignClientTest, OrderSignatureVerifiesWithTheUsersPublicKey)
{
    StartClient();
    // The values go into the XML in this order, from TRANSTYPE to ORDERNO. The last one holds all
    // five characters that XML escapes, so the test also fixes that the escaped text is what gets
    // signed.
    const OrderSignFields fields {"0B", "880001", "600000", "B", "10.50", "100", "1050.00", "0",
                                  "20261221", "093000", "A<1>&\"'"};
    std::string signature;
    ASSERT_TRUE(client_.SignOrder(fields, &signature));

    const std::string expected =
        "<VERSION>001</VERSION><APPID>1010</APPID><SIGNINFO><TRANSTYPE>0B</TRANSTYPE><FUNDACC>880001</FUNDACC>"
        "<CODE>600000</CODE><BSFLG>B</BSFLG><PRICE>10.50</PRICE><AMOUNT>100</AMOUNT><FUNDAMT>1050.00</FUNDAMT>"
        "<ORDERMETHOD>0</ORDERMETHOD><DATE>20261221</DATE><TIME>093000</TIME>"
        "<ORDERNO>A&lt;1&gt;&amp;&quot;&apos;</ORDERNO></SIGNINFO>";
    // The layout is compared as a literal because the signature covers exact bytes: a changed tag,
    // order or escape would make it fail for whoever verifies it.
    EXPECT_EQ(BankSignClient::SignXml(fields), expected);

    std::string error;
    const auto cert = banksafe::LoadCertificate((dir_ / "user.crt").string(), &error);
    ASSERT_TRUE(cert) << error;
    // X509_get_pubkey hands out a reference the caller must free, which KeyPtr takes over. The
    // certificate is the one WriteBankConfig("user") names, so its public key matches the signing
    // key.
    banksafe::KeyPtr publicKey(X509_get_pubkey(cert.get()));
    EXPECT_TRUE(banksafe::VerifyBase64(publicKey.get(), expected, signature));
    // One added space must break the verification; otherwise the check above would prove nothing
    // about the text.
    EXPECT_FALSE(banksafe::VerifyBase64(publicKey.get(), expected + " ", signature));
}

TEST_F(BankSignClientTest, SigningFailureIsReportedWithCodeAndMessage)
{
    std::string shown;
    client_.SetErrorReporter([&shown](const std::string& text) { shown = text; });
    std::string signature = "stale";
    EXPECT_FALSE(client_.SignOrder({}, &signature));   // not started: the module gives -3
    // A failed signing empties the output, so a signature left from an earlier order cannot be
    // sent with this one.
    EXPECT_EQ(signature, "");
    // No library is loaded that could supply a text, so the brackets after Msg stay empty and the
    // code carries the whole reason.
    EXPECT_EQ(shown, "Error: [-3],Msg:[],");
}

TEST_F(BankSignClientTest, StartRefusedWithoutConfigurationOrLibraries)
{
    const struct {
        const char* what;
        std::function<void(const fs::path&)> breakIt;
        const char* why;
    } cases[] = {
        {"no banksafecfg.ini", [](const fs::path& d) { fs::remove(d / "banksafecfg.ini"); }, "banksafecfg.ini"},
        {"no security library", [](const fs::path& d) { fs::remove(d / BANKSAFE_LIBRARY_FILE); }, BANKSAFE_LIBRARY_FILE},
        {"no HTTP library", [](const fs::path& d) { fs::remove(d / HTTPDLL_LIBRARY_FILE); }, HTTPDLL_LIBRARY_FILE},
        {"security library lacking functions",
         [](const fs::path& d) {
             // copy_file refuses to overwrite an existing target by default, so the good library
             // has to go first.
             fs::remove(d / BANKSAFE_LIBRARY_FILE);
             fs::copy_file(BROKEN_LIBRARY, d / BANKSAFE_LIBRARY_FILE);
         },
         "lacks GetLastErrorMsg"},
        {"certificate file missing", [](const fs::path& d) { fs::remove(d / "user.crt"); }, "user.crt"},
        // Refused at once with a reason, never a pass-phrase prompt on the terminal.
        {"key protected by a pass phrase", [](const fs::path& d) { EncryptKeyFile(d / "user.key"); }, "pass phrase"},
        {"key file that is a directory",
         [](const fs::path& d) {
             fs::remove(d / "user.key");
             fs::create_directory(d / "user.key");
         },
         "user.key is not a regular file"},
        {"configuration that is a FIFO",
         [](const fs::path& d) {
             fs::remove(d / "banksafecfg.ini");
             ASSERT_EQ(mkfifo((d / "banksafecfg.ini").c_str(), 0600), 0);
         },
         "banksafecfg.ini is missing or is not a regular file"},
        {"certificate of absurd size",
         [](const fs::path& d) { fs::resize_file(d / "user.crt", 2 * 1024 * 1024); },
         "user.crt is larger than"},
    };
    for (const auto& c : cases) {
        // Each case gets a new directory filled from the intact set, so the damage done by one
        // case cannot cause the failure seen in the next.
        const fs::path d = dir_ / "case";
        fs::remove_all(d);
        fs::create_directories(d);
        for (const char* f : {BANKSAFE_LIBRARY_FILE, HTTPDLL_LIBRARY_FILE, "banksafecfg.ini", "client.ini",
                              "user.crt", "user.key", "bank.crt", "ca.crt"})
            fs::copy_file(dir_ / f, d / f);
        c.breakIt(d);
        // Has to precede the start, which looks for its files in the program directory. TearDown
        // resets the override after the last case.
        platform::SetProgramDirectoryOverride(d.string());
        BankSignClient client;
        // The returned text is the same constant for each of these failures; the particular cause
        // is found in StartError.
        EXPECT_EQ(StartBankSignClient(client), kBankSignStartFailed) << c.what;
        EXPECT_NE(client.StartError().find(c.why), std::string::npos) << c.what << ": " << client.StartError();
        // Nothing usable is left behind half-loaded.
        int code = 0;
        std::string message;
        // In the "no HTTP library" case the security library is intact, and still the date check
        // must fail: a start either provides both libraries or neither.
        EXPECT_FALSE(client.CheckCertificateDate(&code, &message)) << c.what;
    }
}

TEST_F(BankSignClientTest, SecurityLibraryReadsOnlyRegularFilesOfSaneSize)
{
    // A FIFO in the configuration's place must not stall Init (nothing writes to it).
    const fs::path fifo = dir_ / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that did not
    // look at the file type would hang here instead of failing.
    EXPECT_FALSE(banksafe::ReadRegularFile(fifo.string(), 64, "configuration file", &error));
    EXPECT_EQ(error, "the configuration file " + fifo.string() + " is not a regular file");
    WriteText(dir_ / "small.ini", "0123456789");
    // The limit is inclusive. The file has 10 bytes: a limit of 9 refuses it, and a limit of 10
    // returns it whole.
    EXPECT_FALSE(banksafe::ReadRegularFile((dir_ / "small.ini").string(), 9, "configuration file", &error));
    EXPECT_NE(error.find("larger than 9 bytes"), std::string::npos) << error;
    EXPECT_EQ(banksafe::ReadRegularFile((dir_ / "small.ini").string(), 10, "configuration file", &error),
              "0123456789");
}

TEST_F(BankSignClientTest, MalformedSettingsAreNamed)
{
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"auth_servlet_host = evil.example/path?", "auth_servlet_host"},
        {"frame_key = 00\nauth_servlet_hots = bank.example", "auth_servlet_hots"},
        {"auth_timeout_ms = 10s", "auth_timeout_ms"},
        {"auth_connect_timeout_ms = 0", "auth_connect_timeout_ms"},
    };
    for (const auto& c : cases) {
        WriteText(dir_ / "client.ini", std::string(c.line) + "\n");
        BankSignClient client;
        const std::string result = StartBankSignClient(client);
        // Unlike a missing file or library, a bad setting is named in the returned text itself, so
        // the user sees which key to correct.
        EXPECT_NE(result.find(c.key), std::string::npos) << c.line << " -> " << result;
    }
    // The bank's host goes into its address as it is: a name or address and
    // an optional port, nothing else.
    for (const char* host : {"bank.example", "bank.example:443", "127.0.0.1:65535", "[::1]", "[::1]:8443", "a-b.c"}) {
        std::string error;
        const auto settings =
            BankSignSettingsFrom(platform::IniFile::Parse(std::string("auth_servlet_host = ") + host), "/d", &error);
        ASSERT_TRUE(settings) << host << ": " << error;
        // The host is placed between the scheme and the fixed path unchanged, with its port and
        // IPv6 brackets. That is why the forms in the next list must be refused: a slash or an @
        // would change where the address points.
        EXPECT_EQ(settings->authServletUrl, std::string("https://") + host + "/AuthServlet/AuthServlet");
    }
    // A port must lie within 1 to 65535, without sign, leading zero or trailing text. Labels may
    // not be empty or begin or end with a hyphen, and brackets must be closed and hold an IPv6
    // address.
    for (const char* host : {"bank.example:0", "bank.example:65536", "bank.example:", "bank.example:080",
                             "bank.example:443x", "bank.example:+443", "a..b", "-a.example", "a-.example",
                             "bank example", "user@bank.example", "[::1", "[::1]x", "[bank]:443", ":443",
                             "bank.example:443:1", "bank.example/x"}) {
        std::string error;
        EXPECT_FALSE(
            BankSignSettingsFrom(platform::IniFile::Parse(std::string("auth_servlet_host = ") + host), "/d", &error))
            << host;
        EXPECT_NE(error.find("auth_servlet_host"), std::string::npos) << host;
    }

    // An empty file is valid: each setting then takes its default.
    WriteText(dir_ / "client.ini", "");
    std::string error;
    const auto defaults = LoadBankSignSettings(&error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->authServletUrl, "https://127.0.0.1/AuthServlet/AuthServlet");
    EXPECT_EQ(defaults->http.caFile, "");
}

} // namespace

namespace {

// The demo's certificate set, as scripts/make-demo-certs.sh makes it, carries
// a whole single sign-on through TLS verification and both signatures.
TEST(DemoCertificates, CarryASingleSignOn)
{
    // Declared first and therefore destroyed last, after the service that uses the certificates in
    // this directory.
    const testsupport::ScratchDir scratch("demo-certs");
    ASSERT_TRUE(scratch.Ok());
    const fs::path& dir = scratch.Path();
    // The quotes keep paths with spaces in one piece. Only standard output is discarded, so the
    // script's error messages still appear in the test log.
    const std::string command = std::string("bash '") + DEMO_CERT_SCRIPT + "' '" + dir.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::copy_file(BANKSAFE_LIBRARY, dir / BANKSAFE_LIBRARY_FILE);
    fs::copy_file(HTTPDLL_LIBRARY, dir / HTTPDLL_LIBRARY_FILE);

    const exchange::BankAuthConfig config = exchange::BankAuthConfigFromCertDir(dir.string());
    exchange::BankAuthService bank;
    std::string error;
    ASSERT_TRUE(bank.Start(config, &error)) << error;
    WriteText(dir / "client.ini", "auth_servlet_host = " + bank.HostAndPort() + "\nauth_ca_file = ca.crt\n");
    platform::SetProgramDirectoryOverride(dir.string());
    {
        // The inner block ends the client before the override is reset and the service stopped.
        // This is a plain TEST, so no TearDown would do either.
        BankSignClient client;
        ASSERT_EQ(StartBankSignClient(client), "") << client.StartError();
        int code = -99;
        std::string message;
        EXPECT_TRUE(client.CheckCertificateDate(&code, &message));
        EXPECT_TRUE(client.SsoLogin("0", "110101199001011234", "20261221093000", &code, &message)) << message;
    }
    platform::SetProgramDirectoryOverride("");
    bank.Stop();
}

} // namespace

namespace {

// Libraries that fill every buffer to the end without a terminator: the
// client reads no byte past a buffer (the sanitizer build would see it).
class RogueLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<testsupport::ScratchDir>("rogue");
        ASSERT_TRUE(scratch_->Ok());
        dir_ = scratch_->Path();
        // One library plays both parts under two file names, so each module loads it from its own
        // path.
        fs::copy_file(ROGUE_LIBRARY, dir_ / BANKSAFE_LIBRARY_FILE);
        fs::copy_file(ROGUE_LIBRARY, dir_ / HTTPDLL_LIBRARY_FILE);
        WriteText(dir_ / "banksafecfg.ini", "");
        WriteText(dir_ / "client.ini", "");
        platform::SetProgramDirectoryOverride(dir_.string());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process. Clearing the variable here also covers a
        // test that a failed ASSERT ends early.
        unsetenv("ROGUE_CONTENT_SIZE");
        platform::SetProgramDirectoryOverride("");
        scratch_.reset();
    }
    std::unique_ptr<testsupport::ScratchDir> scratch_;
    fs::path dir_;
};

TEST_F(RogueLibraryTest, SecurityOutputsAreReadOnlyUpToTheirBuffers)
{
    SecurityModule security;
    ASSERT_EQ(security.Init((dir_ / BANKSAFE_LIBRARY_FILE).string(), (dir_ / "banksafecfg.ini").string()), 0);
    std::string first;
    std::string second;
    EXPECT_EQ(security.GetCertDates(&first, &second), 0);
    // The text has 18 characters and no terminator, so its length must come from the buffer's
    // size. The client takes the date from the leading 20301231.
    EXPECT_EQ(second, "203012310000009999");
    std::string package;
    EXPECT_EQ(security.CreateSSOPkg("<VERSION>001</VERSION>", &package), 0);
    EXPECT_EQ(package, std::string(4096, 'P'));
    std::string signature;
    // The return value here is the length of the signature, where the calls above return 0 for
    // success.
    EXPECT_EQ(security.CreateTokenSign("<VERSION>001</VERSION>", &signature), 4096);
    EXPECT_EQ(signature.size(), 4096u);
    EXPECT_EQ(security.GetLastErrorMsg(), std::string(1024, 'E'));

    // Through the client: an 18-character expiry text still reads as its date.
    BankSignClient client;
    ASSERT_EQ(StartBankSignClient(client), "") << client.StartError();
    // The rogue expiry date is 31 December 2030, so noon on the day before is the last day that
    // still passes.
    client.SetClock([] { return Local(2030, 12, 30, 12, 0, 0); });
    int code = -1;
    std::string message;
    EXPECT_TRUE(client.CheckCertificateDate(&code, &message));
    EXPECT_FALSE(client.SsoLogin("0", "1", "2", &code, &message));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(message, std::string(1024, 'E'));
}

TEST_F(RogueLibraryTest, HttpLibraryWithoutOptionsStillLoads)
{
    // A library with just the five usual functions keeps its own defaults.
    fs::copy_file(PLAIN_HTTP_LIBRARY, dir_ / "plain-http.so");
    // The options are an extra: Init must succeed even when the library offers no function to
    // receive them.
    HttpModule http;
    EXPECT_TRUE(http.Init((dir_ / "plain-http.so").string(), {}));
}

TEST_F(RogueLibraryTest, AnswerFetchRetriesOnceWithTheReportedSize)
{
    using Log = const char* (*)();
    const struct {
        const char* size;
        bool fetched;
        size_t length;
        const char* calls;
    } cases[] = {
        {"0", true, 4096, "4096,"},          // fits at once (filled to the end)
        {"100", true, 101, "4096,101,"},     // needs 100: one more try with 101 bytes
        {"4095", true, 4096, "4096,4096,"},  // the retry's buffer is size + 1
        {"4096", false, 0, "4096,"},         // 4096 or more is refused
        {"5000", false, 0, "4096,"},
    };
    for (const auto& c : cases) {
        // Set before the library is loaded and called, so that this pass sees its own size.
        setenv("ROGUE_CONTENT_SIZE", c.size, 1);
        HttpModule http;
        ASSERT_TRUE(http.Init((dir_ / HTTPDLL_LIBRARY_FILE).string(), {}));
        // RTLD_NOLOAD returns a handle only if the library is already loaded, so the log is read
        // from the very instance the module uses. It also adds a reference, which dlclose gives
        // back at the end of the pass.
        void* handle = dlopen((dir_ / HTTPDLL_LIBRARY_FILE).c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        const auto log = reinterpret_cast<Log>(dlsym(handle, "RogueCallLog"));
        ASSERT_NE(log, nullptr);
        std::string text = "stale";
        // For size 100 the first call offers 4096 bytes, is told 100, and the second offers 101,
        // which the library fills completely: 101 characters. At 4096 the retry would need 4097
        // bytes, so it is not made and the stale text is cleared.
        EXPECT_EQ(http.GetResponseContent(&text), c.fetched) << c.size;
        EXPECT_EQ(text.size(), c.length) << c.size;
        EXPECT_STREQ(log(), c.calls) << c.size;
        dlclose(handle);
    }
}

} // namespace

namespace {

// One plain-HTTP answer on 127.0.0.1, whatever is asked.
class OneAnswerServer {
public:
    // The socket is listening before the constructor returns, so a client can connect at once,
    // even if the thread has not yet reached accept. If the setup fails, no thread is started and
    // the port stays 0.
    explicit OneAnswerServer(std::string answer) : answer_(std::move(answer))
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            std::string request;
            char buf[4096];
            // Reads until the blank line after the headers and the body "x" have come. The search
            // runs over everything received so far, because the mark can be split between two recv
            // calls. Callers must therefore post a body that begins with x.
            while (request.find("\r\n\r\nx") == std::string::npos) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<size_t>(n));
            }
            for (size_t at = 0; at < answer_.size();) {
                // send may take only part of a large answer, so the loop goes on from the count it
                // reports. MSG_NOSIGNAL matters when the client hangs up on an oversized answer:
                // SIGPIPE would otherwise end the test program.
                const ssize_t n = send(c, answer_.data() + at, answer_.size() - at, MSG_NOSIGNAL);
                if (n <= 0)
                    break; // the client gave up
                at += static_cast<size_t>(n);
            }
            // For the HTTP/1.0 answers without a length, this close is what marks the end of the
            // body.
            close(c);
        });
    }
    ~OneAnswerServer()
    {
        // The thread uses fd_ and answer_, so it is joined before either goes. The join waits for
        // accept to return, so a server that has started must be sent one request.
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/AuthServlet"; }

private:
    std::string answer_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

TEST(HttpLibrary, AnswersAboveOneMebibyteAreRefusedWithAReason)
{
    constexpr size_t kMiB = 1024 * 1024;
    // The cap is inclusive: 1048576 bytes pass and 1048577 do not. The first answer can be refused
    // from its header; the second states no length, so its bytes have to be counted as they
    // arrive.
    const struct {
        const char* what;
        std::string answer;
        bool accepted;
    } cases[] = {
        {"stated length above the cap", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(2 * kMiB) +
                                            "\r\n\r\n" + std::string(2 * kMiB, 'a'), false},
        {"no length, the body runs past the cap", "HTTP/1.0 200 OK\r\n\r\n" + std::string(kMiB + 1, 'a'), false},
        {"exactly the cap", "HTTP/1.0 200 OK\r\n\r\n" + std::string(kMiB, 'a'), true},
    };
    for (const auto& c : cases) {
        OneAnswerServer server(c.answer);
        HttpModule http;
        ASSERT_TRUE(http.Init(HTTPDLL_LIBRARY, {})) << http.LoadError();
        EXPECT_EQ(http.Post(server.Url(), "x"), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_NE(http.LastPostResult(), 0) << c.what;
            EXPECT_EQ(http.LastPostError(), "the answer is larger than 1048576 bytes") << c.what;
            std::string body = "stale";
            http.GetResponseContent(&body);
            EXPECT_EQ(body, "") << c.what; // nothing of a refused answer is kept
        }
    }
}

TEST(HttpLibrary, ARefusedConnectionSaysWhy)
{
    HttpModule http;
    ASSERT_TRUE(http.Init(HTTPDLL_LIBRARY, {})) << http.LoadError();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Binding to port 0 and closing again yields a port number that was free a moment ago, so the
    // connection is refused at once and needs no timeout.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    close(fd); // bound once, nothing listens there now
    EXPECT_FALSE(http.Post("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", "x"));
    EXPECT_EQ(http.LastPostResult(), 3);
    // 7 is libcurl's code for a failed connection. It appears in the text, while LastPostResult
    // gives the library's own number, 3.
    EXPECT_NE(http.LastPostError().find("libcurl error 7: "), std::string::npos) << http.LastPostError();
}

} // namespace
