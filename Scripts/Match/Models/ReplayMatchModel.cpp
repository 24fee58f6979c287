/*
 * Stores ended matches as one JSON array on disk and plays a chosen one back step by step.
 * LoadReplay and SaveMatch handle the list as a whole, and GetMatch searches a fresh read of it.
 * ListenMatch takes the master record and gives the listener a callback that resets the playback
 * to a stripped copy of that record. ReplayNext and ReplayPrevious then move _currentStep along
 * _matchSnapShots and send the state found there. ListenMatch has to come before any stepping,
 * because Next takes the recorded moves from _masterMatch.
 */
#include "Scripts/Match/Models/ReplayMatchModel.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"

namespace Whitmoor::Scripts::Match::Models {

using Entities::MatchEntity;
using Platform::Rx::Observable;
using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;

namespace {

// The result points into master, so it is valid only while master lives and its histories stay
// unchanged. A day without a record throws, and Next then leaves the step and the snapshots as
// they were.
const Entities::InvestigationHistoryEntity& HistoryOf(const MatchEntity& master, int day) {
    for (const auto& history : master.InvestigationHistories) {
        if (history.Day == day) {
            return history;
        }
    }
    throw Scripts::Common::WhitmoorException("Invalid day " + std::to_string(day));
}

}  // namespace

ReplayMatchModel::ReplayMatchModel(std::filesystem::path fullPath) : _fullPath(std::move(fullPath)) {}

ReplayMatchModel::~ReplayMatchModel() {
    Dispose();
}

// With an empty folder this is the relative path "replay.dat", which resolves against the working
// folder.
std::filesystem::path ReplayMatchModel::FilePath() const {
    return _fullPath / (FileName + "." + Extension);
}

std::filesystem::path ReplayMatchModel::DefaultFolder() {
    // A variable set to empty text counts as unset, so an empty XDG_DATA_HOME falls through to
    // HOME.
    const auto variable = [](const char* name) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            return std::nullopt;
        }
        return std::filesystem::path(value);
    };
    if (auto data = variable("XDG_DATA_HOME")) {
        return *data / "whitmoor";
    }
    if (auto home = variable("HOME")) {
        return *home / ".local" / "share" / "whitmoor";
    }
    return {};
}

// A parse error, or an exception from converting one element, goes straight to the caller: one bad
// match fails the whole list instead of being left out.
std::vector<MatchEntity> ReplayMatchModel::ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("the replay file cannot be opened");
    }
    std::stringstream text;
    text << file.rdbuf();
    const auto json = nlohmann::ordered_json::parse(text.str());
    if (!json.is_array()) {
        throw std::runtime_error("the replay file is not a list");
    }
    std::vector<MatchEntity> matches;
    matches.reserve(json.size());
    for (const auto& element : json) {
        matches.push_back(Entities::MatchFromReplayJson(element));
    }
    return matches;
}

std::vector<MatchEntity> ReplayMatchModel::LoadReplay() const {
    const auto path = FilePath();
    std::error_code error;
    // The error_code form does not throw. If the check itself fails it returns false, and the list
    // reads as empty with the file left alone.
    if (!std::filesystem::exists(path, error)) {
        return {};
    }
    try {
        return ReadFile(path);
    } catch (const std::exception& e) {
        // Discarded, never repaired.
        spdlog::warn("Deleting the unreadable replay file: {}", e.what());
        // Also the form that does not throw: if the file cannot be removed, the caller still gets
        // an empty list.
        std::filesystem::remove(path, error);
        return {};
    }
}

void ReplayMatchModel::SaveMatch(const MatchEntity& matchEntity) const {
    auto matches = LoadReplay();
    // One removal is enough because each save adds one match: a list of 50 drops to 49 here and is
    // back at 50 after the insert. The last element is the oldest, since new ones go in at the
    // front.
    if (matches.size() >= MaxCount) {
        matches.pop_back();
    }
    matches.insert(matches.begin(), matchEntity);
    auto json = nlohmann::ordered_json::array();
    for (const auto& match : matches) {
        json.push_back(Entities::ToReplayJson(match));
    }
    std::error_code error;
    // A failure here goes unchecked because a folder that is still missing makes the stream below
    // fail, and that throws.
    if (!_fullPath.empty()) {
        std::filesystem::create_directories(_fullPath, error);
    }
    // Written beside the file and moved over it, so a crash mid-write never leaves half a list.
    const auto path = FilePath();
    auto temporary = path;
    // += adds the text without a path separator, giving "replay.dat.tmp" in the same folder. A
    // rename needs both names on one file system.
    temporary += ".tmp";
    {
        // The enclosing block destroys the stream, which closes the file before the rename moves
        // it.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << json.dump() << '\n';
        if (!file) {
            throw std::runtime_error("Could not write the replay file");
        }
    }
    std::filesystem::rename(temporary, path);
}

MatchEntity ReplayMatchModel::GetMatch(const std::string& matchId) const {
    for (auto& match : LoadReplay()) {
        // The first hit wins, so if an id was saved twice the newer record is returned.
        if (match.Id == matchId) {
            return match;
        }
    }
    throw Scripts::Common::WhitmoorException("Invalid matchId: " + matchId);
}

Observable<MatchEntity> ReplayMatchModel::ListenMatch(const std::string& matchId) {
    // The lookup runs during the call, so an unknown id throws here and not through the
    // observable, and the previous master is kept.
    _masterMatch = GetMatch(matchId);
    return _listener.Listen([this] {
        _currentStep = 0;
        // Step and snapshots are reset together, since _currentStep is an index into the list.
        // assign also drops the states of an earlier replay.
        _matchSnapShots.assign(1, InitializeMatch(_masterMatch));
        return _matchSnapShots.front();
    });
}

Observable<MatchEntity> ReplayMatchModel::UpdateMatch(const MatchEntity& matchEntity) {
    return _listener.Reflect(matchEntity);
}

void ReplayMatchModel::Dispose() {
    _listener.Clear();
}

void ReplayMatchModel::ReplayNext(const MatchEntity& match) {
    // match matters only when the following state has not been computed yet; otherwise Next
    // answers from the snapshots.
    _listener.Send(Next(match, _masterMatch));
}

void ReplayMatchModel::ReplayPrevious(const MatchEntity& match) {
    _listener.Send(Previous(match));
}

// Works on a clone, so master keeps its recorded outcome for Next to read. Whatever is not reset
// here keeps its value from the end of the match.
MatchEntity ReplayMatchModel::InitializeMatch(const MatchEntity& master) {
    auto match = master.Clone();
    match.Day = 1;
    match.Phase = GetDescription(Constants::MatchPhase::Midday);
    match.IsReverseOrder = false;
    match.TurnPlayerId.clear();
    for (const auto& [id, player] : match.Players) {
        // The seat with order 0 has the first turn. Without such a seat TurnPlayerId stays empty.
        if (player.Order == 0) {
            match.TurnPlayerId = id;
        }
    }
    for (auto& tile : match.Tiles) {
        tile.IsCrime = false;
    }
    for (auto& [id, token] : match.Tokens) {
        token.Position = Common::Constants::TokenInitialPosition;
    }
    match.ProvisionalVotes.clear();
    match.FinalVotes.clear();
    match.InvestigationHistories.clear();
    // Comes after the clear, so the recorded histories are gone before the one for day 1 is made.
    match.MakeNewInvestigationHistory(1);
    match.Winner.clear();
    match.MostVotedPlayer.reset();
    match.IsEnded = false;
    return match;
}

MatchEntity ReplayMatchModel::Next(const MatchEntity& match, const MatchEntity& master) {
    const auto next = static_cast<std::size_t>(_currentStep) + 1;
    // With 5 snapshots and step 2, next is 3 and the stored state is returned. With 3 snapshots,
    // next is 3 as well but lies past the end, so the state is computed below.
    if (next < _matchSnapShots.size()) {
        _currentStep += 1;
        return _matchSnapShots[next];
    }
    auto state = match.Clone();
    switch (Scripts::Common::Extensions::GetMatchPhase(state.Phase)) {
        case Constants::MatchPhase::Midday:
            // The token's place comes from the master's history of the same day. A turn player
            // without a token in that history makes at() throw.
            state.PlaceToken(HistoryOf(master, state.Day).Tokens.at(state.TurnPlayerId).Position);
            break;
        case Constants::MatchPhase::Night: {
            const auto& history = HistoryOf(master, state.Day);
            state.CommitCrime(history.CrimeTile, history.IsForceSkipCrime);
            break;
        }
        case Constants::MatchPhase::ProvisionalVote: {
            // Stays empty when the master holds no provisional vote of the turn player, and the
            // empty id is then passed on.
            std::string votedId;
            for (const auto& vote : master.ProvisionalVotes) {
                if (vote.VoterId == state.TurnPlayerId) {
                    votedId = vote.VotedId;
                    break;
                }
            }
            state.UpdateProvisionalVote(votedId);
            break;
        }
        case Constants::MatchPhase::FinalVote:
            // The outcome is copied from the record, not counted again from the votes.
            state.FinalVotes = master.FinalVotes;
            state.Phase = GetDescription(Constants::MatchPhase::Result);
            state.IsEnded = true;
            state.Winner = master.Winner;
            state.MostVotedPlayer = master.MostVotedPlayer;
            break;
        case Constants::MatchPhase::Result:
            break;
    }
    _currentStep += 1;
    // Keeps each state at the index equal to its step. After step 2 with 3 snapshots the size is
    // already 3, so nothing changes and the new state lands at index 3.
    _matchSnapShots.resize(next);
    _matchSnapShots.push_back(state);
    return state;
}

MatchEntity ReplayMatchModel::Previous(const MatchEntity&) {
    // Checked before the decrement, so a refused step leaves the index at 0 and nothing is sent.
    if (_currentStep <= 0) {
        throw std::out_of_range("The replay is at its starting state");
    }
    _currentStep -= 1;
    return _matchSnapShots.at(static_cast<std::size_t>(_currentStep));
}

}  // namespace Whitmoor::Scripts::Match::Models
