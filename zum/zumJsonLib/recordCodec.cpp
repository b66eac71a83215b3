#include <nlohmann/json.hpp>

#include "utf8.h"
#include "zumJsonLib/zumJsonLib.h"

namespace zumJsonLib::detail {

namespace {

using Json = nlohmann::ordered_json;  // keeps members in text order

MemberValue ToMemberValue(const Json& v) {
    MemberValue out;
    using K = MemberValue::Kind;
    switch (v.type()) {
        case Json::value_t::boolean:
            out.kind = K::Bool;
            out.boolean = v.get<bool>();
            break;
        case Json::value_t::string:
            out.kind = K::String;
            out.text = v.get_ref<const std::string&>();
            break;
        case Json::value_t::number_integer:
            out.kind = K::Integer;
            out.integer = v.get<int64_t>();
            break;
        case Json::value_t::number_unsigned:
            out.kind = K::Unsigned;
            out.unsignedInteger = v.get<uint64_t>();
            break;
        case Json::value_t::number_float:
            out.kind = K::Float;
            break;
        case Json::value_t::array:
            out.kind = K::Array;
            break;
        case Json::value_t::object:
            out.kind = K::Object;
            break;
        default:
            out.kind = K::Null;
            break;
    }
    return out;
}

const char* KindName(MemberValue::Kind kind) {
    using K = MemberValue::Kind;
    switch (kind) {
        case K::Bool:
            return "bool";
        case K::String:
            return "string";
        case K::Integer:
        case K::Unsigned:
        case K::Float:
            return "number";
        case K::Array:
            return "array";
        case K::Object:
            return "object";
        default:
            return "null";
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        if (c < 0x80) {
            ++i;
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    // Control bytes and the HTML-significant < > & as \u00XX, so
                    // the text can sit inside HTML unchanged.
                    if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += char(c);
                    }
            }
            continue;
        }
        size_t n = internal::ValidUtf8SequenceLength(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        uint32_t codePoint = internal::DecodeUtf8(text.substr(i, n));
        if (codePoint == 0x2028 || codePoint == 0x2029) {
            out += codePoint == 0x2028 ? "\\u2028" : "\\u2029";
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    out += '"';
}

std::optional<Members> MustParseObjectMembers(std::string_view text) {
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw zumErr::Error(std::string("[MustUnmarshalFromString] ") + e.what());
    }
    if (doc.is_null()) return std::nullopt;
    if (!doc.is_object()) {
        throw zumErr::Error(std::string("[MustUnmarshalFromString] cannot unmarshal ") +
                            KindName(ToMemberValue(doc).kind) + " into a record");
    }
    Members members;
    members.reserve(doc.size());
    for (const auto& [name, value] : doc.items())
        members.emplace_back(name, ToMemberValue(value));
    return members;
}

bool EqualFoldAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

void ThrowTypeMismatch(std::string_view field, const MemberValue& value) {
    throw zumErr::Error(std::string("[MustUnmarshalFromString] cannot unmarshal ") +
                        KindName(value.kind) + " into field " + std::string(field));
}

}  // namespace zumJsonLib::detail
