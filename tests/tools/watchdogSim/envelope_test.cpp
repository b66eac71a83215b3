// The simulator's answer envelope and answer bodies, byte for byte against
// the straightforward ways of making them: a fresh zlib stream with a buffer
// of deflateBound's size, and the JSON writer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "envelope.h"
#include "nodeState.h"
#include "support/RawDeflate.h"

namespace {

using watchdogSim::detail::AppendSealedEnvelope;
using watchdogSim::detail::NodeState;
using watchdogSim::detail::PrepareNextSeal;
using watchdogSim::detail::SealEnvelope;

// The envelope as the protocol defines it: frames over 32 bytes compressed
// when that makes them shorter, else as they are.
std::string ReferenceEnvelope(std::string_view frame) {
    if (frame.size() > 32) {
        std::string packed = RawDeflate(frame, 4);
        if (packed.size() < frame.size()) return "\x01" + packed;
    }
    return std::string(1, '\0') + std::string(frame);
}

// A frame of n bytes: a run of one letter (which DEFLATE shrinks) and then
// letters and digits from a fixed little generator (which it cannot).
std::string MixedFrame(size_t n, size_t run, uint32_t seed) {
    static constexpr std::string_view kAlnum =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string frame(std::min(run, n), 'x');
    uint32_t state = seed * 2654435761u + 1;
    while (frame.size() < n) {
        state = state * 1103515245u + 12345u;
        frame.push_back(kAlnum[(state >> 16) % kAlnum.size()]);
    }
    return frame;
}

TEST(SealEnvelope, GivesTheBytesOfAFreshStreamAroundTheBreakEven) {
    // Compressed sizes one byte under, at and over the frame's own size must
    // all come up, and each must be sealed as a fresh stream would.
    bool oneShorter = false, sameSize = false, oneLonger = false;
    int seals = 0;
    for (size_t n = 0; n <= 260; ++n) {
        for (size_t run = 0; run <= n; run += 1 + run / 2) {
            for (uint32_t seed = 0; seed < 3; ++seed) {
                std::string frame = MixedFrame(n, run, seed);
                std::string want = ReferenceEnvelope(frame);
                // Every other seal finds the thread's stream used, unprepared.
                if (++seals % 2 == 0) PrepareNextSeal();
                ASSERT_EQ(SealEnvelope(frame), want) << "n " << n << " run " << run;
                if (n > 32) {
                    long diff = long(RawDeflate(frame, 4).size()) - long(n);
                    oneShorter |= diff == -1;
                    sameSize |= diff == 0;
                    oneLonger |= diff == 1;
                }
            }
        }
    }
    EXPECT_TRUE(oneShorter);
    EXPECT_TRUE(sameSize);
    EXPECT_TRUE(oneLonger);
}

TEST(SealEnvelope, AppendsAfterWhatIsThereAlready) {
    std::string frame(300, 'k');
    std::string out = "head";
    AppendSealedEnvelope(frame, out);
    EXPECT_EQ(out, "head" + ReferenceEnvelope(frame));
    EXPECT_EQ(out[4], 1);
    out = "head";
    AppendSealedEnvelope("short", out);
    EXPECT_EQ(out, std::string("head") + '\0' + "short");
    EXPECT_EQ(SealEnvelope(""), std::string(1, '\0'));
}

std::string JsonWriterAnswer(const std::string& key) {
    nlohmann::json value = {{"ConnectKey", key}};
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(NodeStateAnswers, KeyAnswerIsWhatTheJsonWriterWrites) {
    const std::string keys[] = {
        "key-1",
        "",
        "aB3dE6gH9jK2mN5pQ8sT1vW4yZ7bC0eF",
        " ~!#$%&'()*+,-./:;<=>?@[]^_`{|}",
        "quote\"inside",
        "back\\slash",
        std::string("nul\0byte", 8),
        "tab\there\nnewline\r\x1f",
        "del\x7f",
        "caf\xc3\xa9 \xe2\x82\xac",
        "bad \xff\xfe utf-8 \xc3",
    };
    for (const std::string& key : keys) {
        NodeState node;
        node.SetConnectKey(key);
        watchdogSim::detail::Answer a = node.Serve("GetVpnServerConnectKey", "{}");
        EXPECT_EQ(a.status, watchdogSim::detail::kStatusOk);
        EXPECT_EQ(a.body, JsonWriterAnswer(key)) << key;
    }
}

TEST(NodeStateAnswers, PublicStateAnswerIsWhatTheJsonWriterWrites) {
    NodeState node;
    for (bool isPublic : {false, true}) {
        node.SetPublic(isPublic);
        nlohmann::json value = {{"IsPublic", isPublic}};
        EXPECT_EQ(node.Serve("RefreshVpnServer", "{}").body, value.dump());
    }
    // The node's own new keys.
    node.Serve("ResetVpnServerConnectKey", "{}");
    EXPECT_EQ(node.Serve("GetVpnServerConnectKey", "{}").body, JsonWriterAnswer(node.ConnectKey()));
}

}  // namespace
