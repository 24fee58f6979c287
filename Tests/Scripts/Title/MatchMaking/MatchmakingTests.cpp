// Rank searches of one client among four players on the game test server: tickets, the join of a
// found match, its hand-over, the join time-out and cancelling.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Localization/TermTable.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Controller/PrepareMatchMessages.h"
#include "Scripts/Common/Util/CountDownTimer.h"
#include "Scripts/Title/MatchMaking/MatchMakingController.h"
#include "Scripts/Title/MatchMaking/MatchMakingSearchingView.h"
#include "Scripts/Title/MatchMaking/MatchTicketModel.h"
#include "Scripts/Title/MatchMaking/MatchmakingViewModel.h"
#include "Tests/Platform/Engine/HeadlessApp.h"
#include "Tests/Scripts/Title/MatchMaking/OnlineSearchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Common::FirebaseWrappers::FirebaseCloudFunctionsClient;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Title::MatchMaking::MatchmakingViewModel;
using Scripts::Title::MatchMaking::MatchTicketCreationResponseEntity;
using Scripts::Title::MatchMaking::MatchTicketEntity;
using Scripts::Title::MatchMaking::MatchTicketModel;

// Pictures land in title_online under the working directory of the test run. A failed save fails
// the test without stopping it, since the pictures are a by-product of the checks around them.
void SaveScreen(Platform::Engine::Testing::HeadlessApp& app, const std::string& name) {
    const auto folder = std::filesystem::current_path() / "title_online";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(app.App().SaveScreenshot(folder / (name + ".png"))) << name;
}

// The term table's own texts, so the pictures read as a player sees them; each text keeps the term
// it came from, so a check can still name the term ("T:" and its key) as the marking localiser does.
class RecordingTerms {
public:
    std::function<std::string(const std::string&)> Localize() {
        return [this](const std::string& key) {
            auto text = Platform::Localization::TermTable::Instance().Get(key);
            // Two keys can share one text. The key looked up last then wins, so Marked names that
            // one.
            _keys.insert_or_assign(text, key);
            return text;
        };
    }
    // A text that never came out of Localize is returned as it is, so a failing comparison with a
    // "T:" key shows the text really on screen.
    std::string Marked(const std::string& text) const {
        const auto found = _keys.find(text);
        return found != _keys.end() ? "T:" + found->second : text;
    }

private:
    std::map<std::string, std::string> _keys;
};

// Player 0 searches through the code under test; the other three queue and join by hand.
class MatchmakingTest : public ::testing::Test {
protected:
    // Tickets for players 1 to 3, then one pass of the matchmaker; acts as player 0 again after.
    void QueueOthersAndMatch() {
        // Starts at 1 because player 0's ticket has to come from the view-model or controller
        // under test, made before this call.
        for (std::size_t i = 1; i < _players.Size(); ++i) {
            _players.ActAs(_players[i]);
            const auto reply = Await(FirebaseCloudFunctionsClient::Request<MatchTicketCreationResponseEntity>(
                MatchTicketModel::CreateTicketFunction, {{"type", "Rank"},
                                                         {"version", OnlinePlayers::AppVersion},
                                                         {"season", 0},
                                                         {"isUsedJackTicket", false}}));
            // A failed ASSERT leaves only this helper: the test body carries on with the failure
            // recorded, and the matchmaker pass below is skipped.
            ASSERT_TRUE(reply && !reply->MatchTicketPoolId.empty());
            // OwnTicket looks for player 0's ticket in this pool, so all four tickets must end up
            // in the same one. After an early cancel this is the only way a test learns the pool,
            // as the view-model never does.
            _pool = reply->MatchTicketPoolId;
        }
        auto& server = GameTestServer::Get();
        // The server's time is moved by hand, and only once every ticket is in; a tick before that
        // would see a queue short of players.
        server.Advance(std::chrono::seconds(40));
        server.Tick();
        _players.ActAs(_players[0]);
    }

    // Player 0's ticket as player 0 reads it; nothing when it is gone.
    std::optional<MatchTicketEntity> OwnTicket() {
        // Callers are left acting as player 0, whoever was acting before.
        _players.ActAs(_players[0]);
        const auto ticket = Await(FirebaseFirestoreClient::GetOne<MatchTicketEntity>(
            MatchTicketModel::TicketsPath(_pool), _players[0].Id()));
        // Two layers are unwrapped here: no result from Await and a reply without a document both
        // come back as nothing.
        return ticket ? *ticket : std::nullopt;
    }

    // Joins through a match model of its own, past any view-model, the way another player's client
    // would. Await finishes before the model goes out of scope, and a missing result counts as a
    // failed join.
    void Join(std::size_t player, const std::string& matchId) {
        _players.ActAs(_players[player]);
        Scripts::Match::Models::OnlineMatchModel joining(&WrapperTestEnvironment::Get().MainThread());
        ASSERT_TRUE(Await(joining.JoinMatch(matchId, _players[player].Id())).value_or(false));
        _players.ActAs(_players[0]);
    }

    void Record(MatchmakingViewModel& viewModel) {
        // Adding the bool counts only the true values, so a false published at any time leaves
        // _found alone.
        _subscriptions.push_back(
            viewModel.IsMatchFound.Subscribe([this](const bool& found) { _found += found; }));
        _subscriptions.push_back(viewModel.EnabledMatch.Subscribe(
            [this](const MatchEntity& match) { _enabled.push_back(match); }));
        _subscriptions.push_back(viewModel.ErrorMessage.Subscribe(
            [this](const std::string& message) { _errors.push_back(message); }));
    }

    OnlinePlayers _players{4};
    SearchMainThread _main;
    std::string _pool;
    int _found = 0;
    std::vector<MatchEntity> _enabled;
    std::vector<std::string> _errors;
    // Declared last and so destroyed first: the handlers write to the counter and vectors above,
    // which must outlive the subscriptions.
    std::vector<Platform::Rx::Disposable> _subscriptions;
};

TEST_F(MatchmakingTest, CancellingBeforeTheTicketReplyIgnoresItAndDeletesNothing) {
    _players.ActAs(_players[0]);
    MatchmakingViewModel viewModel(_main.SettingsFor(_players[0]));
    Record(viewModel);
    // Neither scheduler is drained between this call and Cancel, so a reply delivered through them
    // can only be handled after the cancel.
    viewModel.CreateMatchTicket(false);
    viewModel.Cancel();
    QueueOthersAndMatch();
    // The ticket was made and matched all the same; the late reply led to no listening and no delete.
    const auto ticket = OwnTicket();
    ASSERT_TRUE(ticket.has_value())
        << "a cancel before the reply cannot know the pool, so nothing is deleted";
    ASSERT_FALSE(ticket->MatchId.empty());
    // The checks below are that nothing happened. They mean something only once the late reply and
    // any snapshot have had their chance to arrive, which the extra round trip gives them.
    _main.Settle(_players, _players[0], ticket->MatchId);
    EXPECT_TRUE(viewModel.PoolId().empty());
    EXPECT_EQ(_found, 0);
    EXPECT_TRUE(viewModel.ReceivedMatchId().empty());
    EXPECT_TRUE(_errors.empty());
}

TEST_F(MatchmakingTest, AFoundMatchIsHandedOverOnlyWhenEverySeatHasJoined) {
    _players.ActAs(_players[0]);
    MatchmakingViewModel viewModel(_main.SettingsFor(_players[0]));
    Record(viewModel);
    viewModel.CreateMatchTicket(true);
    // A known pool id shows that the reply was handled, so player 0's ticket is in the pool before
    // the other three queue and the matchmaker runs.
    ASSERT_TRUE(_main.WaitUntil([&] { return !viewModel.PoolId().empty(); }));
    _pool = viewModel.PoolId();
    ASSERT_TRUE(OwnTicket().has_value());
    // Heard while waiting: a ticket without a match id changes nothing.
    EXPECT_EQ(_found, 0);

    QueueOthersAndMatch();
    ASSERT_TRUE(_main.WaitUntil([&] { return _found == 1; }))
        << "the match id in the ticket was never acted on";
    const std::string matchId = viewModel.ReceivedMatchId();
    ASSERT_FALSE(matchId.empty());
    // Read back from the server instead of the view-model, because the join has to be visible to
    // the other players too.
    ASSERT_TRUE(_main.WaitUntil([&] {
        return _players.ReadMatch(_players[0], matchId).Players.at(_players[0].Id()).IsJoined;
    })) << "the own seat was not marked joined";
    _players.ActAs(_players[0]);

    // Three of four seats joined: still waiting.
    Join(1, matchId);
    Join(2, matchId);
    // Without this the empty check could pass merely because the news of the third join was still
    // on its way.
    _main.Settle(_players, _players[0], matchId);
    EXPECT_TRUE(_enabled.empty());

    Join(3, matchId);
    ASSERT_TRUE(_main.WaitUntil([&] { return !_enabled.empty(); }));
    EXPECT_EQ(_enabled.front().Id, matchId);
    // The record handed over must itself show all four seats joined; an earlier snapshot with the
    // right id would not do.
    for (const auto& [id, seat] : _enabled.front().Players) {
        EXPECT_TRUE(seat.IsJoined) << id;
    }
    EXPECT_TRUE(_errors.empty());
}

// Runs the whole controller with its view and join timer, where the tests above use the view-model
// alone. The sequence is search, match found, time-out, match given up, search again, and no match
// may be handed over along the way.
TEST_F(MatchmakingTest, AJoinTimeOutGivesTheMatchUpAndQueuesAgainWithAFreshTicket) {
    Platform::Engine::Testing::HeadlessApp app;
    Scripts::Title::MatchMaking::OnlineSearchControllerSettings settings;
    settings.Search = _main.SettingsFor(_players[0]);
    RecordingTerms terms;
    // Has to follow the assignment of Search, which brings the marking localiser along and would
    // replace this one.
    settings.Search.Localize = terms.Localize();
    settings.MyName = "Alice";
    auto& controller = app.Root().AddChild<Scripts::Title::MatchMaking::MatchMakingController>(settings);
    std::vector<Scripts::Common::Controller::PrepareOnlineMatchMessage> handedOver;
    auto prepared = Platform::Rx::MessageBroker::Default()
                        .Receive<Scripts::Common::Controller::PrepareOnlineMatchMessage>()
                        .Subscribe([&](const auto& message) { handedOver.push_back(message); });
    bool invalidated = false;
    auto invalid =
        controller.ViewModel().IsUpdatedInvalidMatch.Subscribe([&](const bool& ok) { invalidated = ok; });

    _players.ActAs(_players[0]);
    controller.StartMatchmaking(false);
    auto& view = controller.SearchingView();
    // Six seats are shown although the test server makes matches of four here, so the count does
    // not come from the match. ASSERT is needed because seat 5 is read below.
    ASSERT_EQ(view.Seats().size(), 6U) << "a rank search shows six seats";
    EXPECT_EQ(view.Seats()[0]->NameText().GetText(), "Alice");
    EXPECT_EQ(view.Seats()[5]->NameText().GetText(), "Searching...");
    ASSERT_NE(view.CancelButton().Label(), nullptr);
    EXPECT_EQ(terms.Marked(view.CancelButton().Label()->GetText()), "T:Common/Cancel");
    ASSERT_TRUE(_main.WaitUntil([&] { return !controller.ViewModel().PoolId().empty(); }));
    _pool = controller.ViewModel().PoolId();
    app.Frames(70);
    SaveScreen(app, "rank_searching");

    QueueOthersAndMatch();
    // The timer starts counting when a found match is being joined, so the match id read next is
    // already set.
    ASSERT_TRUE(_main.WaitUntil([&] { return controller.JoinTimer().IsCounting(); }));
    const std::string matchId = controller.ViewModel().ReceivedMatchId();
    EXPECT_EQ(terms.Marked(view.MessageText().GetText()), "T:Whitmoor/MatchMakingWaitingDetectives");
    EXPECT_FALSE(view.CancelButton().IsActiveSelf()) << "nobody cancels while the others are joining";
    SaveScreen(app, "rank_waiting");

    // Nobody else joins within the limit.
    _main.Advance(std::chrono::milliseconds(14000));
    EXPECT_FALSE(invalidated);
    _main.Advance(std::chrono::milliseconds(1200));
    ASSERT_TRUE(_main.WaitUntil([&] { return invalidated; })) << "the match was not given up";
    const auto givenUp = _players.ReadMatch(_players[0], matchId);
    EXPECT_TRUE(givenUp.IsInvalid);
    EXPECT_TRUE(givenUp.IsEnded);

    // Back to searching with a new ticket and a fresh, stopped timer.
    _players.ActAs(_players[0]);
    // The old ticket carried a match id, so a ticket with an empty one must be the new one. It is
    // looked up in the pool noted before the time-out, which means the second search has to queue
    // in that same pool.
    ASSERT_TRUE(_main.WaitUntil([&] {
        const auto ticket = OwnTicket();
        return !controller.ViewModel().PoolId().empty() && ticket && ticket->MatchId.empty();
    })) << "no fresh ticket after the time-out";
    EXPECT_FALSE(controller.JoinTimer().IsCounting());
    // The full 15 seconds show that the timer was reset and not just stopped at zero.
    EXPECT_FLOAT_EQ(controller.JoinTimer().CurrentTimeLeft(), 15.0f);
    EXPECT_EQ(terms.Marked(view.MessageText().GetText()), "T:Whitmoor/MatchMakingSearchingDetectives");
    EXPECT_TRUE(handedOver.empty());
    // The controller is searching again by now, so that search is ended before the test's objects
    // go away.
    controller.Cancel();
}

}  // namespace
}  // namespace Whitmoor::Tests
