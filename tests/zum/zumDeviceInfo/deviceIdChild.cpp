// One run of the application as far as the device identifier goes: asks for it from several
// threads at once and prints every answer, one a line. The keychain is a file named by argv[1]
// (lines "service<TAB>account<TAB>value"); the preferences follow XDG_CONFIG_HOME.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "zumDeviceInfo/zumDeviceInfo.h"
#include "zumOcKeychain/zumOcKeychain.h"

namespace {

std::string FindItem(const std::string& file, const std::string& service,
                     const std::string& account) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string s, a, v;
        if (std::getline(fields, s, '\t') && std::getline(fields, a, '\t') &&
            std::getline(fields, v) && s == service && a == account) {
            return v;
        }
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string keychainFile = argv[1];
    zumOcKeychain::SetStoreForTest(zumOcKeychain::StoreForTest{
        [keychainFile](const std::string& s, const std::string& a, const std::string& v) {
            // Like the real keychain: an existing item stays as it was.
            if (!FindItem(keychainFile, s, a).empty()) return;
            std::ofstream(keychainFile, std::ios::app) << s << '\t' << a << '\t' << v << '\n';
        },
        [keychainFile](const std::string& s, const std::string& a) {
            return FindItem(keychainFile, s, a);
        }});

    std::vector<std::string> ids(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ids.size(); ++i) {
        threads.emplace_back([&ids, i] { ids[i] = zumDeviceInfo::GetDeviceIdV2(); });
    }
    for (auto& t : threads)
        t.join();
    for (const std::string& id : ids)
        std::cout << id << '\n';
    return 0;
}
