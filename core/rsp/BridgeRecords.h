// Result records that cross the bridge to the window layer. Field order here
// is the order in which they are packed.
#pragma once

#include <string>

namespace rsp {

struct AddServerErrorInfo {
    std::string ErrType;     // "Toast" or "Alert"
    std::string ErrContent;  // empty: the node was added
    bool networkError = false;
};

struct RefereshInfo {
    bool success = false;
    std::string updateTime;
    bool networkError = false;
    bool status = false;
    bool Public = false;
    std::string Msg;
};

struct GetNodeInfo {
    std::string NodeKey;
    std::string NodeIp;
    std::string ErrInfo;
    bool networkError = false;
};

struct KeyInfo {
    std::string Msg;
    std::string Nodekey;
    bool networkError = false;
};

struct ReleseInfo {
    bool NeedUpdate = false;
    std::string ZipDownloadUrl;
    std::string CurrentVersion;
    std::string CurrentReleaseDate;
    std::string CurrentCid;
    std::string LatestVersion;
    std::string LatestReleaseDate;
    std::string LatestCid;
    std::string ReleaseNote;
    std::string ErrMsg;
};

}  // namespace rsp
