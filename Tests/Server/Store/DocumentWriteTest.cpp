// A write worked out ahead, on the caller's thread, must end exactly as the writer alone would
// have made it: the same document, the same stored text, the same failure.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "Server/Store/DocumentWrite.h"
#include "Tests/Server/Store/StoreTestSupport.h"

namespace Whitmoor::Server::Store::Testing {
namespace {

// Both plans of a case get this same fixed time, so a difference between their texts cannot come
// from the clock.
const std::string CommitTime = "2026-01-02T03:04:05.000006Z";

// The path matches the one every operation here writes to, so a test varies only the version and
// the data.
StoredDocument Stored(std::int64_t version, const char* data) {
    StoredDocument document;
    document.Path = "matches/m";
    document.Version = version;
    document.Exists = true;
    document.Data = Json::parse(data);
    document.UpdateTime = "2026-01-01T00:00:00.000000Z";
    return document;
}

// The document and its text, or the failure, as one comparable line.
std::string Outcome(const std::function<DocumentWrite()>& plan) {
    try {
        const auto write = plan();
        return fmt::format("version {} exists {} changed {} text {}", write.Next.Version, write.Next.Exists,
                           write.Changed, write.DataText);
    } catch (const StoreError& error) {
        return fmt::format("error {}: {}", static_cast<int>(error.Code), error.what());
    }
}

TEST(DocumentWrite, APreparedWriteEndsAsTheWriterAloneWouldHaveIt) {
    const auto current = Stored(4, R"({"a":{"b":1},"list":[1,2],"n":"x"})");
    const Json marker = Json::parse(R"({"$serverTimestamp":true})");
    // The byte 0xFF cannot occur in valid UTF-8, so this string is invalid wherever it is placed.
    const std::string notUtf8 = "\xff";
    // 1,048,577 characters: the value alone is one byte over 1 MiB, before its key and quotes are
    // counted.
    const std::string big(1024 * 1024 + 1, 'x');
    struct Case {
        const char* Name;
        WriteOp Op;
    };
    // No case states its expected result, since the plan made without prepared work is the
    // reference. The last number of an update is the version it expects: 4 matches the current
    // document, 3 does not.
    const std::vector<Case> cases = {
        {"a whole write", SetOp("matches/m", Json::parse(R"({"z":1,"a":{"c":2}})"))},
        {"a whole write with markers", SetOp("matches/m", Json{{"t", marker}, {"deep", {{{"u", marker}}}}})},
        {"a create over a document", CreateOp("matches/m", Json::parse(R"({"z":1})"))},
        {"a whole write too large", SetOp("matches/m", Json{{"big", big}})},
        {"a whole write of text that is not UTF-8", SetOp("matches/m", Json{{"n", notUtf8}})},
        {"field updates", UpdateOp("matches/m", Json::parse(R"({"a.b":2,"a.c.d":3,"e":[1]})"))},
        {"field updates with markers", UpdateOp("matches/m", Json{{"a.t", marker}, {"x", {{"y", marker}}}})},
        {"field updates, one inside another", UpdateOp("matches/m", Json{{"a", marker}, {"a.b", 1}})},
        {"a field through a list", UpdateOp("matches/m", Json{{"list.x", 1}})},
        {"a field update too large", UpdateOp("matches/m", Json{{"big", big}})},
        {"a field update of text that is not UTF-8", UpdateOp("matches/m", Json{{"n", notUtf8}})},
        {"its expected version", UpdateOp("matches/m", Json{{"n", "y"}}, 4)},
        {"another expected version", UpdateOp("matches/m", Json{{"n", "y"}}, 3)},
        {"a delete", DeleteOp("matches/m")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::vector<WriteOp> ops{test.Op};
        DocumentWrite::CheckBatch(ops);
        // The reader hands back the very document that Plan gets below, so the prepared work is
        // never stale in this test.
        auto prepared = DocumentWrite::Prepare(ops, [&](const std::string&) { return current; });
        // Fatal, because prepared[0] is used next.
        ASSERT_EQ(prepared.size(), 1u);
        // A case that fails on both sides agrees only if the error code and message are the same.
        EXPECT_EQ(Outcome([&] { return DocumentWrite::Plan(current, test.Op, CommitTime, &prepared[0]); }),
                  Outcome([&] { return DocumentWrite::Plan(current, test.Op, CommitTime); }));
    }
}

TEST(DocumentWrite, AnUpdatePreparedOnAnOlderVersionIsAppliedAfresh) {
    const auto seen = Stored(4, R"({"a":1})");
    const auto now = Stored(5, R"({"a":1,"b":2})");
    const auto op = UpdateOp("matches/m", Json{{"c", 3}});
    auto prepared = DocumentWrite::Prepare({op}, [&](const std::string&) { return seen; });
    // Without this, the Fits check below could be false merely because nothing had been prepared.
    ASSERT_TRUE(prepared[0].Ready);
    EXPECT_FALSE(DocumentWrite::Fits(&prepared[0], op, now));
    // The stale preparation is passed in on purpose. Built on version 4 it would give version 5
    // and {"a":1,"c":3}; planning from version 5 gives 6 and keeps b.
    const auto write = DocumentWrite::Plan(now, op, CommitTime, &prepared[0]);
    EXPECT_EQ(write.Next.Version, 6);
    EXPECT_EQ(write.DataText, R"({"a":1,"b":2,"c":3})") << "b, written meanwhile, must not be lost";

    // An update after another write of the same path in its batch depends on that write: the
    // writer applies it, and nothing is read for it ahead.
    int reads = 0;
    // The whole write replaces the document, so it can be ready without a read. The counter covers
    // both operations, so a read for either one would show.
    const auto later =
        DocumentWrite::Prepare({SetOp("matches/m", Json{{"a", 9}}), op}, [&](const std::string&) {
            ++reads;
            return seen;
        });
    EXPECT_TRUE(later[0].Ready);
    EXPECT_FALSE(later[1].Ready);
    EXPECT_EQ(reads, 0);
}

}  // namespace
}  // namespace Whitmoor::Server::Store::Testing
