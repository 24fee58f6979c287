#include "Server/Game/TicketService.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "Server/Core/ApiError.h"
#include "Server/Game/FunctionInput.h"
#include "Server/Game/GamePaths.h"
#include "Server/Game/RecordBook.h"

namespace Whitmoor::Server::Game {

using Core::ApiError;
using Core::ErrorStatus;
using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {
constexpr int MaxSeason = 9999;
constexpr int MaxAttempts = 16;
// major.minor[.build[.revision]]: major and minor name the pool; build numbers may be dates.
constexpr std::size_t MaxPoolPartDigits = 4;
constexpr std::size_t MaxBuildPartDigits = 9;
}  // namespace

std::string TicketService::PoolId(int season, const std::string& version) {
    // The form the client sends its app version in, and nothing else: every other text served only
    // to open pools of its own, each a query of every matchmaking pass.
    std::vector<std::string> parts{""};
    for (char c : version) {
        if (c == '.') {
            parts.emplace_back();
        } else if (c >= '0' && c <= '9') {
            parts.back() += c;
        } else {
            parts.clear();
            break;
        }
    }
    bool valid = parts.size() >= 2 && parts.size() <= 4;
    for (std::size_t i = 0; valid && i < parts.size(); ++i) {
        const std::size_t maxDigits = i < 2 ? MaxPoolPartDigits : MaxBuildPartDigits;
        valid = !parts[i].empty() && parts[i].size() <= maxDigits && (parts[i] == "0" || parts[i][0] != '0');
    }
    if (!valid) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       "\"version\" must be the app's version: 2 to 4 dotted numbers such as 1.4.2");
    }
    return fmt::format("rank-s{}-v{}-{}", season, parts[0], parts[1]);
}

Json TicketService::CreateTicket(const std::string& callerId, const Json& data) const {
    FunctionInput input(data);
    const std::string type = input.Text("type", 16);
    if (type != "Rank") {
        throw ApiError(ErrorStatus::InvalidArgument, "\"type\" must be \"Rank\"");
    }
    const std::string version = input.Text("version", 32);
    const int season = input.Int("season", 0, MaxSeason);
    const bool isUsedJackTicket = input.Bool("isUsedJackTicket");
    const std::string poolId = PoolId(season, version);

    auto& store = _context.Store();
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        // A player's first ticket also makes the profile, in the ticket's own commit.
        std::optional<WriteOp> createProfile;
        const auto profile = _profiles.Read(callerId, createProfile);
        const auto record = RecordBook::Read(store, season, "Rank", callerId, profile.Name).Record;
        const auto owner = store.Get(GamePaths::TicketOwner(callerId));
        const auto now = _context.NowText();
        Json ticket{{"playerId", callerId},
                    {"playerName", profile.Name},
                    {"season", season},
                    {"type", type},
                    {"matchId", ""},
                    {"doneMatchMaking", false},
                    {"version", version},
                    {"poolId", poolId},
                    {"isShinyName", profile.IsShinyName},
                    {"isUsedJackTicket", isUsedJackTicket},
                    {"detectiveRankPoint", record.DetectiveRankPoint},
                    {"detectiveRankId", record.DetectiveRankId},
                    {"jackRankPoint", record.JackRankPoint},
                    {"jackRankId", record.JackRankId},
                    {"updatedAt", now},
                    {"createdAt", now}};
        std::vector<WriteOp> ops;
        if (createProfile) {
            ops.push_back(std::move(*createProfile));
        }
        if (owner.Exists) {
            const std::string previousPool = owner.Data.value("poolId", "");
            if (!previousPool.empty() && previousPool != poolId) {
                ops.push_back(WriteOp{WriteOp::Kind::Delete, GamePaths::Ticket(previousPool, callerId),
                                      nullptr, std::nullopt});
            }
        }
        ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::Ticket(poolId, callerId), ticket, std::nullopt});
        // Conditional on the owner record, so two calls at once cannot leave two tickets behind.
        ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::TicketOwner(callerId),
                              Json{{"playerId", callerId}, {"poolId", poolId}}, owner.Version});
        // The matchmaker finds pools here. Written by the first ticket, and by a ticket that finds
        // the pool marked empty (which takes the mark off), not by every ticket, since all tickets
        // of a version would otherwise rewrite the same document. Conditional, so a pool the
        // matchmaker removes at this moment is written again on the next attempt.
        const auto pool = store.Get(GamePaths::Pool(poolId));
        if (!pool.Exists || pool.Data.contains(GamePaths::PoolEmptySince)) {
            ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::Pool(poolId),
                                  Json{{"poolId", poolId}, {"season", season}}, pool.Version});
        }
        try {
            store.Commit(ops);
            return Json{{"matchTicketPoolId", poolId}};
        } catch (const StoreError& e) {
            // AlreadyExists: another call made the profile meanwhile.
            if (e.Code != StoreErrorCode::FailedPrecondition && e.Code != StoreErrorCode::AlreadyExists) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Unavailable, "The ticket is changing too fast; try again");
}

}  // namespace Whitmoor::Server::Game
