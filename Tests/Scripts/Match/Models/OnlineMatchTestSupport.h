#pragma once
// Players of the online match tests, on the game test server and under its real access rules:
// each is a client of its own, signed in as its own anonymous user. The wrappers serve one client
// per process, so acting as a player points them at that player's client; listeners keep the
// client they were started on. Matches are made the real way: every player asks v1CreateTicket for
// a ticket and one pass of the matchmaker, past the four-player wait, groups them.
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Platform/Rx/Observable.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseCloudFunctionsClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/FirebaseWrappers/MatchDocumentConverter.h"
#include "Scripts/Match/Models/OnlineMatchModel.h"
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"
#include "Tests/Scripts/Match/Models/GameTestServer.h"

namespace Whitmoor::Tests {

// The first value of a sequence, waited for on the test thread; nothing on an error or time-out.
template <class T>
std::optional<T> Await(const Platform::Rx::Observable<T>& sequence) {
    auto& env = WrapperTestEnvironment::Get();
    // Function replies come on a worker thread, document results on the main thread.
    struct Outcome {
        std::mutex Mutex;
        std::optional<T> Value;
        bool Done = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto subscription = sequence.Subscribe(
        [outcome, &env](const T& value) {
            {
                std::lock_guard lock(outcome->Mutex);
                if (!outcome->Done) {
                    outcome->Value = value;
                    outcome->Done = true;
                }
            }
            env.Waiter().Notify();
        },
        [outcome, &env](std::exception_ptr) {
            {
                std::lock_guard lock(outcome->Mutex);
                outcome->Done = true;
            }
            env.Waiter().Notify();
        });
    env.WaitUntil([&] {
        std::lock_guard lock(outcome->Mutex);
        return outcome->Done;
    });
    std::lock_guard lock(outcome->Mutex);
    return outcome->Value;
}

class OnlinePlayer {
public:
    OnlinePlayer()
        : _client(std::make_shared<Platform::Backend::BackendClient>(
              WrapperTestEnvironment::Get().ServerSettings(),
              std::make_shared<Platform::Backend::MemoryCredentialStore>())) {
        std::promise<void> signedIn;
        _client->SignInAnonymously([&](Platform::Backend::BackendResult<Platform::Backend::BackendUserPtr>) {
            signedIn.set_value();
        });
        signedIn.get_future().wait();
        const auto user = _client->Auth().CurrentUser();
        if (!user) {
            throw std::runtime_error("a test player could not sign in");
        }
        _id = user->UserId;
    }

    const std::string& Id() const { return _id; }
    const std::shared_ptr<Platform::Backend::BackendClient>& Client() const { return _client; }

private:
    std::shared_ptr<Platform::Backend::BackendClient> _client;
    std::string _id;
};

// The players of one test; gives the wrappers back to the program's default client when done.
class OnlinePlayers {
public:
    static constexpr const char* AppVersion = "1.0.3";

    explicit OnlinePlayers(int count) {
        for (int i = 0; i < count; ++i) {
            _players.push_back(std::make_unique<OnlinePlayer>());
        }
    }
    ~OnlinePlayers() {
        auto& env = WrapperTestEnvironment::Get();
        env.UseClient(env.Client());
    }
    OnlinePlayers(const OnlinePlayers&) = delete;
    OnlinePlayers& operator=(const OnlinePlayers&) = delete;

    std::size_t Size() const { return _players.size(); }
    OnlinePlayer& operator[](std::size_t index) { return *_players.at(index); }
    OnlinePlayer& ById(const std::string& id) {
        for (auto& player : _players) {
            if (player->Id() == id) {
                return *player;
            }
        }
        throw std::out_of_range("no test player " + id);
    }

    void ActAs(const OnlinePlayer& player) {
        if (!WrapperTestEnvironment::Get().UseClient(player.Client())) {
            throw std::runtime_error("could not act as player " + player.Id());
        }
    }

    // The id of the match every player's ticket holds after the matchmaker's pass.
    std::string QueueIntoRankMatch() {
        using Scripts::Common::FirebaseWrappers::FirebaseCloudFunctionsClient;
        using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;
        std::vector<std::string> pools;
        for (auto& player : _players) {
            ActAs(*player);
            const auto reply = Await(FirebaseCloudFunctionsClient::Request<TicketReply>(
                "v1CreateTicket",
                {{"type", "Rank"}, {"version", AppVersion}, {"season", 0}, {"isUsedJackTicket", false}}));
            if (!reply || reply->MatchTicketPoolId.empty()) {
                throw std::runtime_error("v1CreateTicket gave no pool");
            }
            pools.push_back(reply->MatchTicketPoolId);
        }
        auto& server = GameTestServer::Get();
        server.Advance(std::chrono::seconds(40));
        server.Tick();
        std::string matchId;
        for (std::size_t i = 0; i < _players.size(); ++i) {
            ActAs(*_players[i]);
            const auto ticket = Await(FirebaseFirestoreClient::GetOne<TicketRecord>(
                "matchTicketPools/" + pools[i] + "/matchTickets", _players[i]->Id()));
            if (!ticket || !*ticket || (*ticket)->MatchId.empty()) {
                throw std::runtime_error("the matchmaker put no match into the ticket of player " +
                                         std::to_string(i));
            }
            if (!matchId.empty() && (*ticket)->MatchId != matchId) {
                throw std::runtime_error("the players were put into different matches");
            }
            matchId = (*ticket)->MatchId;
        }
        return matchId;
    }

    // Every player marks its own seat joined, as matchmaking does before the match scene opens.
    void JoinAll(const std::string& matchId) {
        for (auto& player : _players) {
            ActAs(*player);
            Scripts::Match::Models::OnlineMatchModel joining(&WrapperTestEnvironment::Get().MainThread());
            const auto joined = Await(joining.JoinMatch(matchId, player->Id()));
            if (!joined || !*joined) {
                throw std::runtime_error("player " + player->Id() + " could not join");
            }
        }
    }

    // The match as the given player reads it.
    Scripts::Match::Entities::MatchEntity ReadMatch(const OnlinePlayer& player, const std::string& matchId) {
        ActAs(player);
        const auto match = Await(Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient::GetOne<
                                 Scripts::Match::Entities::MatchEntity>(
            Scripts::Match::Models::OnlineMatchModel::MatchesCollectionName, matchId));
        if (!match || !*match) {
            throw std::runtime_error("player " + player.Id() + " cannot read match " + matchId);
        }
        return **match;
    }

private:
    struct TicketReply {
        std::string MatchTicketPoolId;
        static constexpr auto DocumentKeys() {
            return std::tuple{
                Scripts::Common::FirebaseWrappers::Key("matchTicketPoolId", &TicketReply::MatchTicketPoolId)};
        }
    };
    struct TicketRecord {
        std::string MatchId;
        static constexpr auto DocumentKeys() {
            return std::tuple{Scripts::Common::FirebaseWrappers::Key("matchId", &TicketRecord::MatchId)};
        }
    };

    std::vector<std::unique_ptr<OnlinePlayer>> _players;
};

}  // namespace Whitmoor::Tests
