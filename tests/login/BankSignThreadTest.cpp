// The single sign-on runs on a worker thread (the dialog keeps its UI
// responsive) while the UI thread still signs and checks: the client
// serialises the libraries' calls.
#include "BankSignFixture.h"

#include <thread>

namespace {

using BankSignThreadTest = BankSignClientTest;

TEST_F(BankSignThreadTest, SingleSignOnOnAWorkerWhileTheUiThreadSigns)
{
    StartClient();
    constexpr int kLogins = 4;
    int accepted = 0;
    std::thread worker([this, &accepted] {
        for (int i = 0; i < kLogins; ++i) {
            int code = -99;
            std::string message;
            if (client_.SsoLogin("0", "110101199001011234", "2026122109300" + std::to_string(i), &code, &message))
                ++accepted;
        }
    });
    int signatures = 0;
    for (int i = 0; i < 20; ++i) {
        std::string signature;
        OrderSignFields fields;
        fields.orderNo = std::to_string(i);
        if (client_.SignOrder(fields, &signature) && !signature.empty())
            ++signatures;
        int code = 0;
        std::string message;
        client_.CheckCertificateDate(&code, &message);
    }
    worker.join();
    EXPECT_EQ(accepted, kLogins);
    EXPECT_EQ(signatures, 20);
    EXPECT_EQ(bank_.AcceptedCount(), kLogins);
}

} // namespace
