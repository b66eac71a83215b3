// How every exported entry runs: wait for the core's start, read the arguments
// from the caller's block, run the core function, write the result over the
// same block and hand it back. Nothing thrown gets past an entry.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "BridgeRecords.h"
#include "store/nodeModel.h"
#include "zumRspLib/zumRspLib.h"

namespace velmoraExports {

// Starts the core once (opens the node database). Every entry passes through
// here, so a call made while CreatDb runs waits for it to end, and a call made
// before CreatDb starts the core itself rather than finding no store.
void WaitForStart();

// The result of an operation that gives nothing back.
struct NoResult {};

// A message result: empty means success, so a failure of the entry itself
// must hand back a non-empty text.
struct Message {
    std::string Text;
};

// What an entry hands back when its core function threw. Where a result has a
// message, the message says what failed; nothing reads as success.
inline NoResult FailedResult(std::type_identity<NoResult>, const std::string&) {
    return {};
}
inline bool FailedResult(std::type_identity<bool>, const std::string&) {
    return false;
}
inline std::string FailedResult(std::type_identity<std::string>, const std::string&) {
    return {};
}
inline Message FailedResult(std::type_identity<Message>, const std::string& text) {
    return {text};
}
inline std::optional<store::NodeModel> FailedResult(
    std::type_identity<std::optional<store::NodeModel>>, const std::string&) {
    return std::nullopt;
}
inline std::vector<store::NodeModel> FailedResult(std::type_identity<std::vector<store::NodeModel>>,
                                                  const std::string&) {
    return {};
}
inline rsp::AddServerErrorInfo FailedResult(std::type_identity<rsp::AddServerErrorInfo>,
                                            const std::string& text) {
    return {.ErrType = "Toast", .ErrContent = text, .networkError = false};
}
inline rsp::RefereshInfo FailedResult(std::type_identity<rsp::RefereshInfo>,
                                      const std::string& text) {
    rsp::RefereshInfo info;
    info.Msg = text;
    return info;
}
inline rsp::GetNodeInfo FailedResult(std::type_identity<rsp::GetNodeInfo>,
                                     const std::string& text) {
    rsp::GetNodeInfo info;
    info.ErrInfo = text;
    return info;
}
inline rsp::KeyInfo FailedResult(std::type_identity<rsp::KeyInfo>, const std::string& text) {
    rsp::KeyInfo info;
    info.Msg = text;
    return info;
}
inline rsp::ReleseInfo FailedResult(std::type_identity<rsp::ReleseInfo>, const std::string& text) {
    rsp::ReleseInfo info;
    info.ErrMsg = text;
    return info;
}
inline rsp::ExportNodesInfo FailedResult(std::type_identity<rsp::ExportNodesInfo>,
                                         const std::string& text) {
    return {.Msg = text, .Exported = 0};
}
inline rsp::ImportNodesInfo FailedResult(std::type_identity<rsp::ImportNodesInfo>,
                                         const std::string& text) {
    return {.Msg = text, .Added = 0, .Skipped = 0};
}

// Logs the operation and the error's text (never the arguments) and gives the
// text a failed result carries: "[<operation>] <error text>".
std::string ReportEntryFailure(const char* operation, const char* errorText);

// Writes the result over the caller's block (or a fresh one when the caller
// described its block wrongly) and hands it back. Writing never throws.
void HandBackResult(uint8_t** data, int64_t* size,
                    const std::function<void(zumRspLib::Writer&)>& writeResult) noexcept;

template <class ReadAndRun, class WriteResult>
void Serve(const char* operation, uint8_t** data, int64_t* size, ReadAndRun&& readAndRun,
           WriteResult&& writeResult) noexcept {
    using Result = std::decay_t<std::invoke_result_t<ReadAndRun&, zumRspLib::Reader&>>;
    if (data == nullptr || size == nullptr) {
        ReportEntryFailure(operation, "called without a block address");
        return;
    }
    std::optional<Result> result;
    try {
        WaitForStart();
        zumRspLib::Reader args(*data, *size);
        result.emplace(readAndRun(args));
    } catch (const std::exception& e) {
        result.emplace(
            FailedResult(std::type_identity<Result>{}, ReportEntryFailure(operation, e.what())));
    } catch (...) {
        result.emplace(FailedResult(std::type_identity<Result>{},
                                    ReportEntryFailure(operation, "unknown exception")));
    }
    HandBackResult(data, size, [&](zumRspLib::Writer& w) { writeResult(w, *result); });
}

// For an entry without arguments whose result is packed while it is made (a
// long list): pack writes straight into the result block. If it throws, what it
// packed is dropped and the failed result of type Result is written instead.
template <class Result, class Pack, class WriteResult>
void ServePacked(const char* operation, uint8_t** data, int64_t* size, Pack&& pack,
                 WriteResult&& writeResult) noexcept {
    if (data == nullptr || size == nullptr) {
        ReportEntryFailure(operation, "called without a block address");
        return;
    }
    HandBackResult(data, size, [&](zumRspLib::Writer& w) {
        std::optional<Result> failed;
        try {
            WaitForStart();
            pack(w);
        } catch (const std::exception& e) {
            failed.emplace(FailedResult(std::type_identity<Result>{},
                                        ReportEntryFailure(operation, e.what())));
        } catch (...) {
            failed.emplace(FailedResult(std::type_identity<Result>{},
                                        ReportEntryFailure(operation, "unknown exception")));
        }
        if (!failed) return;
        w.Truncate(0);
        writeResult(w, *failed);
    });
}

// The common shapes: a result of one text, one flag, or none.
template <class ReadAndRun>
void ServeText(const char* operation, uint8_t** data, int64_t* size, ReadAndRun&& readAndRun) {
    Serve(operation, data, size, readAndRun,
          [](zumRspLib::Writer& w, const std::string& text) { w.WriteStringUTF8(text); });
}

template <class ReadAndRun>
void ServeMessage(const char* operation, uint8_t** data, int64_t* size, ReadAndRun&& readAndRun) {
    Serve(
        operation, data, size, [&](zumRspLib::Reader& r) { return Message{readAndRun(r)}; },
        [](zumRspLib::Writer& w, const Message& m) { w.WriteStringUTF8(m.Text); });
}

template <class ReadAndRun>
void ServeFlag(const char* operation, uint8_t** data, int64_t* size, ReadAndRun&& readAndRun) {
    Serve(operation, data, size, readAndRun,
          [](zumRspLib::Writer& w, bool on) { w.WriteBool(on); });
}

template <class ReadAndRun>
void ServeNothing(const char* operation, uint8_t** data, int64_t* size, ReadAndRun&& readAndRun) {
    Serve(
        operation, data, size,
        [&](zumRspLib::Reader& r) {
            readAndRun(r);
            return NoResult{};
        },
        [](zumRspLib::Writer&, NoResult) {});
}

}  // namespace velmoraExports
