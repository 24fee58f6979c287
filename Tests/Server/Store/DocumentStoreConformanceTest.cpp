// The behaviour every store must share, run against each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Server/Store/DocumentStoreBase.h"
#include "Server/Store/Timestamp.h"
#include "Tests/Server/Store/StoreTestSupport.h"

namespace Whitmoor::Server::Store::Testing {
namespace {

// parse throws on malformed text, so a slip in a test's literal fails that test instead of turning
// into null data.
Json Parse(const char* text) {
    return Json::parse(text);
}

// The exact form a store replaces with the commit time: a map whose one key is "$serverTimestamp"
// with the value true. With false, or with a second key beside it, the map is ordinary data.
Json Marker() {
    return Parse(R"({"$serverTimestamp": true})");
}

// The fixture behind each test here, built once per environment type. GoogleTest makes a new
// fixture object for each test, so each test opens its store through an environment object of its
// own and reaches further stores on the same data through Env().
template <typename Environment>
class DocumentStoreConformance : public testing::Test {
protected:
    void SetUp() override {
        // An environment that cannot run here gives a reason, and the skip returns before Open.
        // _store is then still null, which is harmless because GoogleTest does not run the body of
        // a test skipped in SetUp.
        if (const auto reason = _environment.SkipReason(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        _store = _environment.Open();
    }

    IDocumentStore& Store() { return *_store; }
    Environment& Env() { return _environment; }

    // Runs the action and returns the code of the StoreError it throws. An exception of another
    // type is not caught and fails the test by itself. When nothing is thrown the failure is
    // recorded here, and Internal is returned only because some value must be.
    StoreErrorCode ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const StoreError& error) {
            return error.Code;
        }
        ADD_FAILURE() << "expected a StoreError";
        return StoreErrorCode::Internal;
    }

    // Members are destroyed in reverse order, so the store goes before the environment it was
    // opened from. Swapping the two declarations would turn that round.
    Environment _environment;
    std::unique_ptr<IDocumentStore> _store;
};

// GoogleTest asks this for the suffix of each suite, so a failure names the environment instead of
// its index in the type list.
struct EnvironmentNames {
    template <typename T>
    static std::string GetName(int) {
        return T::Name;
    }
};

using Environments =
    testing::Types<SqliteGroupCommitEnvironment, SqliteNormalPerWriteEnvironment, PostgresEnvironment>;
// Each test below runs once for each of these environments, so an expectation belongs here only if
// all of them can meet it.
TYPED_TEST_SUITE(DocumentStoreConformance, Environments, EnvironmentNames);

TYPED_TEST(DocumentStoreConformance, ReadsBackWhatWasWrittenInItsKeyOrder) {
    auto& store = this->Store();
    // Reading a document that was never written is not an error: it answers version 0, null data
    // and an empty time.
    const auto missing = store.Get("matches/m1");
    EXPECT_FALSE(missing.Exists);
    EXPECT_EQ(missing.Version, 0);
    EXPECT_TRUE(missing.Data.is_null());
    EXPECT_EQ(missing.UpdateTime, "");

    // The keys are out of alphabetical order at two levels, and null, a list and non-ASCII text
    // are mixed in, so a store that sorts keys or drops nulls is caught.
    const auto data = Parse(R"({"zeta":1,"alpha":{"y":[3,{"b":1,"a":2}],"b":"x"},"mid":null,"Émile":"é"})");
    const auto first = store.Write(SetOp("matches/m1", data));
    EXPECT_EQ(first.Version, 1);
    EXPECT_TRUE(ParseTimestamp(first.UpdateTime).has_value()) << first.UpdateTime;

    const auto read = store.Get("matches/m1");
    EXPECT_TRUE(read.Exists);
    EXPECT_EQ(read.Path, "matches/m1");
    EXPECT_EQ(read.Version, 1);
    // The serialized texts are compared, so the same members in another order would fail.
    EXPECT_EQ(read.Data.dump(), data.dump()) << "key order must survive the store";
    EXPECT_EQ(read.UpdateTime, first.UpdateTime);

    // A set replaces the whole document: nothing of the old one is merged in.
    const auto second = store.Write(SetOp("matches/m1", Parse(R"({"only":true})")));
    EXPECT_EQ(second.Version, 2);
    // Times must grow strictly from one version to the next, even for two writes that follow each
    // other at once.
    EXPECT_GT(*ParseTimestamp(second.UpdateTime), *ParseTimestamp(first.UpdateTime));
    EXPECT_EQ(store.Get("matches/m1").Data.dump(), R"({"only":true})");
}

// One row of the table below: the state to build first, the write under test and what must hold
// after it. An empty Error means that the write must succeed.
struct WriteRuleCase {
    const char* Name;
    std::vector<WriteOp> Before;  // applied one by one, each must succeed
    WriteOp Op;
    std::optional<StoreErrorCode> Error;
    std::int64_t VersionAfter;  // reported by the write, or kept by the document when it fails
    bool ExistsAfter;
};

TYPED_TEST(DocumentStoreConformance, FollowsTheRulesOfEachWriteKind) {
    const Json doc = Parse(R"({"n":1})");
    const std::string p = "rules/d";
    // Versions count changes and survive a deletion: set, delete, create ends at 3. Deleting what
    // is missing or already deleted changes nothing, so set, delete, delete ends at 2. An expected
    // version is compared with this running count, so after set and delete a write may expect 2,
    // and a document never written meets an expected 0.
    const std::vector<WriteRuleCase> cases = {
        {"create a missing document", {}, CreateOp(p, doc), std::nullopt, 1, true},
        {"create an existing document",
         {SetOp(p, doc)},
         CreateOp(p, doc),
         StoreErrorCode::AlreadyExists,
         1,
         true},
        {"create a deleted document", {SetOp(p, doc), DeleteOp(p)}, CreateOp(p, doc), std::nullopt, 3, true},
        {"update a missing document",
         {},
         UpdateOp(p, Parse(R"({"n":2})")),
         StoreErrorCode::NotFound,
         0,
         false},
        {"update a deleted document",
         {SetOp(p, doc), DeleteOp(p)},
         UpdateOp(p, Parse(R"({"n":2})")),
         StoreErrorCode::NotFound,
         2,
         false},
        {"delete a missing document", {}, DeleteOp(p), std::nullopt, 0, false},
        {"delete an existing document", {SetOp(p, doc)}, DeleteOp(p), std::nullopt, 2, false},
        {"delete a deleted document", {SetOp(p, doc), DeleteOp(p)}, DeleteOp(p), std::nullopt, 2, false},
        {"set after a delete goes on counting",
         {SetOp(p, doc), DeleteOp(p)},
         SetOp(p, doc),
         std::nullopt,
         3,
         true},
        {"expect 0 of a missing document", {}, SetOp(p, doc, 0), std::nullopt, 1, true},
        {"expect 0 of an existing document",
         {SetOp(p, doc)},
         SetOp(p, doc, 0),
         StoreErrorCode::FailedPrecondition,
         1,
         true},
        {"expect the current version",
         {SetOp(p, doc), SetOp(p, doc)},
         UpdateOp(p, doc, 2),
         std::nullopt,
         3,
         true},
        {"expect a stale version",
         {SetOp(p, doc), SetOp(p, doc)},
         UpdateOp(p, doc, 1),
         StoreErrorCode::FailedPrecondition,
         2,
         true},
        {"expect the version of a deletion",
         {SetOp(p, doc), DeleteOp(p)},
         SetOp(p, doc, 2),
         std::nullopt,
         3,
         true},
        {"expect a version of a missing document",
         {},
         DeleteOp(p, 4),
         StoreErrorCode::FailedPrecondition,
         0,
         false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.Name);
        // Each row gets a collection of its own, such as "rules3/d" for the row at index 3,
        // because a version left by an earlier row would shift the numbers. The path p in the
        // table is only a placeholder that is replaced here.
        const std::string path = "rules" + std::to_string(i) + "/d";
        for (auto op : c.Before) {
            op.Path = path;
            this->Store().Write(op);
        }
        auto op = c.Op;
        op.Path = path;
        if (c.Error) {
            EXPECT_EQ(this->ErrorOf([&] { this->Store().Write(op); }), *c.Error);
        } else {
            EXPECT_EQ(this->Store().Write(op).Version, c.VersionAfter);
        }
        // The read runs after refused writes too, to show that a refusal neither raises the
        // version nor creates or removes the document.
        const auto after = this->Store().Get(path);
        EXPECT_EQ(after.Version, c.VersionAfter);
        EXPECT_EQ(after.Exists, c.ExistsAfter);
    }
}

TYPED_TEST(DocumentStoreConformance, UpdatesFieldPathsInPlaceAndMakesMissingMaps) {
    auto& store = this->Store();
    store.Write(
        SetOp("matches/m", Parse(R"({"phase":"Midday","players":{"p1":{"name":"ann","isJoined":false}}})")));
    // Dots in a key lead into nested maps. "players.p1.isJoined" changes one field and leaves its
    // sibling name alone, while "players.p2.name" and "finalVotes.p1" first need a new map.
    const auto result = store.Write(UpdateOp(
        "matches/m",
        Parse(
            R"({"players.p1.isJoined":true,"players.p2.name":"bob","finalVotes.p1":"p2","phase":"Night"})")));
    EXPECT_EQ(result.Version, 2);
    // Keys that existed keep their place and new ones go to the end: phase is still first although
    // the update names it last, and finalVotes comes after players.
    EXPECT_EQ(store.Get("matches/m").Data.dump(),
              R"({"phase":"Night","players":{"p1":{"name":"ann","isJoined":true},"p2":{"name":"bob"}},)"
              R"("finalVotes":{"p1":"p2"}})");
}

TYPED_TEST(DocumentStoreConformance, RefusesBadFieldPathsAndLeavesTheDocument) {
    auto& store = this->Store();
    // The document holds a number, a null, a list and a map, so that the cases can try to step
    // through each kind of value. Only a map may be stepped into; a null does not count as a
    // missing map.
    store.Write(SetOp("matches/m", Parse(R"({"n":1,"nothing":null,"list":[1],"map":{"a":1}})")));
    const std::vector<std::pair<const char*, Json>> cases = {
        {"empty path", Parse(R"({"":1})")},
        {"empty segment", Parse(R"({"map..a":1})")},
        {"leading dot", Parse(R"({".map":1})")},
        {"trailing dot", Parse(R"({"map.":1})")},
        {"space in a name", Parse(R"({"a b":1})")},
        {"marker-like name", Parse(R"({"map.$x":1})")},
        {"through a number", Parse(R"({"n.x":1})")},
        {"through null", Parse(R"({"nothing.x":1})")},
        {"through a list", Parse(R"({"list.0":1})")},
        {"a good path before a bad one", Parse(R"({"map.b":2,"n.x":1})")},
        {"updates that are not a map", Parse(R"([["map.a",1]])")},
    };
    // All cases run against the same document, one after another. If one of them left a trace, the
    // version and text checked after the loop would show it.
    for (const auto& [name, updates] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(this->ErrorOf([&] { store.Write(UpdateOp("matches/m", updates)); }),
                  StoreErrorCode::InvalidArgument);
    }
    // The case with "map.b" ahead of "n.x" matters most here: its first path is valid, yet the map
    // must still hold only "a", so an update applies wholly or not at all.
    const auto after = store.Get("matches/m");
    EXPECT_EQ(after.Version, 1);
    EXPECT_EQ(after.Data.dump(), R"({"n":1,"nothing":null,"list":[1],"map":{"a":1}})");
    // Queries keep to the same field path rules, both for a filter's field, here "a..b", and for
    // an order's field, here the empty one.
    EXPECT_EQ(this->ErrorOf([&] {
        store.RunQuery({"matches", {{"a..b", 1}}, {}, std::nullopt});
    }),
              StoreErrorCode::InvalidArgument);
    EXPECT_EQ(this->ErrorOf([&] {
        store.RunQuery({"matches", {}, {{"", false}}, std::nullopt});
    }),
              StoreErrorCode::InvalidArgument);
}

TYPED_TEST(DocumentStoreConformance, RefusesBadPaths) {
    auto& store = this->Store();
    // A document path alternates collection and id, so it needs an even number of segments:
    // "matches" and "matches/a/b" are refused. An id of 129 characters is one over the longest
    // that passes below. The last entry gives its length, 11, because a plain literal would end at
    // the NUL and become the valid "matches/a".
    const std::vector<std::string> badDocumentPaths = {
        "",
        "matches",
        "matches/",
        "/matches/a",
        "matches//a",
        "matches/a/",
        "matches/a/b",
        "a b/c",
        "matches/a.b",
        "../etc/passwd",
        "matches/" + std::string(129, 'x'),
        "matches/caf\xc3\xa9",
        std::string("matches/a\0b", 11),
    };
    // Get, Write and History must each refuse the path by themselves; a read of a bad path may not
    // pass for a missing document.
    for (const auto& path : badDocumentPaths) {
        SCOPED_TRACE("document path \"" + path + "\"");
        EXPECT_EQ(this->ErrorOf([&] { store.Get(path); }), StoreErrorCode::InvalidArgument);
        EXPECT_EQ(this->ErrorOf([&] { store.Write(SetOp(path, Json::object())); }),
                  StoreErrorCode::InvalidArgument);
        EXPECT_EQ(this->ErrorOf([&] { store.History(path, 0); }), StoreErrorCode::InvalidArgument);
    }
    // Collection paths need an odd number of segments, so "matches/a" and "a/b/c/d", which are
    // valid document paths, are refused for Add and RunQuery.
    for (const std::string path : {"", "matches/a", "a/b/c/d", "/matches", "matches/"}) {
        SCOPED_TRACE("collection path \"" + path + "\"");
        EXPECT_EQ(this->ErrorOf([&] { store.Add(path, Json::object()); }), StoreErrorCode::InvalidArgument);
        EXPECT_EQ(this->ErrorOf([&] {
            store.RunQuery({path, {}, {}, std::nullopt});
        }),
                  StoreErrorCode::InvalidArgument);
    }
    // The longest id and every allowed character pass.
    const std::string longest = "matchTicketPools/Rank-1_a/matchTickets/" + std::string(128, 'Z');
    EXPECT_EQ(store.Write(SetOp(longest, Json::object())).Version, 1);
    EXPECT_TRUE(store.Get(longest).Exists);
}

TYPED_TEST(DocumentStoreConformance, ReplacesServerTimestampMarkersWithTheCommitTime) {
    auto& store = this->Store();
    Json data = Json::object();
    // Markers stand at the top, inside a map and inside a list, because the store has to look for
    // them at every depth.
    data["createdAt"] = Marker();
    data["nested"] = {{"at", Marker()}};
    data["list"] = Json::array({Marker(), 1});
    // Two look-alikes that must come back unchanged: one has the value false, the other a second
    // key.
    data["notMarkers"] = Json::array(
        {Parse(R"({"$serverTimestamp":false})"), Parse(R"({"$serverTimestamp":true,"other":1})")});
    const auto first = store.Write(SetOp("news/n", data));
    const auto read = store.Get("news/n").Data;
    // Each marker becomes the very text that the write reports as its UpdateTime, so a caller
    // knows the stored value without reading it back.
    EXPECT_EQ(read["createdAt"], first.UpdateTime);
    EXPECT_EQ(read["nested"]["at"], first.UpdateTime);
    EXPECT_EQ(read["list"][0], first.UpdateTime);
    EXPECT_EQ(read["notMarkers"].dump(), data["notMarkers"].dump());

    // A marker is resolved once, when it is written. This update stamps only nested.updatedAt;
    // createdAt already holds the first write's time as plain text and must keep it.
    const auto second = store.Write(UpdateOp("news/n", Json{{"nested.updatedAt", Marker()}}));
    const auto updated = store.Get("news/n").Data;
    EXPECT_EQ(updated["nested"]["updatedAt"], second.UpdateTime);
    EXPECT_EQ(updated["createdAt"], first.UpdateTime);
    EXPECT_EQ(store.Get("news/n").UpdateTime, second.UpdateTime);
}

// The stored text travels beside the data for the listen path, which sends it as it is: wherever
// a store hands it out it must be exactly the data's own serialization.
TYPED_TEST(DocumentStoreConformance, HandsOutStoredTextThatIsTheDataItself) {
    auto& store = this->Store();
    // The collector has to subscribe before the first write, since the test counts on seeing all
    // five events.
    ChangeCollector collector(store);
    // The text holds a non-ASCII letter, a quote and a newline, so that a difference in escaping
    // between the stored text and dump() would show.
    store.Write(SetOp("matches/t", Json{{"b", 1}, {"a", {{"at", Marker()}}}, {"s", "\u00e9\"\n"}}));
    store.Commit({UpdateOp("matches/t", Json{{"a.n", 2.5}, {"c", Marker()}}),
                  SetOp("matches/u", Json::object()),
                  UpdateOp("matches/u", Json{{"x.y", Json::array({1, "2"})}})});
    store.Write(DeleteOp("matches/u"));
    const auto expectText = [](const StoredDocument& document) {
        SCOPED_TRACE(document.Path + " version " + std::to_string(document.Version));
        // A store may leave the text of an existing document out, so it is compared only when
        // present. A deleted document must not carry any.
        if (document.Exists && document.Text) {
            EXPECT_EQ(*document.Text, document.Data.dump());
        }
        if (!document.Exists) {
            EXPECT_FALSE(document.Text);
        }
    };
    // Five events: one from the first write, three from the batch and one from the delete. They
    // bring matches/t to version 2 and matches/u to version 3.
    for (const auto& event : collector.WaitForCount(5)) {
        expectText(event);
    }
    expectText(store.Get("matches/t"));
    const auto history = store.History("matches/t", 0);
    ASSERT_TRUE(history.has_value());
    for (const auto& version : *history) {
        expectText(version);
    }
}

// A document the size of a match (several kilobytes, much repetition), through each way a write
// reaches the store: a whole write, an update applied ahead of the commit, an update with a commit
// time, an update of a path written earlier in the same batch, and back through reads, queries,
// history and another store's feed.
Json LargeDocument(const std::string& owner) {
    // Ids start with the owner, as in "a-player-3", so two owners give documents of the same shape
    // but different content. Calling it again with the same owner gives an equal document, which
    // the test uses to rebuild what it expects.
    Json players = Json::object();
    for (int seat = 0; seat < 6; ++seat) {
        const std::string id = owner + "-player-" + std::to_string(seat);
        players[id] = {{"playerId", id},
                       {"order", seat},
                       {"isJoined", false},
                       {"identity", "Detective"},
                       {"previousRankPoint", 120 + seat},
                       {"updatedRankId", ""},
                       {"votes", Json::array()}};
    }
    Json tiles = Json::array();
    for (int tile = 0; tile < 100; ++tile) {
        tiles.push_back({{"tileId", tile}, {"isCrimed", tile % 7 == 0}, {"pieces", Json::array({tile % 6})}});
    }
    return {{"owner", owner}, {"phase", "Midday"}, {"players", players}, {"tiles", tiles}};
}

TYPED_TEST(DocumentStoreConformance, KeepsLargeDocumentsWholeThroughEveryPath) {
    auto& store = this->Store();
    // Opened and subscribed before anything is written, so the other store's feed has to carry
    // matches/big from version 1 on.
    auto other = this->Env().Open();
    ChangeCollector seenByOther(*other);
    std::vector<Json> expected;  // by version - 1

    auto data = LargeDocument("a");
    // Guards the test itself: if the sample shrank below this size, the cases would no longer
    // exercise large documents.
    ASSERT_GT(data.dump().size(), 4096u);
    store.Commit({SetOp("matches/big", data), SetOp("matches/peer", LargeDocument("b"))});
    expected.push_back(data);

    // From here on each write is repeated by hand on a local copy, so expected[v - 1] is the whole
    // document at version v.
    store.Write(UpdateOp("matches/big", Json{{"players.a-player-3.isJoined", true}}));
    data["players"]["a-player-3"]["isJoined"] = true;
    expected.push_back(data);

    const auto stamped = store.Write(UpdateOp("matches/big", Json{{"phase", "Night"}, {"at", Marker()}}));
    data["phase"] = "Night";
    // The commit time is known only once the write has returned, so the copy takes it from the
    // result.
    data["at"] = stamped.UpdateTime;
    expected.push_back(data);

    auto replaced = LargeDocument("a");
    // One batch makes versions 4 and 5: the set writes the whole document, then the update empties
    // the tiles of what the set has just written, not of version 3.
    store.Commit({SetOp("matches/big", replaced), UpdateOp("matches/big", Json{{"tiles", Json::array()}})});
    replaced["tiles"] = Json::array();
    expected.push_back(replaced);
    expected.push_back(replaced);
    // The two lines above stored the final state for both versions. Index 3 is version 4, the
    // document as the set alone left it, with its tiles still there.
    expected[3] = LargeDocument("a");

    const auto read = store.Get("matches/big");
    EXPECT_EQ(read.Version, 5);
    EXPECT_EQ(read.Data.dump(), expected.back().dump());
    // Unlike in the test of stored texts above, the text is required here, not just checked when
    // present.
    ASSERT_TRUE(read.Text);
    EXPECT_EQ(*read.Text, read.Data.dump());

    const auto found = store.RunQuery({"matches", {{"owner", "b"}}, {}, std::nullopt});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Path, "matches/peer");
    EXPECT_EQ(found[0].Data.dump(), LargeDocument("b").dump());

    const auto history = store.History("matches/big", 0);
    ASSERT_TRUE(history.has_value());
    ASSERT_EQ(history->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("version " + std::to_string(i + 1));
        EXPECT_EQ((*history)[i].Data.dump(), expected[i].dump());
    }

    // Commits of another store may arrive later, so the test waits for version 5, the last one,
    // before it looks at the events.
    const auto events = seenByOther.WaitFor([](const std::vector<ChangeEvent>& events) {
        return std::any_of(events.begin(), events.end(),
                           [](const auto& e) { return e.Path == "matches/big" && e.Version == 5; });
    });
    std::size_t checked = 0;
    for (const auto& event : events) {
        if (event.Path == "matches/big") {
            SCOPED_TRACE("fed version " + std::to_string(event.Version));
            EXPECT_EQ(event.Data.dump(), expected[static_cast<std::size_t>(event.Version - 1)].dump());
            ++checked;
        }
    }
    // Without this count the loop would also pass if the feed had left versions out.
    EXPECT_EQ(checked, expected.size());
}

TYPED_TEST(DocumentStoreConformance, CommitsABatchWhollyOrNotAtAll) {
    auto& store = this->Store();
    // The third write fails because a/3 does not exist. The two valid sets before it must vanish
    // with it, down to the version, which stays 0 as if nothing had been tried.
    EXPECT_EQ(this->ErrorOf([&] {
        store.Commit({SetOp("a/1", Parse(R"({"v":1})")), SetOp("a/2", Parse(R"({"v":2})")),
                      UpdateOp("a/3", Parse(R"({"v":3})"))});
    }),
              StoreErrorCode::NotFound);
    EXPECT_FALSE(store.Get("a/1").Exists);
    EXPECT_FALSE(store.Get("a/2").Exists);
    EXPECT_EQ(store.Get("a/1").Version, 0);

    // Writes in a batch see the ones before them: a/1 is set as version 1 and then updated to
    // version 2. a/2 does not exist, so its delete reports 0 and changes nothing, and the create
    // after it makes version 1.
    const auto results =
        store.Commit({SetOp("a/1", Parse(R"({"v":1})")), UpdateOp("a/1", Parse(R"({"w":2})")),
                      DeleteOp("a/2"), CreateOp("a/2", Parse(R"({"v":2})"))});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].Version, 1);
    EXPECT_EQ(results[1].Version, 2);
    EXPECT_EQ(results[2].Version, 0);
    EXPECT_EQ(results[3].Version, 1);
    EXPECT_EQ(results[0].UpdateTime, results[3].UpdateTime) << "one batch, one commit time";
    EXPECT_EQ(store.Get("a/1").Data.dump(), R"({"v":1,"w":2})");
    // An empty batch is allowed and gives no results.
    EXPECT_TRUE(store.Commit({}).empty());
}

TYPED_TEST(DocumentStoreConformance, EnforcesSizeNestingAndContentBounds) {
    auto& store = this->Store();
    const std::size_t limit = 1024 * 1024;
    // The limit counts the serialized text, not just the value. The frame {"s":""} takes 8 bytes,
    // so 1048576 - 8 = 1048568 letters fill the document exactly, and one letter more is refused
    // below.
    const std::string fits(limit - std::string(R"({"s":""})").size(), 'x');
    EXPECT_EQ(store.Write(SetOp("big/fits", Json{{"s", fits}})).Version, 1);
    EXPECT_EQ(this->ErrorOf([&] {
        store.Write(SetOp("big/over", Json{{"s", fits + "x"}}));
    }),
              StoreErrorCode::TooLarge);
    EXPECT_FALSE(store.Get("big/over").Exists);
    // The update is tiny, but the size that counts is that of the document it would produce.
    EXPECT_EQ(this->ErrorOf([&] {
        store.Write(UpdateOp("big/fits", Json{{"t", 1}}));
    }),
              StoreErrorCode::TooLarge);
    EXPECT_EQ(store.Get("big/fits").Version, 1);

    // Gives exactly depth maps, one inside the other: the loop wraps the 1 depth - 1 times and the
    // return adds the outermost map, so nested(1) is {"d":1}.
    auto nested = [](int depth) {
        Json value = 1;
        for (int i = 1; i < depth; ++i) {
            value = Json{{"d", value}};
        }
        return Json{{"d", value}};
    };
    EXPECT_EQ(store.Write(SetOp("deep/ok", nested(64))).Version, 1);
    EXPECT_EQ(this->ErrorOf([&] { store.Write(SetOp("deep/no", nested(65))); }),
              StoreErrorCode::InvalidArgument);
    // 62 maps under "a.b" make 64 levels; one more is too deep.
    EXPECT_EQ(store.Write(UpdateOp("deep/ok", Json{{"a.b", nested(62)}})).Version, 2);
    EXPECT_EQ(this->ErrorOf([&] {
        store.Write(UpdateOp("deep/ok", Json{{"a.b", nested(63)}}));
    }),
              StoreErrorCode::InvalidArgument);

    // A document must be a map, and what it holds must be valid JSON text without NUL. The strings
    // with a NUL give their length, as a plain literal would stop at it.
    const std::vector<std::pair<const char*, Json>> badData = {
        {"a list", Json::array({1})},
        {"a text", "x"},
        {"a NUL in a text", Json{{"s", std::string("a\0b", 3)}}},
        {"a NUL in a key", Json{{std::string("k\0", 2), 1}}},
        {"a number that is not finite", Json{{"f", std::numeric_limits<double>::infinity()}}},
        {"text that is not UTF-8", Json{{"s", "\xff\xfe"}}},
    };
    for (const auto& [name, data] : badData) {
        SCOPED_TRACE(name);
        EXPECT_EQ(this->ErrorOf([&] { store.Write(SetOp("bad/d", data)); }), StoreErrorCode::InvalidArgument);
    }
    // Each of the 501 writes would be valid alone; it is their number in one batch that is
    // refused, and nothing of it may be stored.
    EXPECT_EQ(
        this->ErrorOf([&] { store.Commit(std::vector<WriteOp>(501, SetOp("many/d", Json::object()))); }),
        StoreErrorCode::InvalidArgument);
    EXPECT_FALSE(store.Get("bad/d").Exists);
    EXPECT_FALSE(store.Get("many/d").Exists);
}

TYPED_TEST(DocumentStoreConformance, AddsDocumentsUnderNewRandomIds) {
    auto& store = this->Store();
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        const auto result = store.Add("crashReports", Json{{"i", i}});
        const std::string prefix = "crashReports/";
        // rfind with position 0 only tries the start of the text, so it answers 0 when the path
        // begins with the prefix.
        ASSERT_EQ(result.Path.rfind(prefix, 0), 0u) << result.Path;
        const auto id = result.Path.substr(prefix.size());
        EXPECT_EQ(id.size(), 20u);
        // The cast is needed because isalnum is undefined for a negative char.
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        })) << id;
        EXPECT_EQ(result.Version, 1);
        EXPECT_EQ(store.Get(result.Path).Data["i"], i);
        ids.insert(id);
    }
    // A set drops duplicates, so three entries mean three different ids.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(store.RunQuery({"crashReports", {}, {}, std::nullopt}).size(), 3u);
}

// Ids lists the expected ids in the order of the answer, not as a mere set.
struct QueryCase {
    const char* Name;
    Query Request;
    std::vector<std::string> Ids;
};

TYPED_TEST(DocumentStoreConformance, AnswersQueriesWithFiltersOrdersAndLimits) {
    auto& store = this->Store();
    // Some entries are there to be left out: p6 is written and deleted in the same batch, and i1
    // and q1 also bear the name "ann" but lie in a sub-collection and in another collection. The
    // field mixed holds a different type in each player, for the case that sorts across types.
    store.Commit({
        SetOp("players/p1",
              Parse(R"({"name":"ann","rank":3,"score":10.5,"team":{"color":"red"},"tags":["a","b"],
                                      "active":true,"nick":null,"mixed":"x"})")),
        SetOp("players/p2", Parse(R"({"name":"bob","rank":1,"score":10,"team":{"color":"blue"},"active":false,
                                      "mixed":5})")),
        SetOp("players/p3", Parse(R"({"name":"cy","rank":3,"score":7,"team":{"color":"red"},"active":true,
                                      "mixed":true})")),
        SetOp("players/p4",
              Parse(R"({"name":"dee","rank":2,"team":{"color":"red"},"active":true,"tags":["b","a"],
                                      "mixed":null})")),
        SetOp("players/p5", Parse(R"({"team":{"color":"green"},"meta":{"x":1,"y":2},"mixed":{"a":1}})")),
        SetOp("players/p6", Parse(R"({"name":"ann"})")),
        DeleteOp("players/p6"),
        SetOp("players/p1/items/i1", Parse(R"({"name":"ann"})")),
        SetOp("otherPlayers/q1", Parse(R"({"name":"ann"})")),
    });
    // No value means no limit, which differs from the limit 0 that answers nothing.
    const std::optional<int> all;
    // A filter compares values, so 10 and 10.0 are equal, but true is not 1 and "3" is not 3.
    // Ordering by a field drops documents without it: p4 and p5 have no score. Ties go by
    // ascending id even in a descending order, so rank descending gives p1, p3, and the limit 2
    // cuts there. Across types the order is null, boolean, number, text, map, which gives p4, p3,
    // p2, p1, p5 for mixed.
    const std::vector<QueryCase> cases = {
        {"everything by id", {"players", {}, {}, all}, {"p1", "p2", "p3", "p4", "p5"}},
        {"a text", {"players", {{"name", "ann"}}, {}, all}, {"p1"}},
        {"an integer", {"players", {{"rank", 3}}, {}, all}, {"p1", "p3"}},
        {"a float equal to an integer", {"players", {{"score", 10.0}}, {}, all}, {"p2"}},
        {"an integer equal to a stored integer", {"players", {{"score", 10}}, {}, all}, {"p2"}},
        {"a float", {"players", {{"score", 10.5}}, {}, all}, {"p1"}},
        {"a dotted field", {"players", {{"team.color", "red"}}, {}, all}, {"p1", "p3", "p4"}},
        {"two filters", {"players", {{"team.color", "red"}, {"rank", 3}}, {}, all}, {"p1", "p3"}},
        {"null matches null, not a missing field", {"players", {{"nick", nullptr}}, {}, all}, {"p1"}},
        {"a list in its order", {"players", {{"tags", Json::array({"a", "b"})}}, {}, all}, {"p1"}},
        {"a map in any key order", {"players", {{"meta", Parse(R"({"y":2,"x":1})")}}, {}, all}, {"p5"}},
        {"a boolean is not a number", {"players", {{"active", 1}}, {}, all}, {}},
        {"a number is not a text", {"players", {{"rank", "3"}}, {}, all}, {}},
        {"a boolean", {"players", {{"active", false}}, {}, all}, {"p2"}},
        {"order with ties by id",
         {"players", {{"active", true}}, {{"rank", false}}, all},
         {"p4", "p1", "p3"}},
        {"descending leaves out missing fields", {"players", {}, {{"score", true}}, all}, {"p1", "p2", "p3"}},
        {"limit after order", {"players", {}, {{"rank", true}}, 2}, {"p1", "p3"}},
        {"two orders",
         {"players", {}, {{"team.color", false}, {"rank", true}}, all},
         {"p2", "p1", "p3", "p4"}},
        {"values of every type in order",
         {"players", {}, {{"mixed", false}}, all},
         {"p4", "p3", "p2", "p1", "p5"}},
        {"limit 0", {"players", {}, {}, 0}, {}},
        {"a sub-collection only", {"players/p1/items", {{"name", "ann"}}, {}, all}, {"i1"}},
        {"another collection", {"otherPlayers", {{"name", "ann"}}, {}, all}, {"q1"}},
        {"a missing collection", {"nobody", {}, {}, all}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> ids;
        for (const auto& document : store.RunQuery(c.Request)) {
            // The id is what follows the last slash, which holds for sub-collections as well.
            ids.push_back(document.Path.substr(document.Path.rfind('/') + 1));
        }
        EXPECT_EQ(ids, c.Ids);
    }
    const auto answer = store.RunQuery({"players", {{"name", "bob"}}, {}, all});
    ASSERT_EQ(answer.size(), 1u);
    // A query must hand out the same data, version and time as a read of that document.
    EXPECT_EQ(answer[0].Data.dump(), store.Get("players/p2").Data.dump());
    EXPECT_EQ(answer[0].Version, 1);
    EXPECT_EQ(answer[0].UpdateTime, store.Get("players/p2").UpdateTime);
    EXPECT_EQ(this->ErrorOf([&] {
        store.RunQuery({"players", {}, {}, -1});
    }),
              StoreErrorCode::InvalidArgument);
}

TYPED_TEST(DocumentStoreConformance, KeepsTheLastVersionsOfEachDocument) {
    auto* store = &this->Store();
    // Nothing has been written, so a client at version 0 has missed nothing: it gets an empty
    // list, which is not the same as no answer at all.
    EXPECT_EQ(store->History("matches/h", 0)->size(), 0u);
    EXPECT_FALSE(store->History("matches/h", 3).has_value()) << "a client ahead of the store must reset";

    // The deletion at 50 is a version like the others, so the value of i always equals the version
    // it makes.
    for (int i = 1; i <= 100; ++i) {
        store->Write(i == 50 ? DeleteOp("matches/h") : SetOp("matches/h", Json{{"n", i}}));
    }
    // A write to another document must not push versions of matches/h out of its history.
    store->Write(SetOp("matches/other", Json::object()));

    // The argument is the last version the client has, and the answer starts after it: 36 gives
    // the versions 37 to 100, which are 64.
    const auto recent = store->History("matches/h", 36);
    ASSERT_TRUE(recent.has_value());
    ASSERT_EQ(recent->size(), 64u);
    for (std::size_t i = 0; i < recent->size(); ++i) {
        const auto& event = (*recent)[i];
        const auto version = static_cast<int>(37 + i);
        EXPECT_EQ(event.Version, version);
        EXPECT_EQ(event.Path, "matches/h");
        EXPECT_EQ(event.Exists, version != 50);
        if (version != 50) {
            EXPECT_EQ(event.Data["n"], version);
            EXPECT_TRUE(ParseTimestamp(event.UpdateTime).has_value());
        }
    }
    // Missing only the last version gives one entry; being up to date gives an empty list.
    EXPECT_EQ(store->History("matches/h", 99)->size(), 1u);
    EXPECT_EQ(store->History("matches/h", 100)->size(), 0u);
    // No answer means that the gap cannot be filled: after 0 the list would have to start at
    // version 1, which is no longer kept, and 101 is ahead of the current 100. A negative version
    // is an error instead.
    EXPECT_FALSE(store->History("matches/h", 0).has_value());
    EXPECT_FALSE(store->History("matches/h", 101).has_value());
    EXPECT_EQ(this->ErrorOf([&] { store->History("matches/h", -1); }), StoreErrorCode::InvalidArgument);
}

// What each version of each path must hold (null for a delete).
using WrittenVersions = std::map<std::pair<std::string, std::int64_t>, Json>;

// Every version in order per path, none skipped or twice, each holding what was written, and the
// last one of each path the store's current version.
void ExpectTheFeedCarriesWhatWasWritten(const std::vector<ChangeEvent>& events,
                                        const WrittenVersions& written, IDocumentStore& store) {
    std::map<std::string, std::int64_t> lastVersion;
    for (const auto& event : events) {
        // A path not seen yet starts at 0 in the map, so its first event has to be version 1. The
        // collector must therefore have subscribed before the first write of each path.
        EXPECT_EQ(event.Version, lastVersion[event.Path] + 1)
            << event.Path << ": skipped, repeated or out of order";
        lastVersion[event.Path] = event.Version;
        const auto found = written.find({event.Path, event.Version});
        ASSERT_NE(found, written.end()) << event.Path << " v" << event.Version;
        // A null entry stands for a deletion, whose event must have Exists false and null data.
        EXPECT_EQ(event.Exists, !found->second.is_null());
        EXPECT_EQ(event.Data.dump(), found->second.dump());
    }
    // Paths whose events stop too early are caught here, since the store's current version would
    // be higher than the last one fed.
    for (const auto& [path, version] : lastVersion) {
        EXPECT_EQ(store.Get(path).Version, version) << path;
    }
}

TYPED_TEST(DocumentStoreConformance, FeedsEveryCommitInOrderUnderConcurrentWriters) {
    auto& store = this->Store();
    ChangeCollector collector(store);
    constexpr int Writers = 8;
    constexpr int WritesEach = 30;
    std::mutex writtenMutex;
    WrittenVersions written;
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < WritesEach; ++i) {
                // Every third write goes to the writer's own document and the others to two
                // documents shared by all. With the deletes at i 9, 19 and 29, each writer deletes
                // its own document once and shared/s1 twice, so deletes of already deleted
                // documents can occur.
                const std::string path =
                    (i % 3 == 0) ? "own/w" + std::to_string(w) : "shared/s" + std::to_string(i % 2);
                const bool remove = i % 10 == 9;
                const Json data = {{"writer", w}, {"i", i}};
                const auto result = store.Write(remove ? DeleteOp(path) : SetOp(path, data));
                // The lock covers the record only, not the write, so the commits still compete.
                // Threads may record out of commit order, which does no harm because the key is
                // path and version.
                std::lock_guard lock(writtenMutex);
                // A delete that finds the document already deleted reports the version of the
                // earlier deletion. Whichever of the two threads records first, the entry is null
                // and is counted once, just as the feed has one event for it.
                if (remove && written.count({path, result.Version}) > 0) {
                    continue;  // deleting what was already deleted changes nothing
                }
                written[{path, result.Version}] = remove ? Json() : data;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The size of written is the number of real changes, known only after all threads have been
    // joined.
    const auto events = collector.WaitForCount(written.size());
    ASSERT_EQ(events.size(), written.size());
    ExpectTheFeedCarriesWhatWasWritten(events, written, store);
}

// The second store object stands in for another process on the same file or database.
TYPED_TEST(DocumentStoreConformance, FeedsTheCommitsOfAnotherStoreInOrderOnceEach) {
    // Both collectors subscribe before the first write, as the check at the end expects each path
    // to start at version 1 in both feeds.
    auto& mine = this->Store();
    auto other = this->Env().Open();
    ChangeCollector seenByMine(mine);
    ChangeCollector seenByOther(*other);
    std::mutex writtenMutex;
    WrittenVersions written;
    // Writes and records what the feeds must carry. Threads on both stores share the one map,
    // since versions are counted in the data that the two stores have in common.
    const auto write = [&](IDocumentStore& store, const WriteOp& op) {
        const auto result = store.Write(op);
        std::lock_guard lock(writtenMutex);
        const bool remove = op.Type == WriteOp::Kind::Delete;
        if (!(remove && written.count({op.Path, result.Version}) > 0)) {  // deleting nothing changes nothing
            written[{op.Path, result.Version}] = remove ? Json() : op.Data;
        }
        return result;
    };
    const auto arrives = [](ChangeCollector& collector, const std::string& path, std::int64_t version) {
        const auto seen = [&](const std::vector<ChangeEvent>& events) {
            return std::any_of(events.begin(), events.end(),
                               [&](const auto& e) { return e.Path == path && e.Version == version; });
        };
        // The events that WaitFor hands back are tested once more, so the result says whether the
        // version really is among them.
        return seen(collector.WaitFor(seen));
    };

    // Only the other store writes while this one has nothing to commit.
    write(*other, SetOp("shared/s0", Json{{"by", "other"}}));
    // The set was version 1 and the delete is version 2, so the wait below ends only when both
    // have had their turn.
    write(*other, DeleteOp("shared/s0"));
    ASSERT_TRUE(arrives(seenByMine, "shared/s0", 2));

    // Both write the same documents at once, so each commits between the other's commits.
    constexpr int Writers = 6;
    constexpr int WritesEach = 30;
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w] {
            // Even writers use the first store and odd ones the other, three threads each, and all
            // six meet on shared/s0 and shared/s1.
            IDocumentStore& store = w % 2 == 0 ? mine : *other;
            for (int i = 0; i < WritesEach; ++i) {
                const std::string path =
                    i % 4 == 0 ? "own/w" + std::to_string(w) : "shared/s" + std::to_string(i % 2);
                write(store, i % 7 == 6 ? DeleteOp(path) : SetOp(path, Json{{"writer", w}, {"i", i}}));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Written last by each store in turn: once both feeds carry it, they carry everything before.
    write(*other, SetOp("end/mark", Json::object()));
    ASSERT_TRUE(arrives(seenByMine, "end/mark", 1));
    write(mine, SetOp("end/mark", Json::object()));
    ASSERT_TRUE(arrives(seenByOther, "end/mark", 2));
    ASSERT_TRUE(arrives(seenByMine, "end/mark", 2));

    for (auto* collector : {&seenByMine, &seenByOther}) {
        SCOPED_TRACE(collector == &seenByMine ? "seen by the first store" : "seen by the other store");
        // Taken without waiting, as the marks have arrived by now. A commit fed twice, say once
        // directly and once through the shared data, would make the count too large.
        const auto events = collector->Events();
        EXPECT_EQ(events.size(), written.size());
        ExpectTheFeedCarriesWhatWasWritten(events, written, mine);
    }
}

TYPED_TEST(DocumentStoreConformance, LosesNoIncrementUnderConcurrentReadModifyWrite) {
    auto& store = this->Store();
    store.Write(SetOp("counters/c", Json{{"n", 0}}));
    constexpr int Threads = 6;
    constexpr int Increments = 20;
    std::atomic<int> conflicts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            // The loop header does not advance i; only a successful write does, so each thread
            // keeps retrying until it has made its 20 increments.
            for (int i = 0; i < Increments;) {
                const StoredDocument current = store.Get("counters/c");
                const int n = current.Data["n"];
                try {
                    // The version that was read goes along as the expected one. If another thread
                    // has written since, the store answers FailedPrecondition and the loop reads
                    // again; without it both would write the same n + 1 and one increment would be
                    // lost.
                    store.Write(SetOp("counters/c", Json{{"n", n + 1}}, current.Version));
                    ++i;
                } catch (const StoreError& error) {
                    ASSERT_EQ(error.Code, StoreErrorCode::FailedPrecondition) << error.what();
                    ++conflicts;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto final = store.Get("counters/c");
    // 6 threads with 20 increments each give 120. The version is 121, as the first set was version
    // 1 and a refused write does not count.
    EXPECT_EQ(final.Data["n"], Threads * Increments);
    EXPECT_EQ(final.Version, 1 + Threads * Increments);
}

TYPED_TEST(DocumentStoreConformance, FailsABatchAloneWithinItsGroup) {
    auto& store = this->Store();
    store.Write(SetOp("group/x", Json::object()));
    // The counters of the write queue belong to the base class and not to the IDocumentStore
    // interface, so the test has to reach them through a cast.
    auto* base = dynamic_cast<DocumentStoreBase*>(&store);
    ASSERT_NE(base, nullptr);
    const auto waitUntil = [&](auto done) {
        while (!done(base->WriteQueue())) {
            std::this_thread::yield();
        }
    };
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread fills only its own slot and no lock is
    // needed. A slot left empty means that the commit succeeded.
    std::vector<std::optional<StoreErrorCode>> outcomes(4);
    {
        // The writer takes a first batch and waits behind the lock; the four batches of the test
        // queue up meanwhile and go into the next group together.
        const auto block = this->Env().BlockWriters();
        const auto before = base->WriteQueue().Submitted;
        threads.emplace_back([&] { store.Write(SetOp("group/first", Json::object())); });
        // Both counters are needed: Waiting is also 0 before the thread has submitted anything,
        // and the rise of Submitted shows that it has. Together they mean that the writer has
        // already taken the first batch.
        waitUntil([&](const auto& counts) { return counts.Submitted == before + 1 && counts.Waiting == 0; });
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&, i] {
                // Odd batches write first and then fail their precondition: nothing of theirs may stay.
                std::vector<WriteOp> ops = {SetOp("group/b" + std::to_string(i), Json{{"i", i}})};
                // group/x starts at version 1 and gets no further than 3 in this test, so the
                // expected version 7 cannot match.
                ops.push_back(i % 2 == 1 ? SetOp("group/x", Json::object(), 7)
                                         : SetOp("group/x", Json{{"by", i}}));
                try {
                    store.Commit(ops);
                } catch (const StoreError& error) {
                    outcomes[static_cast<std::size_t>(i)] = error.Code;
                }
            });
        }
        // All four batches must be queued before the scope ends and lets the writers go on, or
        // they might be spread over several groups.
        waitUntil([](const auto& counts) { return counts.Waiting == 4; });
    }
    // Joined only after the block is gone; joining inside the scope would wait for threads that
    // are themselves held up by it.
    for (auto& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("batch " + std::to_string(i));
        const auto written = store.Get("group/b" + std::to_string(i));
        // Odd batches must have lost their first write as well, while the even ones in the same
        // group keep theirs.
        if (i % 2 == 1) {
            EXPECT_EQ(outcomes[static_cast<std::size_t>(i)], StoreErrorCode::FailedPrecondition);
            EXPECT_FALSE(written.Exists);
        } else {
            EXPECT_FALSE(outcomes[static_cast<std::size_t>(i)].has_value());
            EXPECT_TRUE(written.Exists);
        }
    }
    // One set before the group and one from each of the two even batches make 3; the failed
    // batches add nothing.
    EXPECT_EQ(store.Get("group/x").Version, 3);
}

TYPED_TEST(DocumentStoreConformance, StopsDeliveringOnceTheSubscriptionIsDropped) {
    auto& store = this->Store();
    auto dropped = std::make_unique<ChangeCollector>(store);
    ChangeCollector kept(store);
    store.Write(SetOp("feed/a", Json::object()));
    // Waits for the first event before stopping, so that the single event expected at the end has
    // surely been delivered.
    EXPECT_EQ(dropped->WaitForCount(1).size(), 1u);
    dropped->Stop();
    store.Write(DeleteOp("feed/a"));
    // The collector that stays serves as the clock: once it has the deletion, that event has been
    // fed, and the dropped one can be checked for not having received it.
    const auto events = kept.WaitForCount(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].Exists);
    EXPECT_EQ(events[1].Version, 2);
    EXPECT_TRUE(events[1].Data.is_null());
    EXPECT_EQ(dropped->Events().size(), 1u);
}

}  // namespace
}  // namespace Whitmoor::Server::Store::Testing
