/*
 * Passes batches from blocked callers to a single writer thread. Submit queues a pointer to a
 * Batch on its own stack and sleeps; Run takes a group, commits it without holding the lock, then
 * marks each batch answered. The mutex guards the queue, the counters, the stop flag and Answered,
 * while Results and Error belong to the writer until Answered is set.
 */
#include "Server/Store/GroupCommitQueue.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace Whitmoor::Server::Store {

GroupCommitQueue::GroupCommitQueue(CommitGroup commitGroup, std::size_t maxGroup, Idle idle,
                                   std::chrono::milliseconds idleInterval)
    : _commitGroup(std::move(commitGroup)),
      _maxGroup(std::max<std::size_t>(maxGroup, 1)),
      _idle(std::move(idle)),
      _idleInterval(std::max(idleInterval, std::chrono::milliseconds(1))) {
    // Started in the body, once the members that Run reads are initialized.
    _thread = std::thread([this] { Run(); });
}

GroupCommitQueue::~GroupCommitQueue() {
    Stop();
}

std::vector<WriteResult> GroupCommitQueue::Submit(const std::vector<WriteOp>& ops,
                                                  std::vector<PreparedWrite>* prepared) {
    Batch batch;
    batch.Ops = &ops;
    batch.Prepared = prepared;
    {
        std::unique_lock lock(_mutex);
        // Checked under the lock that also covers the push, so no batch can enter after the writer
        // found the queue empty and ended.
        if (_stopping) {
            throw StoreError(StoreErrorCode::Unavailable, "the store is closed");
        }
        _queue.push_back(&batch);
        ++_submitted;
        _wake.notify_one();
        batch.AnsweredChanged.wait(lock, [&] { return batch.Answered; });
    }
    if (batch.Error) {
        std::rethrow_exception(batch.Error);
    }
    return std::move(batch.Results);
}

void GroupCommitQueue::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    // A later call, such as the destructor's after an explicit Stop, finds nothing to join.
    if (_thread.joinable()) {
        _thread.join();
    }
}

GroupCommitQueue::Counts GroupCommitQueue::Count() const {
    std::lock_guard lock(_mutex);
    return {_submitted, _queue.size()};
}

// Catches everything, because an exception leaving the writer thread would end the process.
void GroupCommitQueue::RunIdle() {
    try {
        _idle();
    } catch (const std::exception& e) {
        spdlog::error("store writer: idle work failed: {}", e.what());
    } catch (...) {
        spdlog::error("store writer: idle work failed");
    }
}

void GroupCommitQueue::Run() {
    std::vector<Batch*> group;
    while (true) {
        {
            std::unique_lock lock(_mutex);
            const auto ready = [&] { return _stopping || !_queue.empty(); };
            if (!_idle) {
                _wake.wait(lock, ready);
            } else if (!_wake.wait_for(lock, _idleInterval, ready)) {
                // Unlocked so that callers can queue batches while the idle work runs.
                lock.unlock();
                RunIdle();
                continue;
            }
            // The wait ended with nothing queued, so the queue is stopping. Batches still waiting
            // at Stop are committed first, since this exit needs an empty queue.
            if (_queue.empty()) {
                return;
            }
            // With 5 batches waiting and a maximum of 2, the rounds take 2, 2 and 1.
            while (!_queue.empty() && group.size() < _maxGroup) {
                group.push_back(_queue.front());
                _queue.pop_front();
            }
        }
        try {
            _commitGroup(group);
        } catch (...) {
            // Callers see StoreErrors only.
            std::exception_ptr error;
            try {
                throw;
            } catch (const StoreError&) {
                error = std::current_exception();
            } catch (const std::exception& e) {
                error = std::make_exception_ptr(StoreError(StoreErrorCode::Internal, e.what()));
            } catch (...) {
                error = std::make_exception_ptr(StoreError(StoreErrorCode::Internal, "the commit failed"));
            }
            for (auto* batch : group) {
                // A batch that failed by itself keeps its own error; the others lose any Results
                // already filled in, since their commit did not go through.
                if (!batch->Error) {
                    batch->Results.clear();
                    batch->Error = error;
                }
            }
        }
        {
            // Notified under the lock: a caller cannot see Answered, return and destroy its batch
            // before the notification is done.
            std::lock_guard lock(_mutex);
            for (auto* batch : group) {
                batch->Answered = true;
                batch->AnsweredChanged.notify_one();
            }
        }
        // The pointers dangle from here on, as the answered callers may have returned.
        group.clear();
    }
}

}  // namespace Whitmoor::Server::Store
