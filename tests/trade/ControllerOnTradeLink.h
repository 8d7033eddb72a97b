#pragma once
// The controller with its trade link connected to a test exchange on
// 127.0.0.1: a view's request travels through the command list and the send
// path, the answer through the socket thread, the receive ring, the codec and
// the broadcast. Shared by the tests that drive trading views through a real
// controller.
#include "ExchangeSim.h"
#include "app/Global.h"
#include "net/INetThread.h"
#include "net/INetTrans.h"
#include "protocol/IProtocol.h"
#include "protocol/SessionParsers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tradetest {

class ControllerOnTradeLink {
public:
    // Starts the exchange with `options`, makes the controller and connects its
    // trade link (hello sent, socket thread running, background thread started).
    // Use with ASSERT_NO_FATAL_FAILURE.
    void Start(const exsim::SimOptions& options)
    {
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
        g = Global::Create();
        ASSERT_NE(g, nullptr);
        g->SetProtocol(std::unique_ptr<IProtocol>(CreateProtocol()));
        conn.reset(CreateNetTrans());
        ASSERT_EQ(conn->Connect("127.0.0.1", sim.TradePort(), 0, 3000, nullptr), 1);
        protocol::LoginRequestBody hello;
        hello.major = 1;
        hello.minor = 5;
        hello.revision = 3;
        hello.build = 8;
        hello.bourseId = 18;
        hello.loginType = 6; // trade
        NET_PACK p;
        protocol::MakeHelloPack(hello, &p);
        ASSERT_GT(conn->Send(&p), 0);
        thread.reset(CreateNetThread());
        ASSERT_EQ(thread->Start(), 1);
        thread->SetUserData(reinterpret_cast<intptr_t>(&g->TradeLink()));
        thread->SetCallback(&Global::OnTradeReceive);
        ASSERT_EQ(thread->AddSync(conn.get()), 1);
        g->TradeLink().SetConnection(conn.get());
        ASSERT_TRUE(g->StartBackgroundThread());
    }

    // Views must have been unregistered by then.
    void Stop()
    {
        if (g) {
            g->StopBackgroundThread();
            if (thread && conn)
                thread->RemoveSync(conn.get());
            g->TradeLink().SetConnection(nullptr);
        }
        conn.reset();
        thread.reset();
        Global::Destroy();
        g = nullptr;
        sim.Stop();
    }

    // Runs the UI thread's events until done() or five seconds.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    exsim::ExchangeSim sim;
    Global* g = nullptr;
    std::unique_ptr<INetTrans> conn;
    std::unique_ptr<INetThread> thread;
};

} // namespace tradetest
