/*
 * Checks crash reports from clients, limits them per user and stores them in a ring of numbered
 * slots. Record copies the known fields, checks the size, takes from the user's hourly allowance
 * and then claims a sequence number from a counter document. Recent reads the slots back by that
 * number. The mutex covers only the allowance windows; concurrent writers are kept apart by the
 * counter's version.
 */
#include "Server/Core/CrashReports.h"

#include <fmt/format.h>

#include "Server/Core/ApiError.h"
#include "Server/Core/ReservedCollections.h"

namespace Whitmoor::Server::Core {

using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {
constexpr const char* CounterPath = "_crashReportCounter/state";
constexpr const char* TextFields[] = {"message",  "stackTrace",  "appVersion",
                                      "platform", "deviceModel", "locale"};
}  // namespace

// An empty clock falls back to steady_clock, which does not jump when the system time is changed.
CrashReports::CrashReports(Store::IDocumentStore& store, CrashReportLimits limits, Clock clock)
    : _store(store),
      _limits(limits),
      _clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

bool CrashReports::TakeAllowance(const std::string& userId) {
    std::lock_guard lock(_mutex);
    auto now = _clock();
    if (_windows.size() > 100000) {
        _windows.clear();  // a crude bound on memory; forgetting windows only loosens the limit
    }
    auto& window = _windows[userId];
    // Count is 0 for a user just inserted, so the window starts at the first report and is fixed,
    // not sliding. With a limit of 60 and a first report at 10:00, the 61st is refused until
    // 11:00.
    if (window.Count == 0 || now - window.Start >= std::chrono::hours(1)) {
        window.Start = now;
        window.Count = 0;
    }
    if (window.Count >= _limits.PerUserPerHour) {
        return false;
    }
    ++window.Count;
    return true;
}

void CrashReports::Record(const std::string& userId, const Json& report) {
    if (!report.is_object() || !report.contains("message") || !report["message"].is_string() ||
        report["message"].get_ref<const std::string&>().empty()) {
        throw ApiError(ErrorStatus::InvalidArgument, "A crash report needs a non-empty \"message\" text");
    }
    Json record = Json::object();
    record["userId"] = userId;
    record["createdAt"] = Json{{"$serverTimestamp", true}};
    for (const char* field : TextFields) {
        if (!report.contains(field)) {
            continue;
        }
        if (!report[field].is_string()) {
            throw ApiError(ErrorStatus::InvalidArgument, fmt::format("\"{}\" must be a text", field));
        }
        record[field] = report[field];
    }
    if (record.dump().size() > _limits.MaxBytes) {
        throw ApiError(ErrorStatus::PayloadTooLarge,
                       fmt::format("A crash report may hold at most {} bytes", _limits.MaxBytes));
    }
    // Taken after the checks, so a malformed or oversized report costs no allowance. A report that
    // then fails to be stored still does.
    if (!TakeAllowance(userId)) {
        throw ApiError(ErrorStatus::ResourceExhausted, "Too many crash reports; try again later");
    }
    // If another writer moves the counter between Get and Commit, the commit fails its version
    // condition and the loop reads a fresh sequence. After 32 lost races the caller gets
    // Unavailable.
    for (int attempt = 0; attempt < 32; ++attempt) {
        auto counter = _store.Get(CounterPath);
        std::int64_t sequence = counter.Exists ? counter.Data.value("next", std::int64_t{0}) : 0;
        record["sequence"] = sequence;
        // With 1000 slots, sequence 2345 goes to r345 and replaces report 1345.
        std::string slot =
            fmt::format("{}/r{}", ReservedCollections::CrashReports, sequence % _limits.MaxStored);
        try {
            _store.Commit(
                {WriteOp{WriteOp::Kind::Set, CounterPath, Json{{"next", sequence + 1}}, counter.Version},
                 WriteOp{WriteOp::Kind::Set, slot, record, std::nullopt}});
            return;
        } catch (const StoreError& e) {
            // Only a lost race is retried; other store errors pass to the caller unchanged.
            if (e.Code != StoreErrorCode::FailedPrecondition) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Unavailable, "Crash reports are busy; try again");
}

std::vector<Json> CrashReports::Recent(int limit) const {
    Store::Query query;
    query.Collection = ReservedCollections::CrashReports;
    // Slot names do not show age once the ring has wrapped (r0 may be newer than r999), so the
    // order comes from sequence.
    query.OrderBy.push_back(Store::QueryOrder{"sequence", true});
    query.Limit = limit;
    std::vector<Json> reports;
    for (auto& doc : _store.RunQuery(query)) {
        Json report = doc.Data;
        report["createdAt"] = doc.Data.contains("createdAt") ? doc.Data["createdAt"] : Json(doc.UpdateTime);
        reports.push_back(std::move(report));
    }
    return reports;
}

}  // namespace Whitmoor::Server::Core
