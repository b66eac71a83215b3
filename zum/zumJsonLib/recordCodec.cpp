#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

// Printable ASCII (DEL included) but the quote, the backslash and the
// HTML-significant < > &: the bytes the writer copies as they are.
constexpr std::array<bool, 256> kCopiedAsIs = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[size_t(c)] = true;
    for (unsigned char c : {'"', '\\', '<', '>', '&'})
        table[c] = false;
    return table;
}();

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        // Nearly every byte of a record is copied as it is: one append a run.
        size_t run = i;
        while (i < text.size() && kCopiedAsIs[static_cast<unsigned char>(text[i])])
            ++i;
        out.append(text.data() + run, i - run);
        if (i == text.size()) break;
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
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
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

namespace {

// The first position at or after pos that holds a byte other than printable
// ASCII, or a quote or a backslash; 16 bytes at a time in the compiler's
// vector type (SSE2 or NEON), as nearly all of a record is such bytes.
size_t SkipPlainAscii(std::string_view text, size_t pos) {
    using Bytes = signed char __attribute__((vector_size(16)));
    while (text.size() - pos >= 16) {
        Bytes v;
        std::memcpy(&v, text.data() + pos, 16);
        // Signed, so bytes from 0x80 up are below 0x20 too.
        Bytes special = (v < 0x20) | (v == '"') | (v == '\\');
        uint64_t half[2];
        std::memcpy(half, &special, 16);
        if (half[0] | half[1]) {
            if constexpr (std::endian::native == std::endian::little) {
                int bit = half[0] ? std::countr_zero(half[0]) : 64 + std::countr_zero(half[1]);
                return pos + size_t(bit / 8);
            }
            break;
        }
        pos += 16;
    }
    while (pos < text.size()) {
        unsigned char c = text[pos];
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
        ++pos;
    }
    return pos;
}

// Where the string value that pos lies in ends: its closing quote, or the end
// of text.
size_t EscapedStringEnd(std::string_view text, size_t pos) {
    for (pos = SkipPlainAscii(text, pos); pos < text.size() && text[pos] != '"';
         pos = SkipPlainAscii(text, pos)) {
        pos += text[pos] == '\\' ? 2 : 1;
        if (pos >= text.size()) return text.size();
    }
    return pos;
}

}  // namespace

CanonicalReader::CanonicalReader(std::string_view text) : text_(text) {
    ok_ = !text_.empty() && text_[0] == '{';
    pos_ = 1;
}

void CanonicalReader::Value(std::string* out) {
    if (!ok_ || pos_ >= text_.size() || text_[pos_] != '"') {
        ok_ = false;
        return;
    }
    out->clear();
    size_t run = ++pos_;  // start of the bytes not yet copied
    auto flush = [&] { out->append(text_.substr(run, pos_ - run)); };
    bool reserved = false;
    while (pos_ < text_.size()) {
        pos_ = SkipPlainAscii(text_, pos_);
        if (pos_ == text_.size()) break;
        unsigned char c = text_[pos_];
        if (c == '"') {
            flush();
            ++pos_;
            return;
        }
        if (c == '\\') {
            // One allocation for the whole value: it never decodes longer than it is written.
            if (!reserved) out->reserve(EscapedStringEnd(text_, pos_) - run);
            reserved = true;
            flush();
            if (!escape(out)) break;
            run = pos_;
            continue;
        }
        // Control bytes are left to the general reader.
        if (c < 0x20) break;
        size_t n = internal::ValidUtf8SequenceLength(text_, pos_);
        if (n == 0) break;
        pos_ += n;
    }
    ok_ = false;
}

// The escapes the writer uses; a surrogate pair is left to the general reader.
bool CanonicalReader::escape(std::string* out) {
    if (text_.size() - pos_ < 2) return false;
    char e = text_[pos_ + 1];
    pos_ += 2;
    static constexpr std::string_view kShort = "\"\\/bfnrt";
    static constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
    if (size_t k = kShort.find(e); k != std::string_view::npos) {
        out->push_back(kMeaning[k]);
        return true;
    }
    if (e != 'u' || text_.size() - pos_ < 4) return false;
    uint32_t unit = 0;
    for (char h : text_.substr(pos_, 4)) {
        int v = h >= '0' && h <= '9'   ? h - '0'
                : h >= 'a' && h <= 'f' ? h - 'a' + 10
                : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                       : -1;
        if (v < 0) return false;
        unit = unit * 16 + uint32_t(v);
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) return false;
    pos_ += 4;
    internal::AppendUtf8(*out, unit);
    return true;
}

void CanonicalReader::Value(bool* out) {
    if (!ok_) return;
    std::string_view rest = text_.substr(pos_);
    bool value = rest.starts_with("true");
    if (!value && !rest.starts_with("false")) {
        ok_ = false;
        return;
    }
    pos_ += value ? 4 : 5;
    *out = value;
}

bool CanonicalReader::End() {
    return ok_ && pos_ + 1 == text_.size() && text_[pos_] == '}';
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
