/*
 * Supplies the build's constants as one shared record and maps product names to version texts.
 */
#include "configModel/configModel.h"

#include <cstdlib>

#include "velmora_settings.h"

namespace configModel {

const Config& GetConfig() {
    // A static local is initialized once, even when several threads make the first call together,
    // and the returned reference stays valid afterwards.
    static const Config config = [] {
        Config c;
        c.Branch = "master";
        const char* domain = std::getenv("VELMORA_TARGET_DOMAIN");
        // A variable that is set but empty counts as unset.
        c.TargetDomain = domain && *domain ? domain : VELMORA_TARGET_DOMAIN;
        c.ClusterName = "VelmoraV2";
        c.CurrentGitCommitId = VELMORA_COMMIT_ID;
        c.ReleaseDateMysql = VELMORA_RELEASE_DATE;
        c.RouterAddr = VELMORA_ROUTER_ADDR;
        return c;
    }();
    return config;
}

std::string GetVersion1(const std::string& product) {
    if (product == "ios") return "1.0";
    if (product == "android") return "1.0";
    if (product == "VpnServer") return "1.0.1";
    if (product == "MacManageClient") return "1.3";
    return "Unknow_" + product;
}

}  // namespace configModel
