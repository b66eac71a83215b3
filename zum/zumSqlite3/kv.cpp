/*
 * Turns key-value calls into SQL on one table per K1. Reads and deletes go through Run and take a
 * missing table as an empty one, while writes go through SetExec, which creates it. Range reads
 * share BuildRangeQuery and bulk writes share ForEachBulkChunk, so both kinds follow one set of
 * bounds and chunking rules.
 */
#include <algorithm>
#include <optional>

#include "zumSqlite3/dbState.h"

namespace zumSqlite3 {
namespace {

// Pairs a statement carries; 998 bound values stay below the engine's limit of 999.
constexpr size_t kPairsPerChunk = 499;

// The smallest string above every key that starts with prefix; none when the
// prefix is all 0xff bytes (then the lower bound alone selects exactly the prefix).
std::optional<std::string> PrefixUpperBound(std::string prefix) {
    // A 0xff byte cannot be raised, so it is dropped and the byte before it is raised: "a"
    // followed by 0xff gives "b". The cast matters where char is signed, as 0xff would then
    // compare as -1.
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xff)
        prefix.pop_back();
    if (prefix.empty()) return std::nullopt;
    prefix.back() = char(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

// Two pairs end in "(?,?),(?,?)". pairs must be at least 1, because VALUES with nothing after it
// does not parse.
std::string BulkReplaceSql(const std::string& table, size_t pairs) {
    std::string sql = "REPLACE INTO " + table + " (k, v) VALUES ";
    for (size_t i = 0; i < pairs; ++i)
        sql += i + 1 < pairs ? "(?,?)," : "(?,?)";
    return sql;
}

}  // namespace

bool IsNoSuchTable(std::string_view err) {
    return err.find("no such table:") != std::string_view::npos;
}

// out owns the bound strings that req.Args points into, so it must stay in place until the query
// has run.
void BuildRangeQuery(Db::State& s, const MustGetRangeRequest& in, RangeQuery& out,
                     bool valuesOnly) {
    std::vector<std::string> conditions;
    auto add = [&](const char* condition, const std::string& bound) {
        conditions.emplace_back(condition);
        out.bounds.push_back(bound);
    };
    // An empty bound counts as not set. Bounds that are set together are joined with AND, so the
    // narrowest one wins.
    if (!in.MinValue.empty()) add("k>=?", in.MinValue);
    if (!in.MinValueNotInclude.empty()) add("k>?", in.MinValueNotInclude);
    if (!in.MaxValue.empty()) add("k<=?", in.MaxValue);
    if (!in.MaxValueNotInclude.empty()) add("k<?", in.MaxValueNotInclude);
    if (!in.Prefix.empty()) {
        // Prefix "ab" becomes k>="ab" AND k<"ac", a plain key range rather than a pattern match,
        // so no byte in the prefix needs escaping.
        add("k>=?", in.Prefix);
        if (auto upper = PrefixUpperBound(in.Prefix)) add("k<?", *upper);
    }

    sqlite3::QueryReq& req = out.req;
    req.Query =
        (valuesOnly ? "SELECT v FROM " : "SELECT k,v FROM ") + s.MustGetEscapedTableName(in.K1);
    for (size_t i = 0; i < conditions.size(); ++i) {
        req.Query += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    }
    req.Query += in.IsDescOrder ? " ORDER BY k DESC" : " ORDER BY k ASC";
    if (in.Limit > 0) req.Query += " LIMIT " + std::to_string(in.Limit);
    // Views are taken only after the last bound is stored, since adding another could move the
    // strings and leave earlier views dangling. Their order matches the question marks because add
    // appends to both lists together.
    req.Args.assign(out.bounds.begin(), out.bounds.end());
    req.ColumnCount = valuesOnly ? 1 : 2;
    // Listings run again and again with the same text.
    req.KeepPrepared = true;
}

// Sorts the caller's vector in place and hands run views into it, so run must be done with args
// before it returns. With no pairs, run is not called.
void ForEachBulkChunk(
    std::vector<KeyValuePair>& pairs, const std::string& table,
    const std::function<void(const std::string& sql, std::vector<std::string_view> args)>& run) {
    // Stable, so the last of equal keys is the one that stays.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const KeyValuePair& a, const KeyValuePair& b) { return a.Key < b.Key; });
    // 1000 pairs give chunks of 499, 499 and 2.
    for (size_t start = 0; start < pairs.size(); start += kPairsPerChunk) {
        size_t n = std::min(kPairsPerChunk, pairs.size() - start);
        std::vector<std::string_view> args;
        args.reserve(n * 2);
        for (size_t i = start; i < start + n; ++i) {
            args.push_back(pairs[i].Key);
            args.push_back(pairs[i].Value);
        }
        run(BulkReplaceSql(table, n), std::move(args));
    }
}

// A missing key, a missing table and a stored empty value all give an empty Value with no Err.
GetResp Db::Get(std::string_view k1, std::string_view key) {
    sqlite3::QueryReq req;
    req.Query = "SELECT v FROM " + s_->MustGetEscapedTableName(k1) + " WHERE k = ? LIMIT 1;";
    req.Args = {key};
    req.ColumnCount = 1;
    GetResp resp;
    bool first = true;
    req.RespDataCb = [&](std::vector<std::string>& row) {
        if (first) resp.Value = std::move(row[0]);
        first = false;
    };
    RunResult r = s_->Run(req);
    if (r.Err.empty()) return resp;
    if (IsNoSuchTable(r.Err)) return GetResp{};
    return GetResp{"", r.Err};
}

std::string Db::Set(std::string_view k1, std::string_view key, std::string_view value) {
    std::string table = s_->MustGetEscapedTableName(k1);
    return s_->SetExec(table, "REPLACE INTO " + table + " (k, v) VALUES (?, ?)", {key, value});
}

// Uses Run and not SetExec, so deleting from a missing table succeeds without creating it.
std::string Db::Delete(std::string_view k1, std::string_view key) {
    sqlite3::QueryReq req;
    req.Query = "DELETE FROM " + s_->MustGetEscapedTableName(k1) + " WHERE k=?";
    req.Args = {key};
    RunResult r = s_->Run(req);
    if (r.Err.empty() || IsNoSuchTable(r.Err)) return "";
    return r.Err;
}

// The views passed to row end when it returns, and it runs under the connection's lock, so calling
// back into this Db from it can deadlock. An error partway throws after earlier rows were already
// delivered.
void Db::MustScanRange(const MustGetRangeRequest& in, const RangeRowCb& row) {
    RangeQuery range;
    BuildRangeQuery(*s_, in, range);
    auto both = [&](std::span<const std::string_view> cells) { row(cells[0], cells[1]); };
    // RespViewCb only borrows the callable, so it is a named local that outlives Run; a lambda
    // written inline would be gone by then.
    range.req.RespViewCb.emplace(both);
    RunResult r = s_->Run(range.req);
    if (r.Err.empty() || IsNoSuchTable(r.Err)) return;
    throw zumErr::Error(r.Err);
}

void Db::MustScanRangeValues(const MustGetRangeRequest& in,
                             FunctionRef<void(std::string_view value)> row) {
    RangeQuery range;
    // With valuesOnly the statement selects v alone, which makes the value cells[0] here.
    BuildRangeQuery(*s_, in, range, true);
    auto value = [&](std::span<const std::string_view> cells) { row(cells[0]); };
    range.req.RespViewCb.emplace(value);
    RunResult r = s_->Run(range.req);
    if (r.Err.empty() || IsNoSuchTable(r.Err)) return;
    throw zumErr::Error(r.Err);
}

// Copies each row, so the result stays valid after the scan and the caller may use the Db while
// walking it, at the cost of holding the whole range in memory.
std::vector<KeyValuePair> Db::MustGetRange(const MustGetRangeRequest& in) {
    std::vector<KeyValuePair> out;
    MustScanRange(in, [&](std::string_view key, std::string_view value) {
        out.push_back(KeyValuePair{std::string(key), std::string(value)});
    });
    return out;
}

// Takes pairs by value because the chunking reorders them. The first chunk that fails throws and
// stops the rest; chunks already written are not undone here.
void Db::MustMulitSet(std::string_view k1, std::vector<KeyValuePair> pairs) {
    std::string table = s_->MustGetEscapedTableName(k1);
    ForEachBulkChunk(pairs, table, [&](const std::string& sql, std::vector<std::string_view> args) {
        std::string err = s_->SetExec(table, sql, std::move(args));
        if (!err.empty()) throw zumErr::Error(err);
    });
}

// The map's random order does not matter, as the pairs are sorted by key before they are written.
void Db::MustMulitSetMap(std::string_view k1,
                         const std::unordered_map<std::string, std::string>& m) {
    std::vector<KeyValuePair> pairs;
    pairs.reserve(m.size());
    for (const auto& [key, value] : m)
        pairs.push_back(KeyValuePair{key, value});
    MustMulitSet(k1, std::move(pairs));
}

void Db::MustDeleteK1(std::string_view k1) {
    // IF EXISTS makes dropping a missing table a success, so callers need not check first.
    if (std::string err = s_->Exec("DROP TABLE IF EXISTS " + s_->MustGetEscapedTableName(k1));
        !err.empty()) {
        throw zumErr::Error(err);
    }
}

}  // namespace zumSqlite3
