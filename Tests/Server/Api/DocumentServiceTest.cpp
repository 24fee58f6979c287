// Many players writing one document at once: each write is decided against the document as the
// writes before it left it, none is lost, each gets a version of its own, and a server timestamp
// is its own commit's time. Also the listen snapshot made from stored text.
#include <gtest/gtest.h>

#include <barrier>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "Server/Access/AccessPolicy.h"
#include "Server/Api/DocumentService.h"
#include "Server/Api/ListenSnapshot.h"
#include "Tests/Server/Api/ApiTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Server::Access::AccessDecision;
using Server::Core::ApiError;
using Server::Core::ErrorStatus;
using Server::Core::ResourcePath;
using Server::Store::StoredDocument;
using Server::Store::WriteOp;

// "tables"/{id}: a player updates only their own seat, and only while the table is open; the
// host closes it with a whole write.
class TablesRule : public Server::Access::ICollectionRule {
public:
    // Judges a write by request.Current, so its answer is right only if that is the document as
    // the previous write left it. The concurrent test below rests on this: a decision made on an
    // older copy would let a player sit down after the close.
    AccessDecision CanWrite(const Server::Access::WriteRequest& request) const override {
        if (request.Kind == WriteOp::Kind::Set) {
            return request.CallerId == "host" ? AccessDecision::Allow() : AccessDecision::Deny();
        }
        // Exists is tested before Data is read, since value() throws on JSON that is not an
        // object. A table without an "open" member counts as closed.
        if (request.Kind != WriteOp::Kind::Update || !request.Current.Exists ||
            !request.Current.Data.value("open", false)) {
            return AccessDecision::Deny("The table is closed");
        }
        for (const auto& [key, value] : request.Updates.items()) {
            // rfind with position 0 is a prefix test. The closing dot matters: without it p1 could
            // write to "seats.p12.n".
            if (key.rfind("seats." + request.CallerId + ".", 0) != 0) {
                return AccessDecision::Deny("Only your own seat");
            }
        }
        return AccessDecision::Allow();
    }
};

class DocumentServiceTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is then not run, so the pointers left
        // null here are never used.
        if (GetParam() == "postgresql" && !TestBackend::PostgresAvailable()) {
            GTEST_SKIP() << "WHITMOOR_TEST_POSTGRES is not set";
        }
        _backend = std::make_unique<TestBackend>(GetParam());
        _store = Server::Store::OpenDocumentStore(_backend->StoreUrl());
        _policy.AddRule("tables", std::make_shared<TablesRule>());
        _documents = std::make_unique<Server::Api::DocumentService>(*_store, _policy);
    }

    // Members are destroyed in reverse order: the service goes before the policy and the store it
    // was built from, and the backend last. Keep this order when adding one.
    std::unique_ptr<TestBackend> _backend;
    std::unique_ptr<Server::Store::IDocumentStore> _store;
    Server::Access::AccessPolicy _policy;
    std::unique_ptr<Server::Api::DocumentService> _documents;
};

TEST_P(DocumentServiceTest, WritesToOneDocumentAtOnceAreDecidedInTurnAndAllKept) {
    const auto path = ResourcePath::Document("tables/t");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<StoredDocument> feed;
    // Subscribed before the first write, so the feed includes version 1; the count of results plus
    // one below relies on that. The feed is shared with the callback, hence the mutex.
    auto subscription = _store->SubscribeChanges([&](const Server::Store::ChangeEvent& event) {
        std::lock_guard lock(mutex);
        feed.push_back(event);
        changed.notify_all();
    });
    // Goes straight to the store, past the policy, and takes version 1. The players need it, as
    // TablesRule refuses to update a table that does not exist.
    _store->Write(WriteOp{WriteOp::Kind::Set, path.Text(), Json{{"open", true}, {"seats", Json::object()}},
                          std::nullopt});

    // Twenty-four players take their seats, half with a server timestamp, while the host closes
    // the table somewhere in the middle.
    constexpr int Players = 24;
    // There are 25 threads, the host being the one where i equals Players. The barrier holds them
    // until all have arrived, so that their writes overlap.
    std::barrier start(Players + 1);
    std::map<std::string, std::optional<Server::Store::WriteResult>> results;
    std::map<std::string, ErrorStatus> refusals;
    std::vector<std::thread> threads;
    for (int i = 0; i <= Players; ++i) {
        threads.emplace_back([&, i] {
            const std::string caller = i == Players ? "host" : "p" + std::to_string(i);
            // The number in the name is also the value written: p7 sets seats.p7.n to 7, which
            // lets the check at the end work out what to expect from the name alone.
            Json updates{{"seats." + caller + ".n", i}};
            if (i % 2 == 0) {
                updates["seats." + caller + ".at"] = {{"$serverTimestamp", true}};
            }
            start.arrive_and_wait();
            try {
                // The write runs without the mutex, which is taken only to record the outcome.
                // Held across the call, it would make the threads take turns and leave nothing to
                // race.
                auto result = caller == "host"
                                  ? _documents->Set(caller, path, Json{{"open", false}, {"closedBy", caller}})
                                  : _documents->Update(caller, path, updates);
                std::lock_guard lock(mutex);
                results[caller] = result;
            } catch (const ApiError& error) {
                std::lock_guard lock(mutex);
                refusals[caller] = error.Status;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    ASSERT_TRUE(results.count("host")) << "the host's write must go through";
    const auto closedAt = results["host"]->Version;
    EXPECT_EQ(results.size() + refusals.size(), static_cast<std::size_t>(Players + 1));
    std::set<std::int64_t> versions;
    for (const auto& [caller, result] : results) {
        EXPECT_TRUE(versions.insert(result->Version).second) << caller << " got a version already taken";
        if (caller != "host") {
            // The host's write sets open to false, so a player's update accepted with a higher
            // version was decided against an outdated table.
            EXPECT_LT(result->Version, closedAt) << caller << " sat down at a closed table";
        }
    }
    for (const auto& [caller, status] : refusals) {
        EXPECT_EQ(status, ErrorStatus::PermissionDenied) << caller << " failed for another reason";
    }
    // If the host and ten players got through, results holds 11 and the first write took version
    // 1, so the highest has to be 12. As the versions are distinct, that maximum leaves no room
    // for a gap.
    EXPECT_EQ(*versions.rbegin(), static_cast<std::int64_t>(1 + results.size()))
        << "versions run without gaps from the first write";

    // Every seat taken before the close is still there, with its own commit's time.
    std::vector<StoredDocument> events;
    {
        std::unique_lock lock(mutex);
        // Events may arrive after the writes have returned. Running out of time is not reported
        // here but shows up as a wrong count in the ASSERT below; the checks then work on a copy
        // taken under the lock.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return feed.size() >= results.size() + 1; });
        events = feed;
    }
    subscription.reset();
    ASSERT_EQ(events.size(), results.size() + 1);
    StoredDocument beforeClose;
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].Version, static_cast<std::int64_t>(i + 1)) << "the feed goes in version order";
        // The host's write replaces the whole table and drops the seats, so they have to be read
        // from the version just before it.
        if (events[i].Version == closedAt - 1) {
            beforeClose = events[i];
        }
    }
    for (const auto& [caller, result] : results) {
        if (caller == "host") {
            continue;
        }
        const auto& seats = beforeClose.Data["seats"];
        // A missing seat becomes an empty object, so n reads as -1, a number no player writes, and
        // the check fails with the player's name instead of throwing.
        const Json seat = seats.is_object() && seats.contains(caller) ? seats[caller] : Json::object();
        EXPECT_EQ(seat.value("n", -1), std::stoi(caller.substr(1))) << caller << "'s write was lost";
        if (seat.contains("at")) {
            EXPECT_EQ(seat["at"], result->UpdateTime) << caller << "'s timestamp is not its commit's";
        }
    }
    EXPECT_EQ(_store->Get(path.Text()).Data["closedBy"], "host");
}

INSTANTIATE_TEST_SUITE_P(Stores, DocumentServiceTest, ::testing::ValuesIn(StoreKinds()), StoreKindName);

TEST(ListenSnapshot, TheStoredTextGivesTheSnapshotTheDataGives) {
    StoredDocument document;
    document.Path = "matches/m";
    document.Version = 7;
    document.Exists = true;
    document.Data = Json::parse(R"({"b":[1,2.5,"\u00e9\"\n"],"a":{"z":null,"y":true}})");
    document.UpdateTime = "2026-01-02T03:04:05.000006Z";
    // Taken before Text is set, and compared with a snapshot made once it is. The data holds
    // unsorted keys, a null, a fraction and escaped characters, where the two ways could come to
    // differ.
    const auto fromData = Server::Api::ListenSnapshot::From(document);
    document.Text = std::make_shared<const std::string>(document.Data.dump());
    const auto fromText = Server::Api::ListenSnapshot::From(document);
    EXPECT_EQ(fromText->Text(3, false), fromData->Text(3, false));
    EXPECT_EQ(fromText->Text(3, true), fromData->Text(3, true));
}

// Queued texts are counted by size against the listen budgets: one holding twice its size would
// let the budgets bound only half the memory they cost.
TEST(ListenSnapshot, TheTextOfALargeDocumentHoldsNoMoreThanItsSize) {
    StoredDocument document;
    document.Path = "devices/d";
    document.Version = 2;
    document.Exists = true;
    document.Data = Json{{"locale", std::string(14000, 'x')}};
    document.UpdateTime = "2026-01-02T03:04:05.000006Z";
    document.Text = std::make_shared<const std::string>(document.Data.dump());
    for (bool reset : {false, true}) {
        const auto text = Server::Api::ListenSnapshot::From(document)->Text(12, reset);
        // A string grown by appending often ends up with far more capacity than it uses, up to
        // about 28,000 for these 14,000 characters. The 16 leaves room for an allocation being
        // rounded up slightly.
        EXPECT_LE(text.capacity(), text.size() + 16) << "reset " << reset;
    }
}

}  // namespace
}  // namespace Whitmoor::Tests
