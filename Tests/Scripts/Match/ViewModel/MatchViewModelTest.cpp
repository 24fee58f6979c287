/*
 * Checks a match view-model from the outside by recording which streams it publishes on and in
 * what order. A log subscribes to the streams before the view-model is driven, so a test can
 * compare the recorded names with those it expects. One table feeds single pairs of records
 * straight into the phase change, while two longer tests play a solo match and a four-client
 * online match to their results by reading the latest match, choosing a move and sending it as a
 * command. The view-models that get past construction run on the test environment's main thread,
 * which the waiting tests drive through the environment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/Common/FirebaseWrappers/MatchDocumentConverter.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/MatchViewModel.h"
#include "Tests/Scripts/Match/Models/GameTestServer.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::MatchViewModel;
using Scripts::Match::MatchViewModelSettings;
using Scripts::Match::Entities::MatchEntity;
using MatchType = Scripts::Common::Constants::MatchType;
using Scripts::Title::Common::Rules;

// The names of the streams a view-model published, in order.
class StreamLog {
public:
    // The callbacks capture this log, so it must stay at one address and be destroyed before the
    // view-model it listens to. The tests get that order by declaring the log after the
    // view-model. Subscribing before InitializeMatch is what lets the log hear the first event.
    explicit StreamLog(MatchViewModel& vm) {
        Add(vm.MatchForInitialize, "Initialize");
        Add(vm.MatchForStartMidday, "StartMidday");
        Add(vm.MatchForProgressMidday, "ProgressMidday");
        Add(vm.MatchForReplayBackToMiddayFromNight, "ReplayBackToMiddayFromNight");
        Add(vm.MatchForStartNight, "StartNight");
        Add(vm.MatchForProgressProvisionalVote, "ProgressProvisionalVote");
        Add(vm.ReturnMatchForProgressProvisionalVote, "ReturnProgressProvisionalVote");
        Add(vm.MatchForStartFinalVote, "StartFinalVote");
        Add(vm.ReturnMatchForFinalVote, "ReturnFinalVote");
        Add(vm.MatchForResult, "Result");
        // A second subscription to the result stream keeps the match itself, because Names records
        // only that something was published. The online test compares this copy with the record
        // the server stored.
        _subscriptions.push_back(
            vm.MatchForResult.Subscribe([this](const MatchEntity& match) { Results.push_back(match); }));
        _subscriptions.push_back(
            vm.ErrorMessage.Subscribe([this](const std::string& text) { Errors.push_back(text); }));
    }
    // Ends the subscriptions while the view-model still exists, so no callback can write into the
    // vectors of a destroyed log.
    ~StreamLog() {
        for (auto& s : _subscriptions) {
            s.Dispose();
        }
    }
    std::vector<std::string> Names;
    std::vector<std::string> Errors;
    std::vector<MatchEntity> Results;

private:
    // The name is captured by value because the parameter is gone once Add returns, while the
    // callback lives on in the subscription.
    void Add(Platform::Rx::Subject<MatchEntity>& stream, std::string name) {
        _subscriptions.push_back(
            stream.Subscribe([this, name](const MatchEntity&) { Names.push_back(name); }));
    }
    std::vector<Platform::Rx::Disposable> _subscriptions;
};

// A 5-player online match with crimes on nights 1 and 2: states 0-4 day 1 (0-4 tokens placed),
// 5 night 1, 6-10 day 2, 11 night 2, 12-16 provisional votes (0-4 cast), 17 the final vote.
const std::vector<MatchEntity>& FivePlayerStates() {
    // Built once and shared by the table's cases. Seeds are tried upward from 1, and the first
    // match with 18 states is kept: 5 + 1 + 5 + 1 + 5 + 1, for two days, two nights, the
    // provisional votes and the final vote. A seed giving another length would shift the indexes
    // the table relies on.
    static const auto states = [] {
        for (std::uint64_t seed = 1;; ++seed) {
            auto played = MatchScript::PlayToFinalVote(MatchScript::Start("Rank", 5, "me", seed));
            if (played.size() == 18) {
                return played;
            }
        }
    }();
    return states;
}

// The scene's scheduler of these tests: the environment's manual-clock main thread.
MatchViewModelSettings OnTestThread() {
    MatchViewModelSettings settings;
    settings.MainThread = &WrapperTestEnvironment::Get().MainThread();
    return settings;
}

// One row of the table. Latest and Previous are indexes into FivePlayerStates, and Expected lists
// the stream names in publishing order, so a row also fails when the right streams publish in the
// wrong order.
struct EventCase {
    const char* Name;
    MatchType Type;
    int Latest;
    int Previous;  // -1: none (re-entering a match)
    // Adds a final vote by the local player to the latest record alone; the previous record stays
    // as it was played.
    bool MyFinalVoteCast;
    std::vector<std::string> Expected;
};

class EventTable : public ::testing::TestWithParam<EventCase> {};

// Calls ChangeMatchPhase directly, without InitializeMatch, so no "Initialize" entry precedes the
// expected names. The names are compared right after the call, with no waiting.
TEST_P(EventTable, PublishesTheStreamsForTheRecord) {
    const auto& c = GetParam();
    const auto& states = FivePlayerStates();
    // These two checks pin the layout the row indexes depend on: if night 1 or the first
    // provisional vote sat elsewhere, the rows would test other transitions than their names say.
    ASSERT_EQ(states[5].Phase, "Night");
    ASSERT_EQ(states[12].Phase, "ProvisionalVote");
    MatchViewModel vm(c.Type, 5, "m", "me", "Me", "Easy", Rules::MapType::Map5A, OnTestThread());
    StreamLog log(vm);
    auto latest = states.at(static_cast<std::size_t>(c.Latest));
    if (c.MyFinalVoteCast) {
        // The vote goes into a copy, so the shared states stay unchanged for the other rows.
        latest.FinalVotes.insert_or_assign("me", {"me", MatchScript::FirstOtherThan(latest, "me")});
    }
    // Stays empty for -1, which is how the view-model is told that there is no earlier record to
    // compare with.
    std::optional<MatchEntity> previous;
    if (c.Previous >= 0) {
        previous = states.at(static_cast<std::size_t>(c.Previous));
    }
    vm.ChangeMatchPhase(latest, previous);
    EXPECT_EQ(log.Names, c.Expected);
}

// For a record that should publish nothing, such as state 17 following state 17 once the local
// player has voted.
const std::vector<std::string> None{};
// The same latest state can call for different streams depending on the previous one. State 6
// after 5 starts a midday, but after 7, a replay stepping back, it only progresses one. State 12
// likewise gives StartMidday after 11 and ProgressProvisionalVote after 13. Re-entering a vote in
// progress publishes the Return stream before the ordinary one, and the rows fix that order. The
// last argument names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Records, EventTable,
    ::testing::Values(
        EventCase{"ReenterDay1NoTokens", MatchType::Rank, 0, -1, false, {"StartMidday"}},
        EventCase{"SecondTokenAfterFirst", MatchType::Rank, 2, 1, false, {"ProgressMidday"}},
        EventCase{"Day2BeginsAfterNight", MatchType::Rank, 6, 5, false, {"StartMidday"}},
        EventCase{"ReenterMiddayNoTokens", MatchType::Rank, 6, -1, false, {"StartMidday"}},
        EventCase{"ReenterMiddayTwoTokens", MatchType::Rank, 8, -1, false, {"ProgressMidday"}},
        EventCase{"ReplayBackFromNight", MatchType::Replay, 10, 11, false, {"ReplayBackToMiddayFromNight"}},
        EventCase{"ReplayBackToNoTokens", MatchType::Replay, 6, 7, false, {"ProgressMidday"}},
        EventCase{"NightBegins", MatchType::Rank, 5, 4, false, {"StartNight"}},
        EventCase{"SecondCrimeOpensTheVote", MatchType::Rank, 12, 11, false, {"StartMidday"}},
        EventCase{"ReenterVoteWithThreeCast",
                  MatchType::Rank,
                  15,
                  -1,
                  false,
                  {"ReturnProgressProvisionalVote", "ProgressProvisionalVote"}},
        EventCase{"ProvisionalVoteCast", MatchType::Rank, 13, 12, false, {"ProgressProvisionalVote"}},
        EventCase{"ReplayBackToNoVotes", MatchType::Replay, 12, 13, false, {"ProgressProvisionalVote"}},
        EventCase{"ReenterVoteNoneCast", MatchType::Rank, 12, -1, false, {"StartMidday"}},
        EventCase{"SoloFinalVote", MatchType::Solo, 17, 16, false, {"StartMidday"}},
        EventCase{"FinalVoteOpens", MatchType::Rank, 17, 16, false, {"StartFinalVote"}},
        EventCase{"ReenterFinalVote", MatchType::Room, 17, -1, false, {"ReturnFinalVote", "StartFinalVote"}},
        EventCase{"FinalVoteAfterMyVote", MatchType::Rank, 17, 17, true, None},
        EventCase{"ReenterFinalVoteAfterMyVote", MatchType::Rank, 17, -1, true, {"ReturnFinalVote"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MatchViewModel, ConstructionAndQueryFailures) {
    EXPECT_THROW(
        MatchViewModel(MatchType::Solo, 4, "", "me", "Me", "Hard", Rules::MapType::Map4A, OnTestThread()),
        Scripts::Common::WhitmoorException)
        << "an unknown difficulty fails at construction";
    // The cast makes a match type that matches none of the types these tests use, and the
    // constructor must refuse it.
    EXPECT_THROW(MatchViewModel(static_cast<MatchType>(9), 4, "", "me", "Me", "Easy", Rules::MapType::Map4A,
                                OnTestThread()),
                 Scripts::Common::WhitmoorException);
    // Leaves out the settings argument, so no main thread is given. This is a different exception
    // type from the two failures above.
    EXPECT_THROW(MatchViewModel(MatchType::Solo, 4, "", "me", "Me", "Easy", Rules::MapType::Map4A),
                 std::invalid_argument)
        << "without the scene's scheduler its timers would run on the real clock";
    MatchViewModel vm(MatchType::Rank, 5, "m", "me", "Me", "Easy", Rules::MapType::Map5A, OnTestThread());
    auto odd = FivePlayerStates()[0];
    odd.Phase = "Dusk";
    // A try block is used rather than EXPECT_THROW because the message is checked too: it must
    // carry the phase that was not recognised.
    try {
        vm.ChangeMatchPhase(odd, std::nullopt);
        FAIL() << "expected a failure";
    } catch (const Scripts::Common::WhitmoorException& e) {
        EXPECT_STREQ(e.what(), "Invalid Phase: Dusk");
    }
}

TEST(MatchViewModel, EachMatchTypeHasItsAIAndAReplayNone) {
    for (const auto type : {MatchType::Rank, MatchType::Room, MatchType::Solo}) {
        MatchViewModel vm(type, 4, "m", "me", "Me", "Easy", Rules::MapType::Map4A, OnTestThread());
        EXPECT_NE(vm.GetAI(), nullptr) << static_cast<int>(type);
    }
    MatchViewModel replay(MatchType::Replay, 4, "m", "me", "Me", "", Rules::MapType::Map4A, OnTestThread());
    EXPECT_EQ(replay.GetAI(), nullptr) << "a replay has no AI, and asking is no error";
}

// The test does not assume who moves first: it reads the turn player from the initialized match
// and expects free tiles to be choosable exactly when that is "me".
TEST(MatchViewModel, CanChoseTileOnlyOnTheLocalTurn) {
    MatchViewModel vm(MatchType::Solo, 4, "", "me", "Me", "Easy", Rules::MapType::Map4A, OnTestThread());
    StreamLog log(vm);
    vm.InitializeMatch();
    const auto& match = vm.GetLatestMatch();
    const bool myTurn = match.TurnPlayerId == "me";
    for (const auto& tile : match.Tiles) {
        EXPECT_EQ(vm.CanChoseTile(tile), myTurn) << "a free tile at the start of Midday";
        // Changes a copy of the tile, so the crime flag is the one difference from the tile just
        // checked. The answer must be false even on the local player's turn.
        auto crime = tile;
        crime.IsCrime = true;
        EXPECT_FALSE(vm.CanChoseTile(crime)) << "a crime tile is never chosen";
    }
    const auto votable = vm.FindVotableIds("me");
    // Four players less the voter leaves three, and the next check makes sure that the one left
    // out is the voter.
    EXPECT_EQ(votable.size(), 3u);
    EXPECT_EQ(std::find(votable.begin(), votable.end(), "me"), votable.end());
}

// The AI's view of the board: plain tile and token objects.
struct TileObject : Scripts::Match::AI::ITileObject {
    Scripts::Match::Entities::TileEntity Tile;
    const Scripts::Match::Entities::TileEntity& GetTileEntity() const override { return Tile; }
};
// Holds its own copy of the id, so the reference returned by GetPlayerId stays valid as long as
// the object does.
struct TokenObject : Scripts::Match::AI::IDetectiveTokenObject {
    std::string Id;
    const std::string& GetPlayerId() const override { return Id; }
};

// The AI decides for whichever player has the turn, "me" included. The loop neither waits nor
// moves the clock, so it relies on each command having taken effect by the time it returns; the
// next pass reads the new state.
TEST(MatchViewModel, WholeSoloMatchWithTheAIInEverySeat) {
    MatchViewModel vm(MatchType::Solo, 4, "", "me", "Me", "Easy", Rules::MapType::Map4A, OnTestThread());
    StreamLog log(vm);
    vm.InitializeMatch();
    ASSERT_EQ(log.Names, std::vector<std::string>{"Initialize"});
    ASSERT_NE(vm.GetAI(), nullptr);
    auto& ai = *vm.GetAI();
    for (int moves = 0; vm.GetLatestMatch().Phase != "Result"; ++moves) {
        ASSERT_LT(moves, 100) << "the match never ended";
        // A copy, so the tiles and tokens gathered below describe one moment even after a command
        // changes the latest match.
        const auto match = vm.GetLatestMatch();
        if (match.Phase == "Midday") {
            // Created at full size before any address is taken. Growing the vector while
            // collecting pointers could move the elements and leave earlier pointers dangling.
            std::vector<TileObject> tiles(match.Tiles.size());
            std::vector<Scripts::Match::AI::ITileObject*> tilePointers;
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                tiles[i].Tile = match.Tiles[i];
                tilePointers.push_back(&tiles[i]);
            }
            std::vector<TokenObject> tokens(match.Tokens.size());
            Scripts::Match::AI::IAI::TokenObjects tokenPointers;
            std::size_t i = 0;
            for (const auto& [id, token] : match.Tokens) {
                tokens[i].Id = id;
                // The index advances in step with the map iteration, giving each player id its own
                // token object. With no tokens placed, the loop is skipped and the AI gets an
                // empty map.
                tokenPointers.insert_or_assign(id, &tokens[i++]);
            }
            auto decision = ai.BehaveInvestigation(match.TurnPlayerId, vm.FindMovableTiles(), tilePointers,
                                                   tokenPointers);
            // The decision points back to one of the tile objects above, so its position has to be
            // read while the tiles vector is still in scope.
            vm.UpdateToken(decision.tileObject->GetTileEntity().Position);
        } else if (match.Phase == "Night") {
            auto decision = ai.BehaveCrime(vm.FindCrimableTiles(), vm.CanSkipCrime());
            vm.CommitCrime(decision.TileEntity, decision.IsForceSkip);
        } else if (match.Phase == "FinalVote") {
            // One vote, from "me", is enough to finish a solo match; the check for a single final
            // vote after the loop confirms it.
            vm.UpdateFinalVote("me", ai.BehaveVote(vm.FindVotableIds("me")).votedId);
        } else {
            FAIL() << "a solo match has no phase " << match.Phase;
        }
    }
    // Also guards the next line, where size() - 2 is unsigned and would wrap round to a huge index
    // with fewer than two names.
    ASSERT_GE(log.Names.size(), 4u);
    EXPECT_EQ(log.Names[log.Names.size() - 2], "StartMidday") << "the solo final vote opens like a morning";
    EXPECT_EQ(log.Names.back(), "Result");
    // Each night should be announced once and leave one entry in the histories, so the two counts
    // must agree.
    EXPECT_EQ(std::count(log.Names.begin(), log.Names.end(), "StartNight"),
              static_cast<long>(vm.GetLatestMatch().InvestigationHistories.size()));
    EXPECT_EQ(vm.GetLatestMatch().FinalVotes.size(), 1u);
    EXPECT_TRUE(log.Errors.empty());

    // Stopped listening: a later update reaches nobody.
    const auto heard = log.Names.size();
    vm.GetModel().UpdateMatch(vm.GetLatestMatch()).Subscribe([](const MatchEntity&) {});
    EXPECT_EQ(log.Names.size(), heard);
}

// Localize returns a text containing the key, so a test can tell which message was asked for.
// ReportError counts failures by adding an entry and ignores the exception itself. The vector is
// held by pointer and must outlive the view-model, so callers declare it first.
MatchViewModelSettings TestSettings(std::vector<std::string>* reported) {
    MatchViewModelSettings settings;
    settings.Localize = [](const std::string& key) { return "text of " + key; };
    settings.ReportError = [reported](std::exception_ptr) { reported->push_back("reported"); };
    settings.MainThread = &WrapperTestEnvironment::Get().MainThread();
    return settings;
}

// The match id belongs to no match, so the vote cannot be written. The player must get one message
// and the error reporter one entry, not one for each attempt.
TEST(MatchViewModel, FailedFinalVoteIsReportedOnceAfterItsAttempts) {
    std::vector<std::string> reported;
    MatchViewModel vm(MatchType::Rank, 4, "no-such-match", "me", "Me", "Easy", Rules::MapType::Map4A,
                      TestSettings(&reported));
    StreamLog log(vm);
    vm.UpdateFinalVote("me", "other");
    ASSERT_TRUE(WrapperTestEnvironment::Get().WaitUntil([&] { return !log.Errors.empty(); }));
    EXPECT_EQ(log.Errors, std::vector<std::string>{"text of Common/ConnectionFailed"});
    EXPECT_EQ(reported.size(), 1u);
}

// Four signed-in clients get a rank match from the server's matchmaker, play it through their
// view-models under the server's access rules, and the server writes the result.
TEST(MatchViewModel, WholeOnlineMatchOfFourClients) {
    auto& env = WrapperTestEnvironment::Get();
    OnlinePlayers players(4);
    const auto matchId = players.QueueIntoRankMatch();
    players.JoinAll(matchId);
    const auto start = players.ReadMatch(players[0], matchId);
    ASSERT_EQ(start.Phase, "Midday");

    std::vector<std::string> reported;
    // Held by pointer so that view-models and logs keep their addresses while the vectors grow.
    // The logs are declared after the clients and so are destroyed first, while the streams they
    // subscribed to still exist.
    std::vector<std::unique_ptr<MatchViewModel>> clients;
    std::vector<std::unique_ptr<StreamLog>> logs;
    for (std::size_t i = 0; i < players.Size(); ++i) {
        const auto& id = players[i].Id();
        // The acting player is switched before a client is built and again before each command, so
        // that the requests are made as the player that client belongs to.
        players.ActAs(players[i]);
        clients.push_back(std::make_unique<MatchViewModel>(MatchType::Rank, start.NumPlayers, matchId, id,
                                                           start.Players.at(id).PlayerName, "",
                                                           Rules::MapType::Map4A, TestSettings(&reported)));
        logs.push_back(std::make_unique<StreamLog>(*clients.back()));
        clients.back()->InitializeMatch();
    }
    // Also stops at the first failed command, so a refused move shows at once.
    auto allAt = [&](const MatchEntity& expected) {
        return env.WaitUntil([&] {
            // A true result can therefore mean failure as well as agreement, which is why the
            // check at the end of each step also requires reported to be empty.
            if (!reported.empty()) {
                return true;
            }
            for (auto& client : clients) {
                if (!(client->GetLatestMatch() == expected)) {
                    return false;
                }
            }
            return true;
        });
    };
    ASSERT_TRUE(allAt(start));

    // Only the turn player's client moves, with a legal move through its commands; the others
    // only listen.
    std::mt19937 draw(5);
    // Both ends of the distribution are inclusive, so 4 choices draw from 0 to 3. The count must
    // not be zero, since count - 1 would wrap round; the night branch checks for an empty list
    // first.
    auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(draw);
    };
    int nights = 0;
    // Each step works out the expected match locally, sends the same move as a command, and waits
    // until every client holds exactly that match before choosing the next mover.
    for (int step = 1; clients.front()->GetLatestMatch().Phase != "FinalVote"; ++step) {
        ASSERT_LT(step, 100) << "the match never reached its final vote";
        std::vector<std::size_t> movers;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (clients[i]->IsMyTurn()) {
                movers.push_back(i);
            }
        }
        // Each client judges the turn from its own copy of the match, so a single mover also shows
        // that the clients agree on whose turn it is.
        ASSERT_EQ(movers.size(), 1u) << "step " << step;
        auto& mover = *clients[movers.front()];
        players.ActAs(players[movers.front()]);
        // The move is tried on a clone, so the mover's own state changes only through the command
        // under test.
        auto expected = mover.GetLatestMatch().Clone();
        if (expected.Phase == "Midday") {
            const auto tiles = mover.FindMovableTiles();
            const auto position = tiles.at(pick(tiles.size())).Position;
            expected.PlaceToken(position);
            mover.UpdateToken(position);
        } else if (expected.Phase == "Night") {
            ++nights;
            const auto tiles = mover.FindCrimableTiles();
            std::optional<Scripts::Match::Entities::TileEntity> tile;
            if (!tiles.empty()) {
                tile = tiles.at(pick(tiles.size()));
            }
            // With no tile to choose, the optional stays empty and !tile becomes true, making the
            // move a forced skip. The clone and the command get the same pair of arguments.
            expected.CommitCrime(tile, !tile);
            mover.CommitCrime(tile, !tile);
        } else {
            const auto votable = mover.FindVotableIds(mover.GetMyId());
            const auto voted = votable.at(pick(votable.size()));
            expected.UpdateProvisionalVote(voted);
            mover.UpdateProvisionalVote(voted);
        }
        ASSERT_TRUE(allAt(expected) && reported.empty())
            << "step " << step << " in " << mover.GetLatestMatch().Phase << " did not reach every client";
    }

    // Every client votes through its view-model: the detectives for Jack, Jack for a detective.
    const auto jack = clients.front()->FindJackPlayer().PlayerId;
    const auto detective = MatchScript::FirstOtherThan(start, jack);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        players.ActAs(players[i]);
        // With four clients this gives Jack three votes and one detective a single vote, so the
        // most voted player below can only be Jack.
        clients[i]->UpdateFinalVote(clients[i]->GetMyId(), clients[i]->GetMyId() == jack ? detective : jack);
    }
    ASSERT_TRUE(env.WaitUntil([&] {
        for (auto& client : clients) {
            if (client->GetLatestMatch().FinalVotes.size() != clients.size()) {
                return false;
            }
        }
        return true;
    })) << "every vote reaches every client";
    // Checked after all the votes have arrived and before the server's pass, so a client that
    // closed the match by itself would show up here.
    for (const auto& log : logs) {
        EXPECT_TRUE(log->Results.empty()) << "no client writes a result";
    }

    // The server's pass sees every vote in and writes the result. Its clock has stood still since
    // the match began, so presence finds nobody silent and no heartbeats are needed.
    GameTestServer::Get().Tick();
    ASSERT_TRUE(env.WaitUntil([&] {
        for (auto& log : logs) {
            if (log->Results.empty()) {
                return false;
            }
        }
        return true;
    })) << "every client hears the result";
    // Read from the server's store rather than from a client, so it can serve as the reference for
    // what each client heard.
    const auto stored = GameTestServer::Get().Store().Get("matches/" + matchId);
    const auto result = Scripts::Common::FirebaseWrappers::FromDocument<MatchEntity>(stored.Data);
    ASSERT_EQ(result.Phase, "Result");
    EXPECT_TRUE(result.IsEnded);
    EXPECT_EQ(result.Winner, "Detective") << "every detective found Jack";
    // An assertion that stops the test, because the next line dereferences the value.
    ASSERT_TRUE(result.MostVotedPlayer);
    EXPECT_EQ(result.MostVotedPlayer->PlayerId, jack);
    for (const auto& [id, seat] : result.Players) {
        ASSERT_TRUE(seat.ResultDetail) << "seat " << id << " has its result details";
        // The detectives won, so each detective's seat must be marked as a win and Jack's as a
        // loss.
        EXPECT_EQ(seat.ResultDetail->IsWin, seat.Identity == "Detective") << id;
    }
    for (std::size_t i = 0; i < logs.size(); ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        const auto& names = logs[i]->Names;
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "Initialize");
        EXPECT_EQ(names.back(), "Result");
        EXPECT_EQ(std::count(names.begin(), names.end(), "Result"), 1);
        // Compared with the nights counted during play, so a night that a client missed or heard
        // twice fails here.
        EXPECT_EQ(std::count(names.begin(), names.end(), "StartNight"), nights);
        EXPECT_GE(std::count(names.begin(), names.end(), "StartFinalVote"), 1) << "the final vote opened";
        ASSERT_EQ(logs[i]->Results.size(), 1u);
        EXPECT_EQ(logs[i]->Results.front(), result) << "the server's result, as stored";
        EXPECT_TRUE(logs[i]->Errors.empty());
    }
    // This vector is shared by the four clients, so it covers failures from any of them, including
    // during the final votes.
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace Whitmoor::Tests
