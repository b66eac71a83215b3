// isNetworkReachable on Linux: a default route (IPv4 or IPv6) on an interface
// that is up. It says nothing about the far end, like the reachability flags
// of other platforms.
#include <net/if.h>
#include <net/route.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "VelmoraBridge.h"
#include "networkRoutes.h"
#include "zumFile/uniqueFd.h"

namespace vmBridge {
namespace {

// -1: ask the system; 0 or 1: the answer a test forced.
std::atomic<int> forcedReachable{-1};

// Splitting on runs of whitespace means the tabs and padding in the kernel's tables leave no empty
// fields. A blank line gives an empty vector, which the callers' size checks drop.
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    std::istringstream in{std::string(line)};
    for (std::string field; in >> field;)
        fields.push_back(std::move(field));
    return fields;
}

// True only when the whole text was read as a number: "0003" gives 3, while "00zz" stops early and
// fails. Sixteen hex digits fill 64 bits, so longer text is refused before strtoul could clamp it.
bool ParseHex(const std::string& text, unsigned long& value) {
    if (text.empty() || text.size() > 16) return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    return end == text.c_str() + text.size();
}

// Hands over each line without its newline. A last line that has no newline is still delivered,
// and a closing newline adds no empty line after it.
template <class OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        onLine(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// A file that cannot be opened gives an empty text and so no routes. Where the IPv6 table does not
// exist, the IPv4 one decides alone.
std::string ReadWholeFile(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool AskSystem() {
    for (const std::string& name : DefaultRouteInterfaces(ReadWholeFile("/proc/net/route"),
                                                          ReadWholeFile("/proc/net/ipv6_route"))) {
        // One usable interface is enough, so a name found in both tables does no harm.
        if (InterfaceIsUsable(name)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> DefaultRouteInterfaces(std::string_view ipv4Table,
                                                std::string_view ipv6Table) {
    std::vector<std::string> names;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    ForEachLine(ipv4Table, [&](std::string_view line) {
        std::vector<std::string> f = Fields(line);
        unsigned long flags = 0;
        // Index 7 is the highest one read below, hence eight fields. The heading line is dropped
        // here too: in "Flags" only the F is a hex digit, so ParseHex refuses it.
        if (f.size() < 8 || !ParseHex(f[3], flags)) return;
        if (f[1] == "00000000" && f[7] == "00000000" && (flags & RTF_UP) && !(flags & RTF_REJECT)) {
            names.push_back(f[0]);
        }
    });
    // Destination PrefixLen Source PrefixLen NextHop Metric RefCnt Use Flags Device
    ForEachLine(ipv6Table, [&](std::string_view line) {
        std::vector<std::string> f = Fields(line);
        unsigned long flags = 0;
        if (f.size() < 10 || !ParseHex(f[8], flags)) return;
        // An IPv6 address is 32 hex digits here, and the prefix length is hex text too, so ::/0 is
        // 32 zeros with "00".
        if (f[0] == std::string(32, '0') && f[1] == "00" && (flags & RTF_UP) &&
            !(flags & RTF_REJECT)) {
            names.push_back(f[9]);
        }
    });
    return names;
}

bool InterfaceIsUsable(const std::string& name) {
    ifreq request{};
    // The name must be shorter than the array: the zeroed request then keeps a null byte after the
    // copied characters, which memcpy does not add.
    if (name.empty() || name.size() >= sizeof(request.ifr_name)) return false;
    std::memcpy(request.ifr_name, name.data(), name.size());
    zumFile::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // The socket is only a handle for the ioctl and sends nothing, so an IPv6 one serves equally
    // well where IPv4 sockets cannot be made.
    if (!fd.Valid()) fd.Reset(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid() || ::ioctl(fd.Get(), SIOCGIFFLAGS, &request) != 0) return false;
    const int flags = request.ifr_flags;
    return (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
}

bool isNetworkReachable() {
    // Loaded once, so that the check and the answer use the same value even if another thread
    // changes it in between.
    int forced = forcedReachable.load();
    if (forced >= 0) return forced == 1;
    return AskSystem();
}

void SetNetworkReachableForTest(std::optional<bool> reachable) {
    forcedReachable.store(reachable ? int(*reachable) : -1);
}

}  // namespace vmBridge
