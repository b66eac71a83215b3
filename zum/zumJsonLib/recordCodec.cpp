#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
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
        // The parser gives this type to negative numbers and the unsigned one to the rest: -5
        // arrives as Integer, 5 as Unsigned. A whole number too large for 64 bits arrives as a
        // float.
        case Json::value_t::number_integer:
            out.kind = K::Integer;
            out.integer = v.get<int64_t>();
            break;
        case Json::value_t::number_unsigned:
            out.kind = K::Unsigned;
            out.unsignedInteger = v.get<uint64_t>();
            break;
        case Json::value_t::number_float:
            // Floats, arrays and objects pass on their kind alone, without content.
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
    // A JSON null gives no member list at all, which callers can tell from the empty list of "{}".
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

void AssignText(std::string& out, const char* from, size_t n) {
    // Room of its own (not the inline buffer of a short string) is kept.
    if (n <= out.capacity() && out.capacity() > std::string().capacity()) {
        // Cheaper than assign, which allows for the text lying inside out.
        out.clear();
        out.append(from, n);
        return;
    }
    // Made in place: a new string moved into out would cost more than the copy.
    std::destroy_at(&out);
    try {
        std::construct_at(&out, from, n);
    } catch (...) {
        std::construct_at(&out);
        throw;
    }
}

namespace {

// The decoded bytes of one string value: in a buffer of its own while they
// fit (a stored record's values do), so that the field is written once, with
// one allocation.
class DecodedText {
  public:
    explicit DecodedText(std::string& out) : out_(out) {}
    void Append(const char* from, size_t n) {
        if (!spilled_ && n <= sizeof(local_) - size_) {
            std::memcpy(local_ + size_, from, n);
            size_ += n;
            return;
        }
        spill();
        out_.append(from, n);
    }
    void Append(char c) {
        if (!spilled_ && size_ < sizeof(local_)) {
            local_[size_++] = c;
            return;
        }
        spill();
        out_.push_back(c);
    }
    void Finish() {
        if (!spilled_) AssignText(out_, local_, size_);
    }

  private:
    // Past the buffer the bytes go on in out itself.
    void spill() {
        if (spilled_) return;
        out_.assign(local_, size_);
        spilled_ = true;
    }

    std::string& out_;
    char local_[256];
    size_t size_ = 0;
    bool spilled_ = false;
};

int HexDigit(char h) {
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return -1;
}

// The byte a two-character escape stands for, 0 for any other character.
char ShortEscapeMeaning(char e) {
    switch (e) {
        case '"':
        case '\\':
        case '/':
            return e;
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return 0;
    }
}

// The escape at at (a backslash) as the writer makes them, its meaning appended
// to text; a surrogate pair is left to the general reader. Where it ends, or
// nullptr when it is not one.
const char* ReadEscape(const char* at, const char* end, DecodedText& text) {
    if (end - at < 2) return nullptr;
    if (char meaning = ShortEscapeMeaning(at[1])) {
        text.Append(meaning);
        return at + 2;
    }
    if (at[1] != 'u' || end - at < 6) return nullptr;
    uint32_t unit = 0;
    for (int i = 2; i < 6; ++i) {
        int v = HexDigit(at[i]);
        if (v < 0) return nullptr;
        unit = unit * 16 + uint32_t(v);
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) return nullptr;
    if (unit < 0x80) {
        // The writer's own escapes (< > & and control bytes) are these.
        text.Append(char(unit));
    } else if (unit < 0x800) {
        const char utf8[2] = {char(0xC0 | (unit >> 6)), char(0x80 | (unit & 0x3F))};
        text.Append(utf8, 2);
    } else {
        const char utf8[3] = {char(0xE0 | (unit >> 12)), char(0x80 | ((unit >> 6) & 0x3F)),
                              char(0x80 | (unit & 0x3F))};
        text.Append(utf8, 3);
    }
    return at + 6;
}

}  // namespace

bool CanonicalReader::valueAfterSpecial(std::string* out, const char* from, const char* special) {
    DecodedText text(*out);
    const char* run = from;  // start of the bytes not yet copied
    for (const char* at = special;; at = FindSpecial(at, end_)) {
        if (at == end_) return false;
        unsigned char c = static_cast<unsigned char>(*at);
        if (c == '"') {
            text.Append(run, size_t(at - run));
            text.Finish();
            at_ = at + 1;
            return true;
        }
        if (c == '\\') {
            text.Append(run, size_t(at - run));
            at = ReadEscape(at, end_, text);
            if (!at) return false;
            run = at;
            continue;
        }
        // Control bytes are left to the general reader.
        if (c < 0x20) return false;
        size_t n = internal::ValidUtf8SequenceLength(std::string_view(at, size_t(end_ - at)), 0);
        if (n == 0) return false;
        at += n;
    }
}

bool EqualFoldAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only A to Z are folded, without regard to the locale; other bytes, including those of UTF-8
    // letters, have to match exactly.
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
