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

#include <array>
#include <cstddef>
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first byte at or after from that is not printable ASCII, or is a quote
// or a backslash: where a string value ends or needs a closer look. end when
// there is none. Nearly all of a record is plain bytes, so they are looked at
// 32 at a time (SSE2, which every x86-64 processor has; elsewhere one by one).
[[gnu::always_inline]] inline const char* FindSpecial(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    auto special = [&](const char* at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Signed, so bytes from 0x80 up are below 0x20 too.
        return _mm_or_si128(_mm_cmplt_epi8(v, space),
                            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    };
    // One test for both halves of each 32 bytes.
    while (end - from >= 32) {
        __m128i low = special(from);
        __m128i high = special(from + 16);
        if (_mm_movemask_epi8(_mm_or_si128(low, high))) {
            uint32_t lowBits = uint32_t(_mm_movemask_epi8(low));
            uint32_t highBits = uint32_t(_mm_movemask_epi8(high));
            return from + __builtin_ctz(lowBits | highBits << 16);
        }
        from += 32;
    }
    if (end - from >= 16) {
        if (int mask = _mm_movemask_epi8(special(from)))
            return from + __builtin_ctz(unsigned(mask));
        from += 16;
    }
#endif
    for (; from < end; ++from) {
        unsigned char c = static_cast<unsigned char>(*from);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return from;
    }
    return end;
}

// Whether the N bytes at at are text, compared a word at a time (the last
// word overlapping the one before it) against the constant.
template <size_t N>
[[gnu::always_inline]] inline bool SameBytes(const char* at, const std::array<char, N>& text) {
    auto word = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    if constexpr (N < 4) {
        return std::memcmp(at, text.data(), N) == 0;
    } else if constexpr (N < 8) {
        auto half = [](const char* p) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            return w;
        };
        return ((half(at) ^ half(text.data())) | (half(at + N - 4) ^ half(text.data() + N - 4))) ==
               0;
    } else {
        uint64_t diff = 0;
        for (size_t i = 0; i + 8 < N; i += 8)
            diff |= word(at + i) ^ word(text.data() + i);
        diff |= word(at + N - 8) ^ word(text.data() + N - 8);
        return diff == 0;
    }
}

// out = the n bytes at from. A string with room of its own keeps it; any
// other is made anew with the text's exact size.
void AssignText(std::string& out, const char* from, size_t n);

// Reads the exact text MustMarshalToString writes: members in the listed
// order, compact. Each step expects the next piece of that form, in turn, and
// says whether it was there: any other text (members in another order,
// missing or extra, white space), a surrogate pair escape, or a member that is
// neither a string nor a bool makes a step false without a throw (only
// std::bad_alloc is thrown), and the caller then reads the text with the
// general reader. Never reads past the text.
class CanonicalReader {
  public:
    explicit CanonicalReader(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}
    // The member's name as the writer puts it, with the byte before it and a
    // string value's opening quote (MemberText below). Inline, so that its
    // length and bytes are known where they are compared.
    template <size_t N>
    [[gnu::always_inline]] bool Member(const std::array<char, N>& text) {
        if (end_ - at_ < ptrdiff_t(N) || !SameBytes(at_, text)) return false;
        at_ += N;
        return true;
    }
    // After its member, which ends with the value's opening quote.
    [[gnu::always_inline]] bool Value(std::string* out) {
        const char* from = at_;
        const char* special = FindSpecial(from, end_);
        if (special != end_ && *special == '"') [[likely]] {
            AssignText(*out, from, size_t(special - from));
            at_ = special + 1;
            return true;
        }
        return valueAfterSpecial(out, from, special);
    }
    [[gnu::always_inline]] bool Value(bool* out) {
        static constexpr std::array<char, 4> kTrue{'t', 'r', 'u', 'e'};
        static constexpr std::array<char, 5> kFalse{'f', 'a', 'l', 's', 'e'};
        if (end_ - at_ >= 4 && SameBytes(at_, kTrue)) {
            at_ += 4;
            *out = true;
            return true;
        }
        if (end_ - at_ >= 5 && SameBytes(at_, kFalse)) {
            at_ += 5;
            *out = false;
            return true;
        }
        return false;
    }
    template <class Other>
    bool Value(Other*) {
        return false;
    }
    // The closing brace ends the text (a record without fields is "{}").
    bool End(bool noMembers) const {
        if (noMembers) return end_ - at_ == 2 && at_[0] == '{' && at_[1] == '}';
        return end_ - at_ == 1 && *at_ == '}';
    }

  private:
    // Value past the first byte that is not plain ASCII text: escapes, UTF-8
    // sequences, a control byte or the end of the text.
    bool valueAfterSpecial(std::string* out, const char* from, const char* special);

    const char* at_;
    const char* end_;
};

template <class T>
inline constexpr auto kFieldsOf = JsonFields(RecordTag<T>{});

// `{"Name":` for a record's first member, `,"Name":` for the others, as
// MustMarshalToString writes them, and the opening quote of a string value;
// made when the program is compiled.
template <class T, size_t I>
struct MemberText {
    static constexpr auto kField = std::get<I>(kFieldsOf<T>);
    static constexpr std::string_view kName = kField.name;
    static constexpr bool kString =
        std::is_same_v<std::remove_cvref_t<decltype(std::declval<T&>().*(kField.member))>,
                       std::string>;
    static constexpr size_t kSize = kName.size() + 4 + (kString ? 1 : 0);
    static constexpr auto Make() {
        std::array<char, kSize> text{};
        text[0] = I == 0 ? '{' : ',';
        text[1] = '"';
        for (size_t i = 0; i < kName.size(); ++i)
            text[2 + i] = kName[i];
        text[2 + kName.size()] = '"';
        text[3 + kName.size()] = ':';
        if (kString) text[4 + kName.size()] = '"';
        return text;
    }
    static constexpr std::array<char, kSize> kText = Make();
};

// The records the program wrote itself come back in its own canonical form;
// reading that form directly gives the same record as the general reader
// without building a document first. False: not that form, and the listed
// fields of target are left partly overwritten.
template <JsonRecord T>
bool ReadCanonicalOver(std::string_view text, T& target) {
    constexpr size_t kCount = std::tuple_size_v<std::remove_cv_t<decltype(kFieldsOf<T>)>>;
    CanonicalReader reader(text);
    // Left to right, each step only once the one before it held.
    auto members = [&]<size_t... I>(std::index_sequence<I...>) {
        return ((reader.Member(MemberText<T, I>::kText) &&
                 reader.Value(&(target.*(std::get<I>(kFieldsOf<T>).member)))) &&
                ...);
    };
    return members(std::make_index_sequence<kCount>{}) && reader.End(kCount == 0);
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
