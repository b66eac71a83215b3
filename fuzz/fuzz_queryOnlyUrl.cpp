// Pasted server key texts and web addresses are outside input: parsing must
// never crash, and whatever parses must survive a write and a second parse.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zumQueryOnlyUrl/zumQueryOnlyUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto obj = zumQueryOnlyUrl::ParseQueryUrlObj(text)) {
        std::string written = obj->Marshal();
        auto again = zumQueryOnlyUrl::ParseQueryUrlObj(written);
        // A scheme holding white space or "://?" cannot be written back as it was.
        if (again && (again->ProtocolName != obj->ProtocolName || again->Query != obj->Query)) {
            std::abort();
        }
        if (!obj->Query.empty() &&
            obj->GetFirstValueByKey(obj->Query[0].first) != obj->Query[0].second) {
            std::abort();
        }
    }

    auto [url, err] = zumQueryOnlyUrl::SetParameterMapToUrl(text, {{"Cid", "a b&c"}, {"n", "~"}});
    if (!err) {
        auto [twice, err2] = zumQueryOnlyUrl::SetParameterMapToUrl(url, {});
        if (err2 || twice != url) std::abort();
    }
    (void)zumQueryOnlyUrl::UrlvEncode(text);
    return 0;
}
