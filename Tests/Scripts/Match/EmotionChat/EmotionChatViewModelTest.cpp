/*
 * Runs chat view models of several players against one match's chat document and compares what
 * each shows with what the server stored. The fixture queues and joins four players, Open starts a
 * listening client, Heard records its events, and Stored reads the document back. The acting
 * player is state shared by the whole fixture: Open and Stored both change it and leave it
 * changed. A test therefore has to call ActAs before a send whenever another player acted last.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Match/EmotionChat/EmotionChatViewModel.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;
using Scripts::Match::EmotionChat::EmotionChatEntity;
using Scripts::Match::EmotionChat::EmotionChatModel;
using Scripts::Match::EmotionChat::EmotionChatViewModel;
using Scripts::Match::EmotionChat::EmotionViewEntity;

WrapperTestEnvironment& Env() {
    return WrapperTestEnvironment::Get();
}

// What one client's chat shows and allows, as it happens.
struct Heard {
    // The callbacks capture this, so a Heard must stay where it was built and not be copied or
    // moved. Only events after construction are recorded, which is why tests create it before the
    // first reset or send they want to see.
    explicit Heard(EmotionChatViewModel& vm)
        : _shown(
              vm.ReceivedNewEmotion().Subscribe([this](const EmotionViewEntity& e) { Shown.push_back(e); })),
          _canSend(vm.CanSendEmotion().Subscribe([this](const bool& b) { CanSend.push_back(b); })) {}
    // Declared ahead of the subscriptions because members are initialised in declaration order:
    // the lists must exist before a callback can append to them.
    std::vector<EmotionViewEntity> Shown;
    std::vector<bool> CanSend;

private:
    Platform::Rx::Disposable _shown;
    Platform::Rx::Disposable _canSend;
};

// Four players of a matchmade match, whose chat document the server made with the match.
class EmotionChatTest : public ::testing::Test {
protected:
    // Joining needs the match id, so queueing comes first.
    void SetUp() override {
        _matchId = _players.QueueIntoRankMatch();
        _players.JoinAll(_matchId);
    }

    // A chat client of the player, once it has its first snapshot.
    std::unique_ptr<EmotionChatViewModel> Open(std::size_t player,
                                               std::size_t max = EmotionChatViewModel::MaxMessagesPerPlayer) {
        // The identity is switched before the view model is built and starts listening, so that
        // its requests go out as this player.
        _players.ActAs(_players[player]);
        auto vm = std::make_unique<EmotionChatViewModel>(_matchId, Id(player), Env().MainThread(), max);
        vm->StartListeningEmotionChat();
        // Stamps already stored when the first snapshot arrives are not shown. Without this wait,
        // a stamp sent right after opening could fall into that snapshot and never appear. A
        // timeout is recorded as a failure, but the client is still returned.
        EXPECT_TRUE(Env().WaitUntil([&] { return vm->HasBaseline(); })) << "no first snapshot";
        return vm;
    }

    // The player's stamp numbers as the server keeps them.
    std::vector<std::string> Stored(std::size_t player) {
        _players.ActAs(_players[player]);
        const auto chat = Await(
            FirebaseFirestoreClient::GetOne<EmotionChatEntity>(EmotionChatModel::CollectionName, _matchId));
        std::vector<std::string> ids;
        // A read that yields no document gives an empty list, the same as a player without stamps.
        // A document that lacks the player's entry makes at() throw instead.
        if (chat && *chat) {
            for (const auto& message : (*chat)->Messages.at(Id(player))) {
                ids.push_back(message.EmotionId);
            }
        }
        return ids;
    }

    const std::string& Id(std::size_t player) { return _players[player].Id(); }

    OnlinePlayers _players{4};
    std::string _matchId;
};

TEST_F(EmotionChatTest, OnlyStampsAfterTheFirstSnapshotShowAndTheOwnOneOnlyOnceStored) {
    {
        // A stamp from before the others opened the chat.
        auto early = Open(0);
        // Sending has to be switched on by a reset before each stamp, as each send switches it off
        // again.
        early->ResetCanSendEmotion();
        early->SendMessage(3);
        // Waits until the server holds the stamp, so that the clients opened below find it in
        // their first snapshot.
        ASSERT_TRUE(Env().WaitUntil([&] { return Stored(0) == std::vector<std::string>{"3"}; }));
    }
    auto mine = Open(0);
    auto theirs = Open(1);
    Heard mineHeard(*mine);
    Heard theirsHeard(*theirs);

    mine->ResetCanSendEmotion();
    // Opening the second client left player 1 acting, so player 0 has to be restored before this
    // send.
    _players.ActAs(_players[0]);
    mine->SendMessage(5);
    EXPECT_EQ(mineHeard.CanSend, (std::vector<bool>{true, false})) << "one stamp, then wait";
    EXPECT_TRUE(mineHeard.Shown.empty()) << "the own stamp waits for the server";
    // A stamp is sent as a number but stored and shown as text: 5 comes back as "5".
    const std::vector<EmotionViewEntity> fromMe{{Id(0), "5"}};
    ASSERT_TRUE(Env().WaitUntil([&] { return mineHeard.Shown == fromMe && theirsHeard.Shown == fromMe; }));
    EXPECT_EQ(Stored(0), (std::vector<std::string>{"3", "5"})) << "the earlier stamp stays first";

    theirs->ResetCanSendEmotion();
    _players.ActAs(_players[1]);
    theirs->SendMessage(13);
    const std::vector<EmotionViewEntity> both{{Id(0), "5"}, {Id(1), "13"}};
    ASSERT_TRUE(Env().WaitUntil([&] { return mineHeard.Shown == both && theirsHeard.Shown == both; }));

    // Each stamp shows once: later snapshots do not bring earlier ones back.
    mine->ResetCanSendEmotion();
    _players.ActAs(_players[0]);
    mine->SendMessage(0);
    // Each client should now hold three stamps: "5", "13" and "0". If a snapshot replayed earlier
    // ones, the lists would grow past three, and the exact comparisons below would differ.
    ASSERT_TRUE(
        Env().WaitUntil([&] { return theirsHeard.Shown.size() == 3 && mineHeard.Shown.size() == 3; }));
    EXPECT_EQ(theirsHeard.Shown.back(), (EmotionViewEntity{Id(0), "0"}));
    EXPECT_EQ(mineHeard.Shown, theirsHeard.Shown);
}

TEST_F(EmotionChatTest, ARefusedWriteIsDroppedAndSendingStaysOffUntilTheReset) {
    auto mine = Open(0);
    auto watcher = Open(2);
    Heard heard(*mine);
    Heard watched(*watcher);
    mine->ResetCanSendEmotion();
    // Another player's client writes this player's list: the server refuses it.
    _players.ActAs(_players[1]);
    // The view model still belongs to player 0 while player 1 is the one acting, and that mismatch
    // is what provokes the refusal.
    mine->SendMessage(7);
    ASSERT_TRUE(Env().WaitForLog("A player writes only their own stamps"));
    // The list ends in false: the refusal itself does not switch sending back on.
    EXPECT_EQ(heard.CanSend, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Stored(0).empty());

    // The next stamp goes through and is the only one anyone sees.
    mine->ResetCanSendEmotion();
    EXPECT_TRUE(mine->CanSend());
    _players.ActAs(_players[0]);
    mine->SendMessage(8);
    const std::vector<EmotionViewEntity> one{{Id(0), "8"}};
    // Both lists must equal the single stamp "8", so a refused 7 that had leaked out earlier, even
    // on the sender's own screen, would fail here.
    ASSERT_TRUE(Env().WaitUntil([&] { return heard.Shown == one && watched.Shown == one; }));
    EXPECT_EQ(Stored(0), std::vector<std::string>{"8"});
}

TEST_F(EmotionChatTest, AFullListSendsNoMoreAndKeepsSendingOff) {
    // A limit of one stamp fills the list with a single send.
    auto mine = Open(0, 1);
    Heard heard(*mine);
    mine->ResetCanSendEmotion();
    mine->SendMessage(1);
    ASSERT_TRUE(Env().WaitUntil([&] { return heard.Shown.size() == 1; }));
    mine->ResetCanSendEmotion();
    // A reset alone is not enough: the player's list must also have room. With one of one stamps
    // used, sending stays off and the next message changes nothing in the stored list.
    EXPECT_FALSE(mine->CanSend()) << "the server would refuse a longer list";
    mine->SendMessage(2);
    EXPECT_EQ(Stored(0), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace Whitmoor::Tests
