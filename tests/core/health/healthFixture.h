// A store in its own temp folder and watchdog simulators on loopback
// addresses of their own, each stored as one node, some made to misbehave.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/store/storeFixture.h"
#include "core/watchdog/loopback.h"
#include "store/store.h"
#include "watchdogSimCore.h"

// The watchdog time-out of every call in these tests; read once per process.
inline constexpr std::chrono::milliseconds kTestCallTimeout{2000};

class HealthTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        ::setenv("VELMORA_TEST_CALL_TIMEOUT_MS", std::to_string(kTestCallTimeout.count()).c_str(),
                 1);
    }

    // A node as an earlier refresh left it.
    static store::NodeModel StoreNode(const std::string& serverKey, const std::string& name,
                                      bool active = true, bool isPublic = false) {
        store::NodeModel n;
        n.ManagerKey = serverKey;
        n.NodeKey = "key-" + name;
        n.NodeName = name;
        n.NodeIp = "127.0.0.1";
        n.Public = isPublic;
        n.Active = active;
        n.UpdateTime = kOldTime;
        n.CreateTime = kOldTime;
        EXPECT_EQ(store::SdbSetServer(n), "");
        return n;
    }

    // A simulator on a loopback address of its own; onRequest (if any) runs on
    // its serving thread after each request was read.
    watchdogSim::WatchdogSimulator& AddSim(
        std::function<void(const watchdogSim::ReceivedRequest&)> onRequest = {}) {
        sims.push_back(std::make_unique<watchdogSim::WatchdogSimulator>());
        if (onRequest) sims.back()->SetOnRequest(std::move(onRequest));
        EXPECT_FALSE(loopback::StartOn9080(*sims.back()).empty());
        return *sims.back();
    }

    static store::NodeModel Stored(const std::string& serverKey) {
        store::SdbNodeResp got = store::SdbGetNodeByKey(serverKey);
        EXPECT_EQ(got.Err, "") << "no record for the key";
        return got.Node;
    }

    static constexpr const char* kOldTime = "2020-03-14 18:05 (UTC+08:00)";

    std::vector<std::unique_ptr<watchdogSim::WatchdogSimulator>> sims;
};
