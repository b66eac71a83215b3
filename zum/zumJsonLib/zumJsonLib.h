// JSON reading primitives for RPC bodies (our own codec: exact error texts)
// and one-call encoding/decoding of flat records.
//
// Reading: take a Context from the pool, call the readers, let the ContextPtr
// go (or hand it to PoolPutContextWithWriteBuf). Every reader throws
// zumErr::Error on bad input and never reads past the input.
//
// Records: describe the fields once, next to the struct, with a function
// JsonFields found by argument-dependent lookup:
//
//     struct Demo { std::string Name; bool On = false; int64_t Count = 0; };
//     constexpr auto JsonFields(zumJsonLib::RecordTag<Demo>) {
//         return std::tuple{zumJsonLib::Field{"Name", &Demo::Name},
//                           zumJsonLib::Field{"On", &Demo::On},
//                           zumJsonLib::Field{"Count", &Demo::Count}};
//     }
//     std::string text = zumJsonLib::MustMarshalToString(demo);  //
//     {"Name":"..","On":false,"Count":0} zumJsonLib::MustUnmarshalFromString(text, demo);
//
// Field kinds: std::string, bool and integer types. Writing: members in the
// listed order, compact, strings escaped like Go's encoding/json ("<", ">",
// "&", U+2028, U+2029 as \u003c \u003e \u0026 \u2028 \u2029; invalid UTF-8
// as \ufffd). Reading: the text is one JSON object or null; a member name
// selects the field with that exact name, else one that matches without
// regard to ASCII letter case; unknown members are ignored, missing or null
// ones leave the field as it was, a repeated member's last value wins.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "zumErr/zumErr.h"

namespace zumJsonLib {

// ---- Reading primitives -------------------------------------------------

struct Context {
    std::string_view readerData;  // not owned; dropped when returned to the pool
    size_t readerPos = 0;
    std::string writerData;  // unescaped strings land here
    size_t writerPos = 0;
};

struct ContextReturner {
    void operator()(Context* ctx) const;
};
using ContextPtr = std::unique_ptr<Context, ContextReturner>;

// Safe for concurrent use; one context belongs to one thread at a time.
ContextPtr PoolGetContextForRead(std::string_view data);
ContextPtr PoolGetContextWithWriteBuf();
void PoolPutContextWithWriteBuf(ContextPtr ctx);

// Skips tab, line feed, carriage return and space.
void ReaderReadSpace(Context& ctx);
std::string ReadJsonString(Context& ctx);
// Valid only until the next read on ctx or its return to the pool.
std::string_view ReadJsonTmpString(Context& ctx);
bool ReadJsonBool(Context& ctx);
// Skips one member value inside an object: a following "," is consumed, a
// closing "}" or "]" is left for the caller.
void ReaderSkipMapValue(Context& ctx);

// ---- Records ------------------------------------------------------------

template <class T>
struct RecordTag {};

template <class Record, class Member>
struct Field {
    constexpr Field(std::string_view name, Member Record::*member) : name(name), member(member) {}
    std::string_view name;
    Member Record::*member;
};

template <class T>
concept JsonRecord = requires {
    JsonFields(RecordTag<T>{});
};

namespace detail {

void AppendJsonString(std::string& out, std::string_view text);

struct MemberValue {
    enum class Kind { Null, Bool, String, Integer, Unsigned, Float, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
};
using Members = std::vector<std::pair<std::string, MemberValue>>;

// Members of the object in text order; nothing for "null". Throws on
// anything but one JSON object or null.
std::optional<Members> MustParseObjectMembers(std::string_view text);
bool EqualFoldAscii(std::string_view a, std::string_view b);
[[noreturn]] void ThrowTypeMismatch(std::string_view field, const MemberValue& value);

inline void AppendValue(std::string& out, const std::string& v) {
    AppendJsonString(out, v);
}
inline void AppendValue(std::string& out, bool v) {
    out += v ? "true" : "false";
}
template <class I>
requires std::is_integral_v<I>
void AppendValue(std::string& out, I v) {
    out += std::to_string(v);
}

// Bytes a value takes when nothing in it is escaped: one allocation for most
// records.
inline size_t WrittenSizeHint(const std::string& v) {
    return v.size() + 2;
}
inline size_t WrittenSizeHint(bool) {
    return 5;
}
template <class I>
requires std::is_integral_v<I> size_t WrittenSizeHint(I) {
    return 20;
}

inline void Assign(std::string_view field, const MemberValue& v, std::string& target) {
    if (v.kind != MemberValue::Kind::String) ThrowTypeMismatch(field, v);
    target = v.text;
}
inline void Assign(std::string_view field, const MemberValue& v, bool& target) {
    if (v.kind != MemberValue::Kind::Bool) ThrowTypeMismatch(field, v);
    target = v.boolean;
}
template <class I>
requires std::is_integral_v<I>
void Assign(std::string_view field, const MemberValue& v, I& target) {
    using L = std::numeric_limits<I>;
    if (v.kind == MemberValue::Kind::Integer && std::in_range<I>(v.integer)) {
        target = I(v.integer);
    } else if (v.kind == MemberValue::Kind::Unsigned && v.unsignedInteger <= uint64_t(L::max())) {
        target = I(v.unsignedInteger);
    } else {
        ThrowTypeMismatch(field, v);
    }
}

// Reads the exact text MustMarshalToString writes: members in the listed
// order, compact. Any other text, a surrogate pair escape, or a member that is
// neither a string nor a bool stops it (End() false) without throwing.
class CanonicalReader {
  public:
    explicit CanonicalReader(std::string_view text);
    // Inline, so that the name's length is known where it is compared.
    void Member(std::string_view name) {
        if (!ok_) return;
        size_t at = first_ ? pos_ : pos_ + 1;  // past the comma between members
        // "name":
        ok_ = text_.size() >= at + name.size() + 3 && (first_ || text_[pos_] == ',') &&
              text_[at] == '"' &&
              std::memcmp(text_.data() + at + 1, name.data(), name.size()) == 0 &&
              text_[at + 1 + name.size()] == '"' && text_[at + 2 + name.size()] == ':';
        first_ = false;
        pos_ = at + name.size() + 3;
    }
    void Value(std::string* out);
    void Value(bool* out);
    template <class Other>
    void Value(Other*) {
        ok_ = false;
    }
    // The closing brace ends the text.
    bool End();

  private:
    bool escape(std::string* out);

    std::string_view text_;
    size_t pos_ = 0;
    bool first_ = true;
    bool ok_ = true;
};

// The records the program wrote itself come back in its own canonical form;
// reading that form directly gives the same record as the general reader
// without building a document first. False: not that form, and the listed
// fields of target are left partly overwritten.
template <JsonRecord T>
bool ReadCanonicalOver(std::string_view text, T& target) {
    CanonicalReader reader(text);
    std::apply(
        [&](const auto&... field) {
            ((reader.Member(field.name), reader.Value(&(target.*(field.member)))), ...);
        },
        JsonFields(RecordTag<T>{}));
    return reader.End();
}

// As ReadCanonicalOver, but false leaves target untouched.
template <JsonRecord T>
bool TryUnmarshalCanonical(std::string_view text, T& target) {
    T decoded{};
    if (!ReadCanonicalOver(text, decoded)) return false;
    // The form names every listed field; members that are not listed keep their value.
    std::apply(
        [&](const auto&... field) {
            ((target.*(field.member) = std::move(decoded.*(field.member))), ...);
        },
        JsonFields(RecordTag<T>{}));
    return true;
}

// The general reader: any JSON object or null.
template <JsonRecord T>
void MustUnmarshalDocument(std::string_view text, T& target) {
    auto members = MustParseObjectMembers(text);
    if (!members) return;
    const auto fields = JsonFields(RecordTag<T>{});
    for (const auto& member : *members) {
        const std::string& name = member.first;  // plain names: lambdas capture them
        const MemberValue& value = member.second;
        if (value.kind == MemberValue::Kind::Null) continue;
        bool matched = false;
        for (bool fold : {false, true}) {
            auto tryField = [&](const auto& field) {
                if (matched) return;
                if (fold ? !EqualFoldAscii(field.name, name) : field.name != name) return;
                Assign(field.name, value, target.*(field.member));
                matched = true;
            };
            std::apply([&](const auto&... field) { (tryField(field), ...); }, fields);
        }
    }
}

}  // namespace detail

template <JsonRecord T>
std::string MustMarshalToString(const T& record) {
    const auto fields = JsonFields(RecordTag<T>{});
    size_t hint = 2;
    std::apply(
        [&](const auto&... field) {
            ((hint += field.name.size() + 4 + detail::WrittenSizeHint(record.*(field.member))),
             ...);
        },
        fields);
    std::string out;
    out.reserve(hint);
    out += '{';
    auto writeField = [&](const auto& field) {
        if (out.size() > 1) out += ',';
        detail::AppendJsonString(out, field.name);
        out += ':';
        detail::AppendValue(out, record.*(field.member));
    };
    std::apply([&](const auto&... field) { (writeField(field), ...); }, fields);
    out += '}';
    return out;
}

template <JsonRecord T>
void MustUnmarshalFromString(std::string_view text, T& target) {
    if (detail::TryUnmarshalCanonical(text, target)) return;
    detail::MustUnmarshalDocument(text, target);
}

// MustUnmarshalFromString into a record made with T{} for this call: the
// written form is decoded in place, without setting a copy aside. On an error
// fresh holds what the general reader got to, as with MustUnmarshalFromString.
template <JsonRecord T>
void MustUnmarshalIntoNew(std::string_view text, T& fresh) {
    if (detail::ReadCanonicalOver(text, fresh)) return;
    fresh = T{};
    detail::MustUnmarshalDocument(text, fresh);
}

}  // namespace zumJsonLib
