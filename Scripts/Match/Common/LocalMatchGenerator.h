#pragma once
// Builds the starting records of matches played on the device (solo and tutorial) and holds the
// tile layout of every map. Stateless: every call returns new records.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"
#include "Scripts/Match/Entities/TileEntity.h"
#include "Scripts/Match/Entities/TokenEntity.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Match::Common {

class LocalMatchGenerator {
public:
    using Players = Scripts::Common::OrderedMap<std::string, Entities::MatchPlayerEntity>;
    using Tokens = Scripts::Common::OrderedMap<std::string, Entities::TokenEntity>;
    // Where the creation and start times come from; tests pass a fixed clock.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static inline const std::string TutorialPlayerId = "Tutorial";
    static inline const std::string TutorialPlayerName = "You";
    static inline const std::string AIPlayerName = "AI-Player";

    // Without a random source each call draws from a fresh clock-seeded one. The id is drawn first,
    // then the seats.
    static Entities::MatchEntity MakeSoloMatchEntity(const std::string& myId, const std::string& myName,
                                                     const std::string& difficulty, int numPlayers,
                                                     Title::Common::Rules::MapType mapType);
    static Entities::MatchEntity MakeSoloMatchEntity(const std::string& myId, const std::string& myName,
                                                     const std::string& difficulty, int numPlayers,
                                                     Title::Common::Rules::MapType mapType,
                                                     Scripts::Common::Random::IRandomSource& random,
                                                     const Clock& clock = SystemClock);

    // Draws, in this order: the Maniac coin (5 or more players only), Jack's index, the Maniac
    // candidate's index, then one seating number per seat. difficulty plays no part.
    static Players MakeSoloPlayers(const std::string& myId, const std::string& myName, int numPlayers,
                                   const std::string& difficulty);
    static Players MakeSoloPlayers(const std::string& myId, const std::string& myName, int numPlayers,
                                   const std::string& difficulty,
                                   Scripts::Common::Random::IRandomSource& random);

    // The board in its fixed order; throws "Invalid mapType: {0}" for a value outside the eight maps.
    static std::vector<Entities::TileEntity> MakeTiles(Title::Common::Rules::MapType mapType);
    // One token per seat at the off-board start position, in the seats' order.
    static Tokens MakeTokens(const Players& players);

    // Only the id is random.
    static Entities::MatchEntity MakeTutorialMatchEntity();
    static Entities::MatchEntity MakeTutorialMatchEntity(Scripts::Common::Random::IRandomSource& random,
                                                         const Clock& clock = SystemClock);
    static Players MakeTutorialPlayers(int numPlayers, const std::string& difficulty = {});

    // A version 4 GUID as 32 lower-case hexadecimal digits, from eight 16-bit draws.
    static std::string MakeGuid(Scripts::Common::Random::IRandomSource& random);

    static std::chrono::system_clock::time_point SystemClock() { return std::chrono::system_clock::now(); }
};

}  // namespace Whitmoor::Scripts::Match::Common
