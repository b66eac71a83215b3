// RPC answer bodies and stored records are outside input: every reader must
// throw its error or succeed, never read past the input, crash or hang.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zumJsonLib/zumJsonLib.h"

namespace {

struct Record {
    std::string Name;
    bool On = false;
    int32_t Count = 0;
};

constexpr auto JsonFields(zumJsonLib::RecordTag<Record>) {
    return std::tuple{zumJsonLib::Field{"Name", &Record::Name},
                      zumJsonLib::Field{"On", &Record::On},
                      zumJsonLib::Field{"Count", &Record::Count}};
}

// The node record's fields in its order: strings and flags only, so that the
// canonical reader takes its written form (Record's integer keeps it away).
struct Node {
    std::string ManagerKey, NodeKey, NodeName, NodeIp;
    bool Public = false, Active = false;
    std::string UpdateTime, CreateTime;
    bool IsSelected = false;
    bool operator==(const Node&) const = default;
};

constexpr auto JsonFields(zumJsonLib::RecordTag<Node>) {
    return std::tuple{zumJsonLib::Field{"ManagerKey", &Node::ManagerKey},
                      zumJsonLib::Field{"NodeKey", &Node::NodeKey},
                      zumJsonLib::Field{"NodeName", &Node::NodeName},
                      zumJsonLib::Field{"NodeIp", &Node::NodeIp},
                      zumJsonLib::Field{"Public", &Node::Public},
                      zumJsonLib::Field{"Active", &Node::Active},
                      zumJsonLib::Field{"UpdateTime", &Node::UpdateTime},
                      zumJsonLib::Field{"CreateTime", &Node::CreateTime},
                      zumJsonLib::Field{"IsSelected", &Node::IsSelected}};
}

void CheckInBounds(const zumJsonLib::Context& ctx) {
    if (ctx.readerPos > ctx.readerData.size()) std::abort();
}

template <class Read>
void Guarded(std::string_view input, Read read) {
    auto ctx = zumJsonLib::PoolGetContextForRead(input);
    try {
        read(*ctx);
    } catch (const zumErr::Error&) {
    }
    CheckInBounds(*ctx);
}

// Walks an object the way generated body code does: string keys, then a
// boolean, a string or a skipped value chosen by the key's first byte.
void WalkObject(zumJsonLib::Context& ctx) {
    std::string_view data = ctx.readerData;
    zumJsonLib::ReaderReadSpace(ctx);
    if (ctx.readerPos >= data.size() || data[ctx.readerPos] != '{') return;
    ++ctx.readerPos;
    for (int members = 0; members < 1000; ++members) {
        std::string key = zumJsonLib::ReadJsonString(ctx);
        zumJsonLib::ReaderReadSpace(ctx);
        if (ctx.readerPos >= data.size() || data[ctx.readerPos] != ':') return;
        ++ctx.readerPos;
        char kind = key.empty() ? 's' : key[0];
        if (kind == 'b') {
            zumJsonLib::ReadJsonBool(ctx);
        } else if (kind == 't') {
            std::string_view value = zumJsonLib::ReadJsonTmpString(ctx);
            bool inInput = value.data() >= data.data() &&
                           value.data() + value.size() <= data.data() + data.size();
            bool inBuffer =
                value.data() >= ctx.writerData.data() &&
                value.data() + value.size() <= ctx.writerData.data() + ctx.writerData.size();
            if (!value.empty() && !inInput && !inBuffer) std::abort();
        } else {
            zumJsonLib::ReaderSkipMapValue(ctx);
        }
        CheckInBounds(ctx);
        zumJsonLib::ReaderReadSpace(ctx);
        if (ctx.readerPos >= data.size() || data[ctx.readerPos] == '}') return;
        if (data[ctx.readerPos] == ',') ++ctx.readerPos;
    }
}

bool operator==(const Record& a, const Record& b) {
    return a.Name == b.Name && a.On == b.On && a.Count == b.Count;
}

// Both string readers on one input: they agree on the bytes and on failing.
void StringReadersAgree(std::string_view input) {
    std::string borrowed;
    Guarded(input, [&](zumJsonLib::Context& ctx) {
        borrowed = zumJsonLib::ReadJsonTmpString(ctx);
        borrowed.insert(0, "ok:");
    });
    std::string copied;
    Guarded(input,
            [&](zumJsonLib::Context& ctx) { copied = "ok:" + zumJsonLib::ReadJsonString(ctx); });
    if (borrowed != copied) std::abort();
}

// The record readers the node store and the update check use: both give the
// same record or both fail, and what they read writes and reads back the same.
void RecordReadersAgree(std::string_view input) {
    Record record;
    bool read = true;
    try {
        zumJsonLib::MustUnmarshalFromString(input, record);
    } catch (const zumErr::Error&) {
        read = false;
    }
    Record fresh;
    bool readNew = true;
    try {
        zumJsonLib::MustUnmarshalIntoNew(input, fresh);
    } catch (const zumErr::Error&) {
        readNew = false;
    }
    if (read != readNew || (read && !(record == fresh))) std::abort();
    if (!read) return;
    Record again;
    zumJsonLib::MustUnmarshalFromString(zumJsonLib::MustMarshalToString(record), again);
    if (!(again == record)) std::abort();
}

// The node store's reader (the canonical form first) against the general
// reader alone: the same record or the same error text; and decoded over an
// earlier record, as the node list does, the same record again.
void NodeReadersAgree(std::string_view input) {
    Node fast;
    std::string fastError;
    try {
        zumJsonLib::MustUnmarshalIntoNew(input, fast);
    } catch (const zumErr::Error& e) {
        fastError = e.Text();
    }
    Node general;
    std::string generalError;
    try {
        zumJsonLib::detail::MustUnmarshalDocument(input, general);
    } catch (const zumErr::Error& e) {
        generalError = e.Text();
    }
    if (fastError != generalError || (generalError.empty() && !(fast == general))) std::abort();
    Node over{std::string(40, 'm'), "k", std::string(300, 'n'), "", true, true, "u", "c", true};
    if (zumJsonLib::detail::ReadCanonicalOver(input, over) && !(over == general)) std::abort();
}

}  // namespace

// Each reader gets the inputs a caller would hand it, chosen by the first
// byte that is not white space: an input costs one failed read rather than one
// per reader (a throw is dear under the sanitizers). Readers still meet
// foreign bytes inside objects (WalkObject).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t first = input.find_first_not_of(" \t\r\n");
    switch (first == std::string_view::npos ? '\0' : input[first]) {
        case '"':
            StringReadersAgree(input);
            break;
        case 't':
        case 'f':
            Guarded(input, [](zumJsonLib::Context& ctx) { zumJsonLib::ReadJsonBool(ctx); });
            break;
        case 'n':
            Guarded(input, [](zumJsonLib::Context& ctx) { zumJsonLib::ReadJsonBool(ctx); });
            RecordReadersAgree(input);
            break;
        case '{':
            Guarded(input, WalkObject);
            RecordReadersAgree(input);
            NodeReadersAgree(input);
            break;
        default:
            Guarded(input, [](zumJsonLib::Context& ctx) { zumJsonLib::ReaderSkipMapValue(ctx); });
            RecordReadersAgree(input);
            break;
    }
    return 0;
}
