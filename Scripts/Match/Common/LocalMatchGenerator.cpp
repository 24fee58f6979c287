/*
 * Assembles complete starting records for solo and tutorial matches on the device. Both kinds take
 * the same path: MakeLocalMatch draws the id and fills the shared fields, a seat builder makes the
 * players, and FinishLocalMatch derives the first turn, tokens, tiles and timestamps. They differ
 * in the seats: solo draws identities and shuffles the seating, the tutorial fixes both. The order
 * of the random draws is part of the behaviour, because moving one changes the match that a given
 * number sequence produces.
 */
#include "Scripts/Match/Common/LocalMatchGenerator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include <fmt/format.h>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"

namespace Whitmoor::Scripts::Match::Common {
namespace {

using Entities::MatchEntity;
using Entities::MatchPlayerEntity;
using Entities::PositionEntity;
using Entities::TileEntity;
using Entities::TokenEntity;
using GameConstants = Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Common::Random::IRandomSource;
using Title::Common::Rules;

// Board order of each map, (X, Z) pairs.
using Layout = std::vector<std::pair<int, int>>;

// The layouts are function-local statics, built on the first call and kept until the program ends,
// so the returned reference stays valid. Each lists its tiles by rising X, then rising Z, and
// MakeTiles passes that order on.
const Layout& LayoutOf(Rules::MapType mapType) {
    static const Layout map4A{{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 1}};
    // A layout's largest X and Z must form one of the extents GetMiddayCameraPosition knows, or
    // that function throws. This one reaches X 3 and Z 2 and so shares the 4 x 3 camera with
    // map4A.
    static const Layout map5A{{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}};
    static const Layout map6A{{0, 2}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1},
                              {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {4, 1}};
    static const Layout map6B{{0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1},
                              {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {4, 2}};
    static const Layout map6C{{0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 1},
                              {2, 2}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}};
    static const Layout map6D{{0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2},
                              {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {5, 0}};
    static const Layout map6E{{0, 1}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2},
                              {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {5, 1}};
    static const Layout map6F{{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1},
                              {3, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}, {5, 1}};
    // There is no default case; a value that matches no case falls through to the throw below.
    switch (mapType) {
        case Rules::MapType::Map4A:
            return map4A;
        case Rules::MapType::Map5A:
            return map5A;
        case Rules::MapType::Map6A:
            return map6A;
        case Rules::MapType::Map6B:
            return map6B;
        case Rules::MapType::Map6C:
            return map6C;
        case Rules::MapType::Map6D:
            return map6D;
        case Rules::MapType::Map6E:
            return map6E;
        case Rules::MapType::Map6F:
            return map6F;
    }
    throw Scripts::Common::WhitmoorException(fmt::format("Invalid mapType: {0}", static_cast<int>(mapType)));
}

// AI seats 1 .. count, all detectives for now, in order 0 .. count - 1.
std::vector<MatchPlayerEntity> MakeAISeats(int count) {
    std::vector<MatchPlayerEntity> seats;
    // The extra slot is for the person's seat, which both callers append. The max keeps a negative
    // count from turning into a huge unsigned size.
    seats.reserve(static_cast<std::size_t>(std::max(count, 0)) + 1);
    for (int i = 0; i < count; ++i) {
        MatchPlayerEntity seat;
        // Ids count from 1 but orders from 0, so the seat at index 2 is "AI-Player3" with order 2.
        // The id later serves as the key in the player map, so it has to be unique within the
        // match.
        seat.PlayerId = LocalMatchGenerator::AIPlayerName + std::to_string(i + 1);
        seat.PlayerName = seat.PlayerId;
        seat.Order = i;
        seat.IsJoined = true;
        seat.IsShinyName = false;
        // Only a starting value: MakeSoloPlayers overwrites it for Jack and the Maniac, while the
        // tutorial keeps it.
        seat.Identity = GetDescription(GameConstants::IdentityType::Detective);
        seats.push_back(std::move(seat));
    }
    return seats;
}

MatchPlayerEntity MakeSeat(const std::string& id, const std::string& name, int order,
                           GameConstants::IdentityType identity) {
    MatchPlayerEntity seat;
    seat.PlayerId = id;
    seat.PlayerName = name;
    seat.Order = order;
    seat.IsJoined = true;
    seat.IsShinyName = false;
    seat.Identity = GetDescription(identity);
    return seat;
}

// Searches by the Order field, not by position in the map. The reference points into players, so
// it is good only while that map is alive and unchanged. An empty map ends in the throw as well.
const MatchPlayerEntity& SeatWithOrder(const LocalMatchGenerator::Players& players, int order) {
    for (const auto& [id, player] : players) {
        if (player.Order == order) {
            return player;
        }
    }
    throw Scripts::Common::WhitmoorException(fmt::format("Invalid firstOrder {0}", order));
}

// The fields solo and tutorial records share; the caller sets type, difficulty and seats.
MatchEntity MakeLocalMatch(IRandomSource& random) {
    MatchEntity match;
    // Uses the first eight draws of the source, ahead of any seat draw.
    match.Id = LocalMatchGenerator::MakeGuid(random);
    match.Season = GameConstants::CurrentSeason;
    match.Day = 1;
    match.Phase = GetDescription(GameConstants::MatchPhase::Midday);
    match.IsReverseOrder = false;
    match.IsEnded = false;
    match.IsInvalid = false;
    return match;
}

// Takes players by value so that it can move them into the match at the end. Identities and orders
// must be final by now, because the first turn and the tokens are copied from them.
void FinishLocalMatch(MatchEntity& match, LocalMatchGenerator::Players players, Rules::MapType mapType,
                      const LocalMatchGenerator::Clock& clock) {
    // Order 0 has the first turn. This and the tokens must be worked out before players is moved
    // from below.
    match.TurnPlayerId = SeatWithOrder(players, 0).PlayerId;
    match.Tokens = LocalMatchGenerator::MakeTokens(players);
    match.Players = std::move(players);
    match.Tiles = LocalMatchGenerator::MakeTiles(mapType);
    // The 1 is the same first day that MakeLocalMatch puts in Day.
    match.MakeNewInvestigationHistory(1);
    // Read twice on purpose: the record was made and started at two readings of the clock.
    match.CreatedAt = Entities::FormatUtcTimestamp(clock());
    match.StartedAt = Entities::FormatUtcTimestamp(clock());
}

}  // namespace

MatchEntity LocalMatchGenerator::MakeSoloMatchEntity(const std::string& myId, const std::string& myName,
                                                     const std::string& difficulty, int numPlayers,
                                                     Rules::MapType mapType) {
    auto random = Scripts::Common::Random::MakeClockSeededRandom();
    return MakeSoloMatchEntity(myId, myName, difficulty, numPlayers, mapType, *random);
}

MatchEntity LocalMatchGenerator::MakeSoloMatchEntity(const std::string& myId, const std::string& myName,
                                                     const std::string& difficulty, int numPlayers,
                                                     Rules::MapType mapType, IRandomSource& random,
                                                     const Clock& clock) {
    MatchEntity match = MakeLocalMatch(random);
    match.Type = GetDescription(GameConstants::MatchType::Solo);
    match.Difficulty = difficulty;
    match.NumPlayers = numPlayers;
    // A player count outside 4 to 6 throws from MakeSoloPlayers here, after the id's draws are
    // already used, and no match is returned.
    FinishLocalMatch(match, MakeSoloPlayers(myId, myName, numPlayers, difficulty, random), mapType, clock);
    return match;
}

LocalMatchGenerator::Players LocalMatchGenerator::MakeSoloPlayers(const std::string& myId,
                                                                  const std::string& myName, int numPlayers,
                                                                  const std::string& difficulty) {
    auto random = Scripts::Common::Random::MakeClockSeededRandom();
    return MakeSoloPlayers(myId, myName, numPlayers, difficulty, *random);
}

LocalMatchGenerator::Players LocalMatchGenerator::MakeSoloPlayers(const std::string& myId,
                                                                  const std::string& myName, int numPlayers,
                                                                  const std::string& /*difficulty*/,
                                                                  IRandomSource& random) {
    // Checked before any draw, so a refused count leaves the source untouched. It also guarantees
    // at least three AI seats, enough for both index draws below.
    if (numPlayers < 4 || numPlayers > 6) {
        throw Scripts::Common::WhitmoorException(
            fmt::format("playerNum must be 6 or 5 or 4. playerNum: {0}", numPlayers));
    }
    const int aiCount = numPlayers - 1;
    std::vector<MatchPlayerEntity> seats = MakeAISeats(aiCount);
    // Holds the indices of AI seats that can still be given a special role; the person is not
    // among them.
    std::vector<int> candidates(static_cast<std::size_t>(std::max(aiCount, 0)));
    for (int i = 0; i < aiCount; ++i) {
        candidates[static_cast<std::size_t>(i)] = i;
    }

    // The size test comes first, so with four players the coin is not drawn at all and the
    // sequence is one draw shorter. The upper bound of Range is exclusive, which makes the coin 0
    // or 1.
    const bool hasManiac = numPlayers >= 5 && random.Range(0, 2) == 1;
    // There are numPlayers - 1 candidates, exactly the exclusive bound, so each possible draw is a
    // valid index.
    const int jackIndex = candidates.at(static_cast<std::size_t>(random.Range(0, numPlayers - 1)));
    // Removing Jack's index keeps the Maniac from landing on the same seat and leaves numPlayers -
    // 2 candidates, the bound of the next draw. With six players and Jack drawn as 2, the list
    // becomes 0, 1, 3, 4, and a Maniac draw of 2 then picks seat 3.
    candidates.erase(std::find(candidates.begin(), candidates.end(), jackIndex));
    // Drawn even without a Maniac, so the seating draws that follow do not depend on the coin.
    const int maniacIndex = candidates.at(static_cast<std::size_t>(random.Range(0, numPlayers - 2)));

    seats[static_cast<std::size_t>(jackIndex)].Identity = GetDescription(GameConstants::IdentityType::Jack);
    if (hasManiac) {
        seats[static_cast<std::size_t>(maniacIndex)].Identity =
            GetDescription(GameConstants::IdentityType::Maniacs);
    }
    // In solo the person is always a Detective. The order given here is provisional, as the
    // shuffle below renumbers every seat.
    seats.push_back(MakeSeat(myId, myName, numPlayers - 1, GameConstants::IdentityType::Detective));

    // Shuffles by giving each seat a random key and sorting the keys; the second value remembers
    // which seat a key belongs to.
    std::vector<std::pair<int, std::size_t>> keys;
    keys.reserve(seats.size());
    for (std::size_t i = 0; i < seats.size(); ++i) {
        keys.emplace_back(random.NextNonNegative(), i);
    }
    // Only the keys are compared, and the stable sort leaves equal keys in their earlier order, so
    // the same draws give the same seating. Keys 40, 7, 40, 12 for seats 0 to 3 seat them as 1, 3,
    // 0, 2.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    Players players;
    players.reserve(seats.size());
    for (std::size_t order = 0; order < keys.size(); ++order) {
        // A reference, because the seat is renumbered in place and then moved out; each index
        // occurs once in keys, so no seat is used after its move.
        MatchPlayerEntity& seat = seats[keys[order].second];
        seat.Order = static_cast<int>(order);
        // The key needs its own copy, since the seat holding the id is moved in the same call.
        const std::string id = seat.PlayerId;
        players.insert_or_assign(id, std::move(seat));
    }
    return players;
}

std::vector<TileEntity> LocalMatchGenerator::MakeTiles(Rules::MapType mapType) {
    const Layout& layout = LayoutOf(mapType);
    std::vector<TileEntity> tiles;
    tiles.reserve(layout.size());
    for (const auto& [x, z] : layout) {
        tiles.push_back(TileEntity{PositionEntity{x, z}, false});
    }
    return tiles;
}

// Copies each identity as it stands, so a role changed in players afterwards does not reach the
// tokens.
LocalMatchGenerator::Tokens LocalMatchGenerator::MakeTokens(const Players& players) {
    Tokens tokens;
    tokens.reserve(players.size());
    for (const auto& [id, player] : players) {
        tokens.insert_or_assign(
            id,
            TokenEntity{player.PlayerId, Match::Common::Constants::TokenInitialPosition, player.Identity});
    }
    return tokens;
}

MatchEntity LocalMatchGenerator::MakeTutorialMatchEntity() {
    auto random = Scripts::Common::Random::MakeClockSeededRandom();
    return MakeTutorialMatchEntity(*random);
}

// Player count and map are fixed, and the difficulty field carries the Tutorial type's description
// instead of a level.
MatchEntity LocalMatchGenerator::MakeTutorialMatchEntity(IRandomSource& random, const Clock& clock) {
    constexpr int tutorialPlayers = 6;
    MatchEntity match = MakeLocalMatch(random);
    match.Type = GetDescription(GameConstants::MatchType::Tutorial);
    match.Difficulty = GetDescription(GameConstants::MatchType::Tutorial);
    match.NumPlayers = tutorialPlayers;
    FinishLocalMatch(match, MakeTutorialPlayers(tutorialPlayers), Rules::MapType::Map6A, clock);
    return match;
}

LocalMatchGenerator::Players LocalMatchGenerator::MakeTutorialPlayers(int numPlayers,
                                                                      const std::string& /*difficulty*/) {
    // No shuffle here: the AI seats keep orders 0 to numPlayers - 2, so in the tutorial match
    // "AI-Player1" has the first turn and the person, as Jack, the last seat.
    std::vector<MatchPlayerEntity> seats = MakeAISeats(numPlayers - 1);
    // The tutorial's person sits last; with the six seats the script uses that is order 5.
    seats.push_back(
        MakeSeat(TutorialPlayerId, TutorialPlayerName, numPlayers - 1, GameConstants::IdentityType::Jack));
    Players players;
    players.reserve(seats.size());
    for (auto& seat : seats) {
        const std::string id = seat.PlayerId;
        players.insert_or_assign(id, std::move(seat));
    }
    return players;
}

std::string LocalMatchGenerator::MakeGuid(IRandomSource& random) {
    std::array<int, 8> words{};
    for (int& word : words) {
        // The exclusive bound keeps each word within 16 bits, that is four hexadecimal digits.
        word = random.Range(0, 0x10000);
    }
    // Version 4 in the 13th digit, variant 10xx in the 17th, as any random GUID.
    words[3] = (words[3] & 0x0fff) | 0x4000;
    // The mask clears the top two bits and the OR sets them to 10, so the 17th digit is 8, 9, a or
    // b: 0xffff becomes 0xbfff. In the line above, 0xabcd becomes 0x4bcd.
    words[4] = (words[4] & 0x3fff) | 0x8000;
    std::string id;
    id.reserve(32);
    for (const int word : words) {
        // Padding to four digits keeps the length at 32 and the version and variant digits in
        // place: 0x2a is written as "002a".
        id += fmt::format("{:04x}", word);
    }
    return id;
}

}  // namespace Whitmoor::Scripts::Match::Common
