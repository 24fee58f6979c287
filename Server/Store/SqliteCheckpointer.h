#pragma once
// Copies a SQLite file's write-ahead log back into the database on a thread and connection of
// its own, so that the writer's commits do not wait for that copy (it replaces the writer's
// automatic checkpoint, which copies inside a commit). The writer reports the log's size after
// each commit; with WakePages not yet copied the checkpointer runs a passive checkpoint, which
// blocks nobody. A log only starts over once all of it is copied while no write is under way,
// which a steady stream of writes never allows: past MaxPages the checkpointer copies until at
// most FinishPages are left and the writer copies those itself between two commits (at twice
// MaxPages, whatever is left), so the log stays bounded and the writer's share is small.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Server/Store/SqliteConnection.h"

struct sqlite3;

namespace Whitmoor::Server::Store {

class SqliteCheckpointer {
public:
    struct Limits {  // in pages of the log
        int WakePages = 256;
        int MaxPages = 8000;
        int FinishPages = 64;
    };

    // Hooks writer (the store's one writing connection) and starts the thread. Throws
    // StoreError(Unavailable) when the file cannot be opened.
    SqliteCheckpointer(const std::string& file, SqliteConnection& writer, Limits limits);
    // Unhooks the writer and stops the thread.
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

    // Writer thread, between commits: finishes the copy when the log has grown past MaxPages. The
    // writer's next commit then starts the log over.
    void FinishIfDue();

private:
    static int OnCommit(void* self, sqlite3* db, const char* schema, int pages);
    // Pages not yet copied that call for a checkpoint, with the log at pages.
    int WakeAt(int pages) const;
    void Run();
    // True when it ran (not busy, no failure).
    bool Checkpoint(SqliteConnection& db, const char* who);
    // Checkpointer thread: flushes what its copies wrote to the database file.
    void SyncDatabase();

    SqliteConnection& _writer;
    Limits _limits;
    std::unique_ptr<SqliteConnection> _own;  // checkpointer thread only
    std::atomic<int> _logPages{0};
    std::atomic<int> _copiedPages{0};
    bool _finishDue = false;  // writer thread only
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace Whitmoor::Server::Store
