/*
 * Plays ranked matches through the game server with simulated players, from the queue ticket to
 * the result and the rank records. Tickets go in, a pass of the loops groups them into a match,
 * the players join and send heartbeats, random legal moves lead to the final vote, and a later
 * pass settles it. Time moves by Advance and the loops act on Tick, so the order of these calls
 * decides what the server sees; one scenario starts the loops instead. The checks read what a
 * player is shown as well as the store behind it, and run once for each kind of store.
 */
#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;
using Scripts::Match::Entities::MatchFromDocument;

// The steps shared by the ranked scenarios. An ASSERT inside a helper leaves that helper only, so
// the scenario itself runs on after it; PlayUntil, however, makes no more moves once a failure is
// recorded.
class RankMatchScenarios : public GameServerFixture {
protected:
    // Every player joins and sends a first heartbeat; one pass sees the match started.
    std::string StartMatch(Players& players) {
        // QueueIntoOneMatch moves the clock by 0, 20 or 40 seconds for six, five or four players,
        // so a scenario that counts seconds has to start counting after StartMatch has returned.
        const auto matchId = QueueIntoOneMatch(players);
        JoinAll(players, matchId);
        HeartbeatAll(players, matchId);
        Tick();
        return matchId;
    }

    // Rank points, half as a detective and half as Jack, in the player's season-0 rank record.
    void SetRating(SimPlayer& player, int rating) {
        // Written straight to the store, with no match played. The second half is the remainder,
        // so an odd rating keeps its sum: 301 becomes 150 and 151. The scenarios call this before
        // CreateTicket, so that the rating is in place by the time the player queues.
        Store().Write(Server::Store::WriteOp{
            Server::Store::WriteOp::Kind::Set, "recordSeasons/0/recordTypes/Rank/records/" + player.Id(),
            Json{{"detectiveRankPoint", rating / 2}, {"jackRankPoint", rating - rating / 2}}, std::nullopt});
    }
    // Needs the pool name that CreateTicket returned, since the ticket's path contains it. A
    // missing ticket and a ticket without a match both give an empty string, so callers test for
    // empty before they use the id.
    std::string MatchIdOf(SimPlayer& player, const std::string& pool) {
        const auto ticket = player.Data("matchTicketPools/" + pool + "/matchTickets/" + player.Id());
        return ticket.is_object() ? ticket.value("matchId", "") : "";
    }

    // Detectives vote Jack; Jack's side votes the first detective.
    void EveryoneVotes(Players& players, const MatchEntity& match) {
        // Both targets are fixed before the loop, so the detectives' votes all fall on one player.
        // Any seat that is not a detective takes the other branch, not just Jack's own.
        const auto jack = match.FindJackPlayerId();
        const auto detective = IdOfIdentity(match, "Detective");
        for (auto& player : players) {
            const auto& seat = match.Players.at(player->Id());
            ASSERT_EQ(player->FinalVote(match.Id, seat.Identity == "Detective" ? jack : detective).Status,
                      200);
        }
    }
};

// Six players are grouped at once, five after 20 seconds and four after 40. Each smaller group is
// checked on both sides of its limit: five wait 19 seconds and get no match, then one second more
// and they do.
TEST_P(RankMatchScenarios, MatchmakingGroupsBySizeAndWaitingTime) {
    struct Case {
        int Players;
        int GroupsAfter;  // seconds of waiting before the group forms
    };
    for (const Case c : {Case{6, 0}, Case{5, 20}, Case{4, 40}}) {
        SCOPED_TRACE(c.Players);
        // The store and the clock carry over from case to case, so each case needs players of its
        // own. Those of the case before already have their match and cannot fill up this group.
        auto players = NewPlayers(c.Players);
        std::vector<std::string> pools;
        for (auto& player : players) {
            pools.push_back(player->CreateTicket());
        }
        // Looks at the first player's ticket alone; that the others are in the same match follows
        // from the seat checks further down.
        auto matched = [&] {
            const auto ticket =
                players[0]->Data("matchTicketPools/" + pools[0] + "/matchTickets/" + players[0]->Id());
            return ticket.is_object() && !ticket.value("matchId", "").empty();
        };
        // Six players have no earlier second to test, and c.GroupsAfter - 1 would be negative for
        // them.
        if (c.GroupsAfter > 0) {
            Advance(c.GroupsAfter - 1);
            Tick();
            EXPECT_FALSE(matched()) << "grouped a second early";
            Advance(1);
        }
        Tick();
        ASSERT_TRUE(matched());
        const auto matchId =
            players[0]
                ->Data("matchTicketPools/" + pools[0] + "/matchTickets/" + players[0]->Id())["matchId"]
                .get<std::string>();
        const auto match = players[0]->Match(matchId);
        EXPECT_EQ(match.NumPlayers, c.Players);
        EXPECT_EQ(match.Players.size(), static_cast<std::size_t>(c.Players));
        EXPECT_EQ(match.Type, "Rank");
        EXPECT_EQ(match.Phase, "Midday");
        EXPECT_EQ(match.TimeLimitInvestigation, 30);
        EXPECT_EQ(match.TimeLimitProvisionalVote, 15);
        // Nobody has joined yet, but the status, chat and connection documents must already hold
        // an entry for each seat.
        for (auto& player : players) {
            ASSERT_TRUE(match.Players.contains(player->Id()));
            EXPECT_FALSE(match.Players.at(player->Id()).IsJoined);
            EXPECT_EQ(player->Data("clientStatus/" + matchId)["players"][player->Id()]["isDisconnected"],
                      false);
            EXPECT_EQ(player->Data("emotionChats/" + matchId)["messages"][player->Id()], Json::array());
            EXPECT_TRUE(Store().Get("connectionStatus/" + matchId).Data["players"].contains(player->Id()));
        }
    }
}

// With a share of one match per pass, twelve waiting players need two passes, and the six who
// queued first must come out of the first one.
TEST_P(RankMatchScenarios, APassMakesAtMostItsShareOfMatchesLongestWaitingFirst) {
    auto settings = Settings();
    settings.MatchesPerPass = 1;
    // Settings are handed over when an instance is built, so the one from SetUp has to be
    // replaced. It is shut first because make_unique builds the new instance before the assignment
    // destroys the old one, and the two would otherwise be up together. The players are made
    // afterwards, as each is given the port of the current server.
    _instance->Shut();
    _instance = std::make_unique<GameInstance>(Backend(), settings, "a");
    auto players = NewPlayers(12);
    std::vector<std::string> pools;
    for (std::size_t i = 0; i < players.size(); ++i) {
        pools.push_back(players[i]->CreateTicket());
        if (i == 5) {
            Advance(1);  // the first six wait longer
        }
    }
    // One flag per player, in the order of players, so the check below can tell who was matched
    // and not merely how many.
    auto matched = [&] {
        std::vector<bool> result;
        for (std::size_t i = 0; i < players.size(); ++i) {
            const auto ticket =
                players[i]->Data("matchTicketPools/" + pools[i] + "/matchTickets/" + players[i]->Id());
            result.push_back(ticket.is_object() && !ticket.value("matchId", "").empty());
        }
        return result;
    };
    Tick();
    auto first = matched();
    for (std::size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(first[i], i < 6) << "player " << i << " after the first pass";
    }
    Tick();
    const auto second = matched();
    EXPECT_EQ(std::count(second.begin(), second.end(), true), 12) << "the rest wait one pass only";
}

// The rating window orders who plays whom; it does not keep six waiting players apart.
TEST_P(RankMatchScenarios, SixWaitingMakeAMatchAtOnceWhateverTheirRatings) {
    // One player far above the other five, then one below them. The first rating differs between
    // the two rounds, so it is enough to name the round in the trace.
    for (const auto& ratings :
         std::vector<std::vector<int>>{{1000, 0, 0, 0, 0, 0}, {0, 300, 300, 300, 300, 300}}) {
        SCOPED_TRACE(ratings[0]);
        auto players = NewPlayers(6);
        std::vector<std::string> pools;
        for (std::size_t i = 0; i < players.size(); ++i) {
            SetRating(*players[i], ratings[i]);
            pools.push_back(players[i]->CreateTicket());
        }
        // The clock has not moved since the tickets were made, so the match cannot be owed to a
        // window that widens with waiting.
        Tick();
        const auto matchId = MatchIdOf(*players[0], pools[0]);
        ASSERT_FALSE(matchId.empty()) << "grouped in the first pass";
        EXPECT_EQ(players[0]->Match(matchId).NumPlayers, 6);
        for (std::size_t i = 1; i < players.size(); ++i) {
            EXPECT_EQ(MatchIdOf(*players[i], pools[i]), matchId) << "player " << i;
        }
    }
}

TEST_P(RankMatchScenarios, AmongMoreThanSixTheCloseRatingsPlayTogether) {
    auto players = NewPlayers(12);
    std::vector<std::string> pools;
    for (std::size_t i = 0; i < players.size(); ++i) {
        // The ratings alternate in the order of queueing. A matchmaker that simply took the first
        // six tickets would put three players of each rating into one match and fail below.
        SetRating(*players[i], i % 2 == 0 ? 0 : 1000);
        pools.push_back(players[i]->CreateTicket());
    }
    Tick();
    // Collects the distinct ratings seen in each match: a set of size one means that its players
    // were all rated alike. Both matches have to come from the single pass above, so the default
    // settings must allow at least two per pass.
    std::map<std::string, std::set<int>> ratingsByMatch;
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto matchId = MatchIdOf(*players[i], pools[i]);
        ASSERT_FALSE(matchId.empty()) << "player " << i;
        ratingsByMatch[matchId].insert(i % 2 == 0 ? 0 : 1000);
    }
    ASSERT_EQ(ratingsByMatch.size(), 2u);
    for (const auto& [matchId, ratings] : ratingsByMatch) {
        EXPECT_EQ(ratings.size(), 1u) << "match " << matchId << " mixes the two ratings";
    }
}

// The seat's flag is checked along with the identity, because a player can also become Jack
// without a ticket, and the identity alone would not show that the ticket had been used.
TEST_P(RankMatchScenarios, AJackTicketMakesThatPlayerJack) {
    auto players = NewPlayers(6);
    std::vector<std::string> pools;
    for (std::size_t i = 0; i < players.size(); ++i) {
        pools.push_back(players[i]->CreateTicket(i == 4));
    }
    Tick();
    const auto matchId =
        players[4]->Data("matchTicketPools/" + pools[4] + "/matchTickets/" + players[4]->Id())["matchId"];
    const auto match = players[4]->Match(matchId.get<std::string>());
    EXPECT_EQ(match.FindJackPlayerId(), players[4]->Id());
    EXPECT_TRUE(match.Players.at(players[4]->Id()).IsUsedJackTicket);
}

TEST_P(RankMatchScenarios, SixPlayersPlayARankMatchToItsResult) {
    auto players = NewPlayers(6);
    const auto matchId = StartMatch(players);
    // Taken after the pass in StartMatch. From here to the next check nobody sends a heartbeat and
    // the clock stands still, so a pass finds no status to change and must leave this version
    // alone.
    const auto clientStatusVersion = Version("clientStatus/" + matchId);
    // The listener subscribes before the first move, and its first snapshot gives the version to
    // count from. Subscribing later would leave the early versions unchecked.
    auto listener = Api().Listener(players[5]->User());
    listener->Listen(1, "matches/" + matchId);
    auto first = listener->NextOp("snapshot");
    ASSERT_TRUE(first);

    auto match = PlayUntil(players, matchId, "FinalVote");
    Tick();
    EXPECT_EQ(Version("clientStatus/" + matchId), clientStatusVersion) << "nothing changed: no status write";
    EveryoneVotes(players, match);
    Tick();

    // The listener saw every version in order, the result last.
    std::int64_t expected = (*first)["version"].get<std::int64_t>() + 1;
    Json last;
    // Each snapshot must be exactly one version above the one before: after a first version of 7
    // come 8, 9 and so on, and a gap or a repeat fails at once. The loop ends with the result, or
    // fails when no further snapshot comes.
    while (true) {
        auto snapshot = listener->NextOp("snapshot");
        ASSERT_TRUE(snapshot) << "no snapshot for version " << expected;
        ASSERT_EQ((*snapshot)["version"], expected);
        ++expected;
        last = (*snapshot)["data"];
        if (last["phase"] == "Result") {
            break;
        }
    }

    // The checks start from the document the listener was sent, not from a fresh read, so they
    // also show that the full result reaches a subscriber.
    const auto result = MatchFromDocument(last);
    const auto jack = result.FindJackPlayerId();
    EXPECT_EQ(result.Winner, "Detective");
    ASSERT_TRUE(result.MostVotedPlayer);
    EXPECT_EQ(result.MostVotedPlayer->PlayerId, jack);
    EXPECT_TRUE(result.IsEnded);
    EXPECT_TRUE(last["endedAt"].is_string());
    EXPECT_EQ(result.FinalVotes.size(), 6u);
    EXPECT_FALSE(Store().Get("_gameLiveMatches/" + matchId).Exists) << "the loops let go of the match";

    const auto boards = players[0]->Data("rankings/rank-s0-detective");
    const auto jackBoard = players[0]->Data("rankings/rank-s0-jack");
    ASSERT_TRUE(boards.is_object());
    ASSERT_TRUE(jackBoard.is_object());
    EXPECT_EQ(jackBoard["order"], 1);
    // Counted while going through the seats and compared with the size of the detectives' board at
    // the end, so that an extra entry there would be noticed.
    std::size_t detectives = 0;
    for (const auto& [id, seat] : result.Players) {
        ASSERT_TRUE(seat.ResultDetail) << id;
        const auto& detail = *seat.ResultDetail;
        const bool detective = seat.Identity == "Detective";
        EXPECT_EQ(detail.IsWin, detective) << seat.Identity;
        EXPECT_EQ(detail.EntryCost, 0) << "rookies enter free";
        EXPECT_EQ(detail.ResultPoint, detective ? 30 : -10);
        EXPECT_EQ(seat.PreviousRankPoint, 0);
        // Everyone starts from 0 points, so the new score is the match total, held at 0 or above.
        // A detective's 40 stays 40, while a total of -10 would leave the player at 0.
        EXPECT_EQ(seat.UpdatedRankPoint, std::max(0, detail.GetResultTotal()));
        EXPECT_EQ(seat.PreviousRankId, "0");
        EXPECT_EQ(seat.NextRankId, "1");
        EXPECT_EQ(seat.NextBorderRankPoint, 40);
        // Reaching the border is enough: the detectives land on exactly 40 points, the border
        // itself, and move from rank "0" to rank "1".
        EXPECT_EQ(seat.IsRankUp, seat.UpdatedRankPoint >= 40);
        EXPECT_EQ(seat.UpdatedRankId, seat.IsRankUp ? "1" : "0");
        // Of the 40 points, 30 come from the win. The sum is the same for the first detective, who
        // receives the votes of Jack's side.
        if (detective) {
            ++detectives;
            EXPECT_TRUE(detail.IsCorrectVote);
            EXPECT_EQ(detail.GetResultTotal(), 40) << "a correct vote, a win, and no votes from detectives";
        }

        // Reads the player's record through the server as well, so the seat in the match and the
        // stored record must agree on points and rank.
        const auto home = ById(players, id).Result("v1GetHome", Json{{"season", 0}});
        const auto& record = home["record"];
        EXPECT_EQ(record["total"], 1);
        EXPECT_EQ(record[detective ? "detectiveRankPoint" : "jackRankPoint"], seat.UpdatedRankPoint);
        EXPECT_EQ(record[detective ? "detectiveRankId" : "jackRankId"], seat.UpdatedRankId);
        // Jack and the remaining identities share the jack points and rank but have separate
        // counters for a loss. Detectives are the winners here, so theirs is the one counter of
        // wins.
        EXPECT_EQ(record[detective                 ? "detectiveWin"
                         : seat.Identity == "Jack" ? "jackLose"
                                                   : "maniacsLose"],
                  1);

        // Two boards cover all identities: whoever is not a detective is looked up on Jack's
        // board.
        const auto& board = detective ? boards : jackBoard;
        const auto entry = std::find_if(board["rankingPlayers"].begin(), board["rankingPlayers"].end(),
                                        [&](const Json& e) { return e["playerId"] == id; });
        ASSERT_NE(entry, board["rankingPlayers"].end()) << id << " is on the board of the side played";
        EXPECT_EQ((*entry)["score"], seat.UpdatedRankPoint);
    }
    EXPECT_EQ(boards["rankingPlayers"].size(), detectives);
    // Compares neighbours, hence the start at 1. Equal scores are allowed, and needed: the
    // detectives of this match all stand at 40.
    for (std::size_t i = 1; i < boards["rankingPlayers"].size(); ++i) {
        EXPECT_GE(boards["rankingPlayers"][i - 1]["score"], boards["rankingPlayers"][i]["score"])
            << "best first";
    }

    // A second pass changes nothing: the result is written once.
    const auto resultVersion = Version("matches/" + matchId);
    Tick();
    EXPECT_EQ(Version("matches/" + matchId), resultVersion);
    EXPECT_EQ(players[0]->FinalVote(matchId, jack).Status, 403) << "the match is over";
}

// Six votes arrive from six threads while the loops run by themselves. Exactly one version may
// carry the result, it must be the last, and it must hold all six votes.
TEST_P(RankMatchScenarios, SimultaneousFinalVotesGiveOneResult) {
    auto players = NewPlayers(6);
    const auto matchId = StartMatch(players);
    const auto match = PlayUntil(players, matchId, "FinalVote");
    // Taken before any vote, so the history read at the end covers the votes and the result. The
    // listener, too, is set up before the loops start, or the result could pass unseen.
    const auto votingFrom = Version("matches/" + matchId);
    auto listener = Api().Listener(players[0]->User());
    listener->Listen(1, "matches/" + matchId);
    // Loops running: the last vote alone, not a test's tick, must bring the result.
    Module().Start();
    const auto jack = match.FindJackPlayerId();
    std::vector<std::thread> voters;
    for (auto& player : players) {
        // The player is captured as a pointer by value, since the loop variable is gone while the
        // thread may still be running. The rest is captured by reference, which holds because the
        // threads are joined before those variables go out of scope.
        voters.emplace_back([&, voter = player.get()] {
            const auto voted = voter->Id() == jack ? IdOfIdentity(match, "Detective") : jack;
            EXPECT_EQ(voter->FinalVote(matchId, voted).Status, 200);
        });
    }
    for (auto& voter : voters) {
        voter.join();
    }
    bool ended = false;
    while (!ended) {
        auto snapshot = listener->NextOp("snapshot");
        ASSERT_TRUE(snapshot) << "no result arrived";
        ended = (*snapshot)["data"]["phase"] == "Result";
    }
    // Stopped before the history is read, so no pass writes during the checks. If an assertion
    // above leaves the test early, the teardown stops the loops through Shut.
    Module().Stop();

    const auto history = Store().History("matches/" + matchId, votingFrom);
    ASSERT_TRUE(history);
    int results = 0;
    for (const auto& version : *history) {
        results += version.Data["phase"] == "Result" ? 1 : 0;
    }
    EXPECT_EQ(results, 1);
    EXPECT_EQ(history->back().Data["phase"], "Result");
    EXPECT_EQ(history->back().Data["finalVotes"].size(), 6u) << "no vote was lost";
    for (auto& player : players) {
        EXPECT_EQ(player->Result("v1GetHome", Json{{"season", 0}})["record"]["total"], 1);
    }
}

TEST_P(RankMatchScenarios, TheFinalVoteClosesAtItsDeadline) {
    auto players = NewPlayers(4);
    const auto matchId = StartMatch(players);
    auto match = PlayUntil(players, matchId, "FinalVote");
    Tick();  // the phase begins now
    const auto jack = match.FindJackPlayerId();
    for (auto& player : players) {
        // At most two of the four players vote, and just one if Jack is among the first two in
        // order. The vote therefore stays incomplete, and the deadline alone can end it.
        if (player->Id() != jack && match.Players.at(player->Id()).Order < 2) {
            ASSERT_EQ(player->FinalVote(matchId, jack).Status, 200);
        }
    }
    // Heartbeats keep everyone connected while the vote runs out.
    for (int second = 10; second <= 30; second += 10) {
        Advance(10);
        HeartbeatAll(players, matchId);
        Tick();
    }
    // The loop above used up 30 seconds, so this is second 39 of the phase and the next step is
    // second 40, where limit and grace are both over. The last heartbeat is then 10 seconds old.
    Advance(9);
    Tick();
    EXPECT_EQ(players[0]->Match(matchId).Phase, "FinalVote") << "30 s limit + 10 s grace not yet over";
    Advance(1);
    Tick();
    const auto result = players[0]->Match(matchId);
    EXPECT_EQ(result.Phase, "Result");
    // All votes cast were against Jack, so his count must equal the number of votes stored; a vote
    // made up for a missing player would break one of these two checks.
    const int votesOnJack = result.Players.at(jack).ResultDetail->NumVotes;
    EXPECT_EQ(votesOnJack, static_cast<int>(result.FinalVotes.size())) << "missing votes abstain";
    EXPECT_LT(result.FinalVotes.size(), 4u);
}

// One of four players falls silent. The match must go on to its result with three votes, before
// the deadline for voting has passed.
TEST_P(RankMatchScenarios, ADisconnectedPlayerDoesNotHoldTheResult) {
    auto players = NewPlayers(4);
    const auto matchId = StartMatch(players);
    auto match = PlayUntil(players, matchId, "FinalVote");
    Tick();
    const auto& silent = players[3]->Id();
    // Three steps and one more second make 31 seconds without a heartbeat from the silent player,
    // while the others were heard one second ago. That is still short of the 40 seconds at which
    // the vote closes by itself, so the result below is not the deadline's doing.
    for (int step = 0; step < 3; ++step) {
        Advance(10);
        for (auto& player : players) {
            if (player->Id() != silent) {
                ASSERT_EQ(player->Heartbeat(matchId, "FinalVote").Status, 200);
            }
        }
        Tick();
    }
    Advance(1);
    Tick();
    EXPECT_EQ(players[0]->Data("clientStatus/" + matchId)["players"][silent]["isDisconnected"], true);
    const auto jack = match.FindJackPlayerId();
    for (auto& player : players) {
        if (player->Id() != silent) {
            // Works whichever role the silent player has. If that player is Jack, the three others
            // all vote for Jack; if not, Jack votes for the silent player and so not for himself.
            ASSERT_EQ(player->FinalVote(matchId, player->Id() == jack ? silent : jack).Status, 200);
        }
    }
    Tick();
    EXPECT_EQ(players[0]->Match(matchId).Phase, "Result") << "every connected player has voted";
    EXPECT_EQ(ById(players, silent).Result("v1GetHome", Json{{"season", 0}})["record"]["disconnected"], 1);
}

// On PostgreSQL the scenarios are skipped by the fixture when no test database is set.
INSTANTIATE_TEST_SUITE_P(Stores, RankMatchScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
