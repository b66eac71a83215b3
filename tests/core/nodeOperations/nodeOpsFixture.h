// A store in its own temp data folder and a watchdog simulator on a loopback
// address of its own, reached through the server key text sim.ServerKeyText().
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/velmoraPc/storeFixture.h"
#include "core/watchdog/loopback.h"
#include "velmoraPc/nodeStore.h"

class NodeOpsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        ip = loopback::StartOn9080(sim);
        ASSERT_FALSE(ip.empty());
        sim.SetConnectKey("key-1");
        serverKey = sim.ServerKeyText();
    }

    // A node as the paste step hands it to AddServer.
    static velmoraPc::NodeModel Pasted(std::string managerKey, std::string nodeKey,
                                       std::string name = "", bool isPublic = false) {
        velmoraPc::NodeModel n;
        n.ManagerKey = std::move(managerKey);
        n.NodeKey = std::move(nodeKey);
        n.NodeName = std::move(name);
        n.NodeIp = "127.0.0.1";
        n.Public = isPublic;
        return n;
    }

    // Writes a record straight into the store, without the watchdog.
    static void Store(velmoraPc::NodeModel n) {
        ASSERT_EQ(velmoraPc::SdbSetServer(std::move(n)), "");
    }

    static velmoraPc::NodeModel Stored(const std::string& managerKey) {
        velmoraPc::SdbNodeResp got = velmoraPc::SdbGetNodeByKey(managerKey);
        EXPECT_EQ(got.Err, "") << "no record for the key";
        return got.Node;
    }

    static bool IsStored(const std::string& managerKey) {
        return velmoraPc::SdbGetNodeByKey(managerKey).Err.empty();
    }

    watchdogSim::WatchdogSimulator sim;
    std::string ip;
    std::string serverKey;
};
