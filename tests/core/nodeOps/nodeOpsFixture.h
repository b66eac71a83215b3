// A store in its own temp data folder and a watchdog simulator on a loopback
// address of its own, reached through the server key text sim.ServerKeyText().
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/store/storeFixture.h"
#include "core/watchdog/loopback.h"
#include "store/store.h"

class NodeOpsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A silent watchdog times out in 2 s instead of 30; the simulator
        // otherwise answers at once. Read by the first call of the process.
        ::setenv("VELMORA_TEST_CALL_TIMEOUT_MS", "2000", 1);
        ip = loopback::StartOn9080(sim);
        ASSERT_FALSE(ip.empty());
        sim.SetConnectKey("key-1");
        serverKey = sim.ServerKeyText();
    }

    // A node as the paste step hands it to AddServer.
    static store::NodeModel Pasted(std::string managerKey, std::string nodeKey,
                                   std::string name = "", bool isPublic = false) {
        store::NodeModel n;
        n.ManagerKey = std::move(managerKey);
        n.NodeKey = std::move(nodeKey);
        n.NodeName = std::move(name);
        n.NodeIp = "127.0.0.1";
        n.Public = isPublic;
        return n;
    }

    // Writes a record straight into the store, without the watchdog.
    static void Store(store::NodeModel n) { ASSERT_EQ(store::SdbSetServer(std::move(n)), ""); }

    static store::NodeModel Stored(const std::string& managerKey) {
        store::SdbNodeResp got = store::SdbGetNodeByKey(managerKey);
        EXPECT_EQ(got.Err, "") << "no record for the key";
        return got.Node;
    }

    static bool IsStored(const std::string& managerKey) {
        return store::SdbGetNodeByKey(managerKey).Err.empty();
    }

    watchdogSim::WatchdogSimulator sim;
    std::string ip;
    std::string serverKey;
};
