#pragma once
// The one storage interface of the server: JSON documents by path, versioned, with a change feed.
// Implemented by SqliteDocumentStore (one file, the default) and PostgresDocumentStore (several
// server instances on one database). Both pass the same conformance suite.
// Thread-safe: any thread may call any member; change callbacks run on a store-owned thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Whitmoor::Server::Store {

using Json = nlohmann::ordered_json;

// A document as stored. Data keeps the key order it was written with.
struct StoredDocument {
    std::string Path;          // "matches/abc", "matchTicketPools/P/matchTickets/ID"
    std::int64_t Version = 0;  // grows by one with each write of this path; 0 = never written
    bool Exists = false;
    Json Data;               // object; null when !Exists
    std::string UpdateTime;  // RFC 3339 UTC with microseconds, "...Z"; empty when !Exists
    // Data as the store keeps it (the same text as Data.dump()), when the store has it at hand;
    // null otherwise. Lets the listen path send a version without serializing it again. Whoever
    // changes Data of a copy resets it.
    std::shared_ptr<const std::string> Text{};
};

// Fills Data from the text a store read, keeping that text as Text.
inline void TakeStoredText(StoredDocument& document, std::string text) {
    auto kept = std::make_shared<const std::string>(std::move(text));
    document.Data = Json::parse(*kept);
    document.Text = std::move(kept);
}

// One committed change of one document, in commit order per path. A delete has Exists false.
using ChangeEvent = StoredDocument;

// Failures carry a status that the API maps to its error statuses. TooLarge: a document over the
// size limit (the API answers 413).
enum class StoreErrorCode {
    NotFound,
    AlreadyExists,
    FailedPrecondition,
    InvalidArgument,
    Unavailable,
    Internal,
    TooLarge
};

class StoreError : public std::runtime_error {
public:
    StoreError(StoreErrorCode code, const std::string& message) : std::runtime_error(message), Code(code) {}
    StoreErrorCode Code;
};

// One write inside a batch. Data may hold the marker {"$serverTimestamp": true} anywhere: the
// store replaces it with the commit time (the same text as the resulting UpdateTime).
struct WriteOp {
    enum class Kind {
        Set,     // replace the whole document (create when missing)
        Create,  // like Set, but AlreadyExists when the document exists
        Update,  // field-path updates: Data is {"a.b.c": value, ...}; intermediate maps are made;
                 // NotFound when the document is missing
        Delete   // no-op success when missing
    };
    Kind Type = Kind::Set;
    std::string Path;
    Json Data;
    // When set, the write fails with FailedPrecondition unless the document's current version
    // equals it (0 = must not exist). Lets callers do read-modify-write without a lock.
    std::optional<std::int64_t> ExpectedVersion;
};

struct WriteResult {
    std::string Path;
    std::int64_t Version = 0;
    std::string UpdateTime;
};

struct QueryFilter {
    std::string Field;  // dotted path into the data
    Json Value;         // equality only
};

struct QueryOrder {
    std::string Field;
    bool Descending = false;
};

// A missing field matches no filter (not even null); documents missing an order field are left
// out; ties, and results without an order, go by document id. Values compare null < booleans <
// numbers < texts < lists < maps; 1 equals 1.0 and maps are equal whatever their key order.
struct Query {
    std::string Collection;  // a collection path: "matches", "matchTicketPools/P/matchTickets"
    std::vector<QueryFilter> Where;
    std::vector<QueryOrder> OrderBy;
    std::optional<int> Limit;
};

class IChangeSubscription {
public:
    virtual ~IChangeSubscription() = default;
};

class IDocumentStore {
public:
    virtual ~IDocumentStore() = default;

    // "sqlite" or "postgresql".
    virtual std::string Kind() const = 0;

    virtual StoredDocument Get(const std::string& path) = 0;

    // All operations commit atomically, or none does (the error says which failed and why).
    // Returns only after the commit is durable. Results are in the order of the ops.
    virtual std::vector<WriteResult> Commit(const std::vector<WriteOp>& ops) = 0;

    // Convenience for one write.
    WriteResult Write(const WriteOp& op) { return Commit({op}).front(); }

    // Adds a document with a new random id (20 characters of [A-Za-z0-9]) under the collection.
    virtual WriteResult Add(const std::string& collectionPath, const Json& data) = 0;

    // Documents directly in the collection (not in sub-collections), filtered, ordered, limited.
    virtual std::vector<StoredDocument> RunQuery(const Query& query) = 0;

    // Versions of path after sinceVersion, oldest first, as kept (at least the last 64 of each
    // document). nullopt when versions after sinceVersion are no longer all kept, or when
    // sinceVersion is past the current version (the caller then needs a fresh snapshot).
    virtual std::optional<std::vector<ChangeEvent>> History(const std::string& path,
                                                            std::int64_t sinceVersion) = 0;

    // Every committed change, including those committed by other processes on the same
    // database, in commit order per path, none skipped, none twice. The callback runs on a
    // store-owned thread and must not block for long. Dropping the handle stops delivery.
    // A change may reach the callback after Get already shows it: skip versions already seen.
    virtual std::unique_ptr<IChangeSubscription> SubscribeChanges(
        std::function<void(const ChangeEvent&)> onChange) = 0;
};

// Opens "sqlite:PATH" or a PostgreSQL connection string ("postgresql://..." or "host=... ...").
// Runs pending schema migrations. Throws StoreError(Unavailable) when it cannot open.
std::unique_ptr<IDocumentStore> OpenDocumentStore(const std::string& url);
// The same with the bytes of kept versions per document bounded (see SqliteStoreOptions).
std::unique_ptr<IDocumentStore> OpenDocumentStore(const std::string& url, std::size_t historyBytes);

}  // namespace Whitmoor::Server::Store
