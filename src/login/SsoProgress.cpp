/*
 * Runs the blocking bank sign-on on a worker thread while a local event loop keeps the UI
 * responsive. The worker writes its results into locals of this function, sets a flag and queues
 * the loop's quit; the UI thread then joins it and copies the results to the caller.
 */
#include "login/SsoProgress.h"

#include "login/BankSignClient.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>

#include <atomic>
#include <thread>

bool RunSsoLoginWithProgress(QWidget* parent, BankSignClient& client, const std::string& idType,
                             const std::string& idNo, const std::string& serverTime, int* code, std::string* message)
{
    QProgressDialog progress(QStringLiteral("正在连接银行认证服务，请稍候…"), QString(), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("提示"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setCancelButton(nullptr); // the HTTP time-out ends a hanging post
    progress.show();

    QEventLoop loop;
    std::atomic<bool> finished{false};
    bool accepted = false;
    // Starts from the caller's values, so outputs that SsoLogin leaves alone come back unchanged.
    int resultCode = code ? *code : 0;
    std::string resultMessage = message ? *message : std::string();
    std::thread worker([&] {
        accepted = client.SsoLogin(idType, idNo, serverTime, &resultCode, &resultMessage);
        // Release here pairs with the acquire in the loop condition. The flag must be set before
        // quit is queued, or the loop could end, find it still false and run again with nothing
        // left to stop it.
        finished.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The loop may only start after the worker's quit was queued, so look at
    // the flag before each run.
    while (!finished.load(std::memory_order_acquire))
        loop.exec();
    // The flag may be seen while the worker is still queuing the quit, so the join must come
    // before loop and the captured locals go out of scope.
    worker.join();
    progress.close();
    if (code)
        *code = resultCode;
    if (message)
        *message = resultMessage;
    return accepted;
}
