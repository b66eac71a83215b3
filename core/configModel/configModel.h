// The build record: the website domain and this build's identity.
#pragma once

#include <string>

namespace configModel {

struct Config {
    std::string Branch;
    std::string TargetDomain;
    std::string ClusterName;
    std::string CurrentGitCommitId;
    std::string ReleaseDateMysql;
    std::string RouterAddr;
};

// The record of this build. VELMORA_TARGET_DOMAIN in the environment replaces
// the domain (staging and tests); it is read once, on first use.
const Config& GetConfig();

// Version text of a product by its exact name, "Unknow_<name>" for others.
std::string GetVersion1(const std::string& product);

}  // namespace configModel
