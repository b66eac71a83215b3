/*
 * Returns the product's outside addresses: the front page takes its domain from the configuration
 * at each call, while the contact and community links come from macros fixed at build time.
 */
#include "configModel/configModel.h"
#include "velmora_settings.h"
#include "vm2Client/vm2Client.h"

namespace vm2Client {

std::string GetEocLink() {
    return "https://" + configModel::GetConfig().TargetDomain;
}
std::string GetFeedbackLink() {
    return std::string("mailto:") + VELMORA_CONTACT_EMAIL;
}
std::string GetFaceBookLink() {
    return VELMORA_TELEGRAM_URL;
}
std::string GetTwitterLink() {
    return VELMORA_TWITTER_URL;
}
std::string GetRedditLink() {
    return VELMORA_MEDIUM_URL;
}
std::string GetGithubLink() {
    return VELMORA_GITHUB_URL;
}

}  // namespace vm2Client
