#include "Server/Store/SqliteCheckpointer.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>

namespace Whitmoor::Server::Store {

namespace {
// While the writer is quiet, what is left in the log is copied after this long.
constexpr auto IdleCopyAfter = std::chrono::seconds(1);
constexpr auto RetryAfter = std::chrono::milliseconds(50);
}  // namespace

SqliteCheckpointer::SqliteCheckpointer(const std::string& file, SqliteConnection& writer, Limits limits)
    : _writer(writer), _limits(limits), _own(std::make_unique<SqliteConnection>(file)) {
    // A connection learns that the file uses a log only when it first reads it.
    auto& mode = _own->Statement("PRAGMA journal_mode");
    mode.Run();
    mode.Reset();
    // Replaces the connection's automatic checkpoint, which would copy inside the commit.
    sqlite3_wal_hook(_writer.Handle(), &SqliteCheckpointer::OnCommit, this);
    _thread = std::thread([this] { Run(); });
}

SqliteCheckpointer::~SqliteCheckpointer() {
    sqlite3_wal_hook(_writer.Handle(), nullptr, nullptr);
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (_thread.joinable()) {
        _thread.join();
    }
}

int SqliteCheckpointer::OnCommit(void* self, sqlite3* /*db*/, const char* /*schema*/, int pages) {
    auto& checkpointer = *static_cast<SqliteCheckpointer*>(self);
    checkpointer._logPages = pages;
    if (pages < checkpointer._copiedPages) {
        checkpointer._copiedPages = 0;  // the log started over
    }
    const int left = pages - checkpointer._copiedPages;
    const auto& limits = checkpointer._limits;
    // The writer's share is one short copy and one sync, once the checkpointer has caught up;
    // at twice the bound, whatever is left.
    if (pages >= limits.MaxPages && (left <= limits.FinishPages || pages >= 2 * limits.MaxPages)) {
        checkpointer._finishDue = true;
    }
    if (left >= checkpointer.WakeAt(pages)) {
        checkpointer._wake.notify_one();
    }
    return SQLITE_OK;
}

int SqliteCheckpointer::WakeAt(int pages) const {
    // Past the bound the checkpointer catches up to within the writer's share and leaves that to
    // the writer: two checkpoints at once would only turn one of them away.
    return pages >= _limits.MaxPages ? _limits.FinishPages + 1 : _limits.WakePages;
}

void SqliteCheckpointer::FinishIfDue() {
    // Turned away (the checkpointer was still copying): again before the next commit.
    if (_finishDue && Checkpoint(_writer, "writer")) {
        _finishDue = false;
    }
}

bool SqliteCheckpointer::Checkpoint(SqliteConnection& db, const char* who) {
    int log = 0;
    int copied = 0;
    const int code =
        sqlite3_wal_checkpoint_v2(db.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
    if (code == SQLITE_OK && copied >= 0) {
        _copiedPages = copied;
        return true;
    }
    // Busy: another checkpoint is under way (the other side's, or another process's).
    if ((code & 0xff) != SQLITE_BUSY) {
        spdlog::warn("SQLite checkpoint ({}) failed: {}", who, sqlite3_errmsg(db.Handle()));
    }
    return false;
}

void SqliteCheckpointer::SyncDatabase() {
    // SQLite syncs the file only once a checkpoint has copied the whole log, which under steady
    // writes only the writer's final copy does: it would then flush everything copied since.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(_own->Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return;
    }
    if (file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) != SQLITE_OK) {
        spdlog::warn("SQLite checkpoint: cannot sync the database file");
    }
}

void SqliteCheckpointer::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        const bool woken = _wake.wait_for(lock, IdleCopyAfter, [&] {
            const int pages = _logPages;
            return _stopping || pages - _copiedPages >= WakeAt(pages);
        });
        if (_stopping) {
            return;
        }
        if (!woken && _logPages <= _copiedPages) {
            continue;
        }
        const int before = _copiedPages;
        lock.unlock();
        const bool done = Checkpoint(*_own, "background");
        if (done && _copiedPages > before) {
            SyncDatabase();
        }
        lock.lock();
        if (!done || _copiedPages == before) {
            // Not now: try again a little later rather than at every commit.
            _wake.wait_for(lock, RetryAfter, [&] { return _stopping; });
        }
    }
}

}  // namespace Whitmoor::Server::Store
