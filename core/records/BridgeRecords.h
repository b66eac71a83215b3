// The records that cross the bridge between the window layer and the core,
// written once for both sides. Qt-free and free of the core's internals: the
// window side includes it as well as the core.
//
// Each record is one list of fields in encoding order, one line a field:
// `field(type, Name)` with type std::string (a text), bool (a flag) or int64_t
// (a number). From the
// list come the struct, its field table (RecordFields: name and member of each
// field, which the JSON codec reads as well) and so its reading and writing in
// the record encoding (ReadRecord, WriteRecord). A new field is one more line
// in its list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "zumRspLib/zumRspLib.h"

namespace rsp {

template <class Record>
struct RecordTag {};

template <class Record, class Member>
struct Field {
    using Type = Member;
    constexpr Field(std::string_view name, Member Record::*member) : name(name), member(member) {}
    std::string_view name;
    Member Record::*member;
};

// The field lists keep one field a line.
// clang-format off
#define VELMORA_RECORD_MEMBER(type, name) type name{};
#define VELMORA_RECORD_FIELD(type, name) ::rsp::Field{#name, &Self::name},

// The struct named `record` with the fields of `fields`, and its field table,
// found by argument-dependent lookup in the record's namespace.
#define VELMORA_RECORD(record, fields)                        \
    struct record {                                           \
        fields(VELMORA_RECORD_MEMBER)                         \
                                                              \
        bool operator==(const record&) const = default;       \
    };                                                        \
    constexpr auto RecordFields(::rsp::RecordTag<record>) {   \
        using Self = record;                                  \
        return std::tuple{fields(VELMORA_RECORD_FIELD)};      \
    }

// One provider node. ManagerKey is the pasted server key text and the
// record's key in the store; NodeKey the connection key handed to VPN users;
// NodeName is never empty once stored; UpdateTime and CreateTime are time
// texts. The store keeps it as JSON under these field names.
#define VELMORA_NODE_MODEL_FIELDS(field) \
    field(std::string, ManagerKey)       \
    field(std::string, NodeKey)          \
    field(std::string, NodeName)         \
    field(std::string, NodeIp)           \
    field(bool, Public)                  \
    field(bool, Active)                  \
    field(std::string, UpdateTime)       \
    field(std::string, CreateTime)       \
    field(bool, IsSelected)
VELMORA_RECORD(NodeModel, VELMORA_NODE_MODEL_FIELDS)

// Result of AddServer. ErrType: "Toast" or "Alert", how the window shows
// ErrContent; an empty ErrContent means the node was added.
#define VELMORA_ADD_SERVER_ERROR_INFO_FIELDS(field) \
    field(std::string, ErrType)                      \
    field(std::string, ErrContent)                   \
    field(bool, networkError)
VELMORA_RECORD(AddServerErrorInfo, VELMORA_ADD_SERVER_ERROR_INFO_FIELDS)

// Result of RefreshVpnServer_NotAllowInMainThread. success: a definite
// outcome, so updateTime is to be shown; status: the node answered; Msg: the
// error text, empty on success.
#define VELMORA_REFERESH_INFO_FIELDS(field) \
    field(bool, success)                     \
    field(std::string, updateTime)           \
    field(bool, networkError)                \
    field(bool, status)                      \
    field(bool, Public)                      \
    field(std::string, Msg)
VELMORA_RECORD(RefereshInfo, VELMORA_REFERESH_INFO_FIELDS)

// Result of GetVmServerConnectKey. ErrInfo: the paste step's message, empty
// on success.
#define VELMORA_GET_NODE_INFO_FIELDS(field) \
    field(std::string, NodeKey)              \
    field(std::string, NodeIp)               \
    field(std::string, ErrInfo)              \
    field(bool, networkError)
VELMORA_RECORD(GetNodeInfo, VELMORA_GET_NODE_INFO_FIELDS)

// Result of ChangePermission, UninstallVpnServerAndSelf and
// ResetVpnServerConnectKey. Msg: the error text, empty on success; Nodekey:
// the new connection key when the operation produced one.
#define VELMORA_KEY_INFO_FIELDS(field) \
    field(std::string, Msg)             \
    field(std::string, Nodekey)         \
    field(bool, networkError)
VELMORA_RECORD(KeyInfo, VELMORA_KEY_INFO_FIELDS)

// The fields of the website's update-check answer, in the order ReleseInfo
// carries them (the core decodes the answer with this list).
#define VELMORA_UPDATE_ANSWER_FIELDS(field) \
    field(bool, NeedUpdate)                  \
    field(std::string, ZipDownloadUrl)       \
    field(std::string, CurrentVersion)       \
    field(std::string, CurrentReleaseDate)   \
    field(std::string, CurrentCid)           \
    field(std::string, LatestVersion)        \
    field(std::string, LatestReleaseDate)    \
    field(std::string, LatestCid)            \
    field(std::string, ReleaseNote)

// Result of CheckUpdate: the answer, and the check's error text (empty on
// success).
#define VELMORA_RELESE_INFO_FIELDS(field) \
    VELMORA_UPDATE_ANSWER_FIELDS(field)    \
    field(std::string, ErrMsg)
VELMORA_RECORD(ReleseInfo, VELMORA_RELESE_INFO_FIELDS)

// Addition beside the 33 operations: one stored node and the outcome of its
// last health check (GetNodeHealthList). Checked off: never checked, and the
// rest is empty; Reachable: the watchdog answered; Error: why it did not.
#define VELMORA_NODE_HEALTH_INFO_FIELDS(field) \
    field(std::string, ManagerKey)              \
    field(bool, Checked)                        \
    field(bool, Reachable)                      \
    field(std::string, CheckedAt)               \
    field(std::string, Error)
VELMORA_RECORD(NodeHealthInfo, VELMORA_NODE_HEALTH_INFO_FIELDS)

// ---- Added records: install over SSH ----------------------------------------

// Argument of SshInstallRun. Method: "password", "keyFile" or "agent"; Secret:
// the password or the key file's passphrase (wiped from the block once read);
// TrustedHostKey: the "SHA256:..." fingerprint the user accepted for a host
// seen for the first time; TimeLimitMs: 0 for the default of 10 minutes.
#define VELMORA_SSH_INSTALL_REQUEST_FIELDS(field) \
    field(std::string, Host)                       \
    field(int64_t, Port)                           \
    field(std::string, User)                       \
    field(std::string, Method)                     \
    field(std::string, Secret)                     \
    field(std::string, KeyFile)                    \
    field(std::string, TrustedHostKey)             \
    field(int64_t, TimeLimitMs)
VELMORA_RECORD(SshInstallRequest, VELMORA_SSH_INSTALL_REQUEST_FIELDS)

// Result of SshInstallRun. Outcome: "installed", "unknownHostKey",
// "hostKeyChanged", ...; Message: the cause in plain words, empty when
// installed; ExitStatus: the installer's, -1 when it gave none.
#define VELMORA_SSH_INSTALL_RESULT_FIELDS(field) \
    field(std::string, Outcome)                   \
    field(std::string, Message)                   \
    field(std::string, ServerKey)                 \
    field(std::string, HostKeyType)               \
    field(std::string, HostKeyFingerprint)        \
    field(int64_t, ExitStatus)                    \
    field(bool, networkError)
VELMORA_RECORD(SshInstallResult, VELMORA_SSH_INSTALL_RESULT_FIELDS)

// Result of SshInstallPoll. Stage: "connecting", "installing" or "done";
// Output: the lines since the last poll, each ended by "\n"; Finished: the
// run has returned and all its output was handed out.
#define VELMORA_SSH_INSTALL_PROGRESS_FIELDS(field) \
    field(std::string, Stage)                       \
    field(std::string, Output)                      \
    field(bool, Finished)
VELMORA_RECORD(SshInstallProgress, VELMORA_SSH_INSTALL_PROGRESS_FIELDS)

// ---- Added records: node backups -----------------------------------------

// Result of ExportNodes. Msg: the error text, empty on success; Exported: the
// number of nodes the backup file holds.
#define VELMORA_EXPORT_NODES_INFO_FIELDS(field) \
    field(std::string, Msg)                      \
    field(int64_t, Exported)
VELMORA_RECORD(ExportNodesInfo, VELMORA_EXPORT_NODES_INFO_FIELDS)

// Result of ImportNodes. Msg: the error text, empty on success (then nothing
// was stored); Added: nodes stored; Skipped: nodes whose server key was
// stored already.
#define VELMORA_IMPORT_NODES_INFO_FIELDS(field) \
    field(std::string, Msg)                      \
    field(int64_t, Added)                        \
    field(int64_t, Skipped)
VELMORA_RECORD(ImportNodesInfo, VELMORA_IMPORT_NODES_INFO_FIELDS)
// clang-format on

// ---- Reading and writing in the record encoding ----------------------------

inline void WriteField(zumRspLib::Writer& w, const std::string& text) {
    w.WriteStringUTF8(text);
}
inline void WriteField(zumRspLib::Writer& w, bool on) {
    w.WriteBool(on);
}
inline void WriteField(zumRspLib::Writer& w, int64_t value) {
    w.WriteInt(value);
}

template <class Value>
Value ReadField(zumRspLib::Reader& r);
// Each text is copied once, from the block straight into its field.
template <>
inline std::string ReadField<std::string>(zumRspLib::Reader& r) {
    return std::string(r.ReadStringUTF8View());
}
template <>
inline bool ReadField<bool>(zumRspLib::Reader& r) {
    return r.ReadBool();
}
template <>
inline int64_t ReadField<int64_t>(zumRspLib::Reader& r) {
    return r.ReadInt();
}

template <class Record>
void WriteRecord(zumRspLib::Writer& w, const Record& record) {
    std::apply([&](const auto&... field) { (WriteField(w, record.*(field.member)), ...); },
               RecordFields(RecordTag<Record>{}));
}

// Throws zumErr::Error when the block ends before the record does. The field
// list is the struct's member order and a braced list is evaluated in order,
// so the fields are read in list order, each built in place.
template <class Record>
Record ReadRecord(zumRspLib::Reader& r) {
    return std::apply(
        [&](const auto&... field) {
            return Record{ReadField<typename std::decay_t<decltype(field)>::Type>(r)...};
        },
        RecordFields(RecordTag<Record>{}));
}

}  // namespace rsp
