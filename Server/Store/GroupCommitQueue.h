#pragma once
// Lets many threads hand their write batches to one writer thread, which commits every batch
// that is waiting in one transaction (one fsync for all) and then answers each caller. Callers
// block until their batch is answered. The writer thread is owned by the queue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Server/Store/DocumentWrite.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

class GroupCommitQueue {
public:
    // One caller's batch as the writer sees it: fill Results, or Error when it fails.
    struct Batch {
        const std::vector<WriteOp>* Ops = nullptr;
        // One per op, or null; the writer may move data out of it.
        std::vector<PreparedWrite>* Prepared = nullptr;
        std::vector<WriteResult> Results;
        std::exception_ptr Error;
        // Guarded by the queue's mutex. One condition per batch, so an answer wakes only its caller.
        bool Answered = false;
        std::condition_variable AnsweredChanged;
    };

    // Commits a group, in order; a batch that fails sets its own Error and the others go on.
    // An exception thrown out of it fails every batch of the group that has no Error yet.
    using CommitGroup = std::function<void(std::vector<Batch*>& group)>;

    // Runs on the writer thread when no batch has come for a while. An exception thrown out of
    // it is logged and the writer goes on.
    using Idle = std::function<void()>;

    // maxGroup 1 commits every batch on its own. With idle, the writer calls it after each
    // idleInterval without batches.
    GroupCommitQueue(CommitGroup commitGroup, std::size_t maxGroup, Idle idle = {},
                     std::chrono::milliseconds idleInterval = std::chrono::milliseconds(50));
    ~GroupCommitQueue();
    GroupCommitQueue(const GroupCommitQueue&) = delete;
    GroupCommitQueue& operator=(const GroupCommitQueue&) = delete;

    // Throws the batch's StoreError, or StoreError(Unavailable) once stopped.
    std::vector<WriteResult> Submit(const std::vector<WriteOp>& ops,
                                    std::vector<PreparedWrite>* prepared = nullptr);

    // Commits what is queued, then ends the writer; later batches are refused.
    void Stop();

    struct Counts {
        std::uint64_t Submitted = 0;  // batches handed in since the start
        std::size_t Waiting = 0;      // of those, not yet taken by the writer
    };
    // For load reports and tests.
    Counts Count() const;

private:
    void Run();
    void RunIdle();

    CommitGroup _commitGroup;
    std::size_t _maxGroup;
    Idle _idle;
    std::chrono::milliseconds _idleInterval;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Batch*> _queue;
    std::uint64_t _submitted = 0;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace Whitmoor::Server::Store
