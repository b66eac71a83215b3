/*
 * Pins the values built into configModel, its version table and its build record, so that a change
 * to either has to be made here too.
 */
#include "configModel/configModel.h"

#include <gtest/gtest.h>

// A name that isn't in the table comes back behind "Unknow_", so a difference in case alone turns
// "1.3" into "Unknow_macmanageclient".
TEST(ConfigModel, VersionTableMatchesNamesExactly) {
    struct Case {
        const char* product;
        const char* version;
    } cases[] = {
        {"ios", "1.0"},
        {"android", "1.0"},
        {"VpnServer", "1.0.1"},
        {"MacManageClient", "1.3"},
        {"macmanageclient", "Unknow_macmanageclient"},
        {"", "Unknow_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(configModel::GetVersion1(c.product), c.version) << c.product;
}

TEST(ConfigModel, BuildRecordHoldsThisBuildsIdentity) {
    const auto& config = configModel::GetConfig();
    EXPECT_EQ(config.CurrentGitCommitId, "7af897f4");
    EXPECT_EQ(config.ReleaseDateMysql, "2020-03-14");
    EXPECT_EQ(config.ClusterName, "VelmoraV2");
    EXPECT_FALSE(config.TargetDomain.empty());
}
