#pragma once
// Every tunable of the game's server logic, with the values the game is balanced for. The clock
// and the random source are injectable so tests can drive deadlines and draws exactly.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Server/Game/IWallClock.h"

namespace Whitmoor::Server::Game {

struct GameSettings {
    // Null: the system clock.
    std::shared_ptr<const IWallClock> Clock;
    // Makes the generator of one decision (identities, seats, map, room id). Null: a fresh
    // generator seeded from the operating system's random source, so draws cannot be predicted.
    std::function<std::unique_ptr<Scripts::Common::Random::IRandomSource>()> MakeRandom;

    // How often the background loops run, and on how many threads a pass commits its independent
    // decisions (matches of the matchmaker, live matches of the presence and vote loops).
    std::chrono::milliseconds LoopInterval{1000};
    std::size_t LoopThreads = 8;
    // The loop thread's passes over the live matches and over the matches it makes each keep to an
    // even pace over this long, so their reads and commits do not take every core at once each
    // interval (which held up the requests of that moment). Passes a test calls run at once.
    std::chrono::milliseconds PassSpread{250};

    // Matchmaking: six players group at once; five once the oldest has waited this long; four after
    // the second.
    std::chrono::seconds FivePlayersAfter{20};
    std::chrono::seconds FourPlayersAfter{40};
    // Among more than six waiting players, those whose rating (detective plus Jack rank points)
    // lies within this window of a player's group with that player first; the window widens the
    // longer that player waits. A preference only: six waiting players always make a match.
    int RatingWindowBase = 200;
    int RatingWindowPerSecond = 20;
    // At most this many matches are made in one pass, the longest-waiting groups first: a surge of
    // waiting players starts over a few passes instead of joining all at once, which held up the
    // moves of the matches already under way.
    std::size_t MatchesPerPass = 100;
    // A ticket that already holds a match is deleted this long after it was matched.
    std::chrono::seconds MatchedTicketLifetime{600};
    // A ticket pool with no ticket at all is removed once it has stayed so this long: every pool
    // costs each matchmaking pass a query, and made-up versions once left 30,000 of them.
    std::chrono::seconds PoolIdleAfter{60};

    // Time limits written into new matches, in seconds. Room matches take the provisional-vote
    // limit from the room's rule.
    int TimeLimitInvestigation = 30;
    int TimeLimitCrime = 30;
    int TimeLimitProvisionalVote = 15;
    int TimeLimitFinalVote = 30;

    // Presence.
    std::chrono::seconds UnstableAfter{12};
    std::chrono::seconds DisconnectedAfter{30};
    // The final vote closes this long after its time limit has passed.
    std::chrono::seconds FinalVoteGrace{10};
    // A live match nobody has sent a heartbeat to for this long is ended and marked invalid.
    std::chrono::seconds AbandonedAfter{600};
    // A room with no join for this long closes; its unstarted match is marked invalid.
    std::chrono::seconds RoomIdleAfter{1800};
    // A room closed before its match started (idle, or over the limit below) keeps its invalid
    // match this long, so clients listening to it see it end before it is deleted.
    std::chrono::seconds ClosedRoomGrace{60};
    // Open rooms (match not yet started) a player may have at once; making one more closes the
    // player's oldest, as the idle rule would. One player once held every room number.
    std::size_t MaxOpenRoomsPerPlayer = 3;
    // Room joins a player may make per minute that find no open room (a burst of as many, then one
    // every 60 / this seconds); past them every join is refused for a while, since room numbers
    // tried one by one led into every stranger's room.
    std::size_t RoomJoinMissesPerMinute = 10;

    // Longest emotion-chat list a player may write.
    std::size_t MaxEmotionMessages = 200;
    // Players on each ranking board.
    std::size_t RankingSize = 100;

    // Which instance runs the background loops. Auto: a PostgreSQL advisory lock when the store is
    // PostgreSQL, always this instance with SQLite. Always: this instance, whatever the store
    // (several such instances still write each decision once, since every write is conditional).
    enum class LeaderMode { Auto, Always };
    LeaderMode Leader = LeaderMode::Auto;
    // The PostgreSQL connection that holds the advisory lock. Empty: the server's store URL.
    std::string LockConnection;
};

}  // namespace Whitmoor::Server::Game
