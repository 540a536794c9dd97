#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/MemoryBudget.h"

namespace tavrik {

// The number of workers a pass uses when none was set: the machine's core count.
int DefaultJobs();

// Computes the results of positions 0..count-1 on `jobs` worker threads and hands them out
// strictly in position order. Workers run at most a window of positions ahead of the taker
// (`window`, at least the default kAheadPerJob x jobs), so memory stays bounded. A failing
// compute is handed out as its exception, in its turn; the positions after it go on being
// computed (the taker decides whether to go on). When `stopRequested` turns true the workers claim
// no new position. The destructor waits for the workers and drops whatever was not taken. With one
// job nothing runs on another thread: Take computes each position itself.
template <typename Result>
class OrderedWork {
public:
    using Compute = std::function<Result(int position)>;
    static constexpr int kAheadPerJob = 2;
    static constexpr std::chrono::milliseconds kWaitingCall{40};

    OrderedWork(int count, int jobs, Compute compute,
                const std::atomic<bool>* stopRequested = nullptr, int window = 0)
        : count_(count),
          jobs_(std::max(1, std::min(jobs, count))),
          window_(std::max(kAheadPerJob * jobs_, window)),
          compute_(std::move(compute)),
          stopRequested_(stopRequested),
          slots_(jobs_ > 1 ? window_ : 0) {
        if (jobs_ == 1) return;
        workers_.reserve(static_cast<size_t>(jobs_));
        for (int j = 0; j < jobs_; ++j) workers_.emplace_back([this] { Work(); });
    }

    ~OrderedWork() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        claimable_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // The result of `position`, taken in order 0, 1, 2...; rethrows what its compute threw.
    // A position no worker has claimed is computed here, unless `whileWaiting` is given: it is
    // then left to a worker (so that this thread stays free) and `whileWaiting` is called every
    // kWaitingCall while the result is awaited. A position no worker will claim any more
    // (they stopped on request) is computed here either way.
    Result Take(int position, const std::function<void()>& whileWaiting = {}) {
        if (workers_.empty()) return ComputeInScope(position);
        std::unique_lock<std::mutex> lock(mutex_);
        const auto computeHere = [&] {
            ++next_;
            lock.unlock();
            Result result = ComputeInScope(position);
            lock.lock();
            Handed(position);
            return result;
        };
        if (next_ == position && (!whileWaiting || StopRequested())) return computeHere();
        Slot& slot = slots_[Index(position)];
        awaited_ = position;
        if (whileWaiting) {
            while (!finished_.wait_for(lock, kWaitingCall, [&] { return slot.done; })) {
                if (next_ == position && StopRequested()) {
                    awaited_ = -1;
                    return computeHere();
                }
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        } else {
            finished_.wait(lock, [&] { return slot.done; });
        }
        awaited_ = -1;
        Slot taken = std::move(slot);
        slot = Slot{};
        Handed(position);
        lock.unlock();
        if (taken.error) std::rethrow_exception(taken.error);
        return std::move(*taken.value);
    }

private:
    struct Slot {
        std::optional<Result> value;
        std::exception_ptr error;
        bool done = false;
    };

    size_t Index(int position) const { return static_cast<size_t>(position % window_); }

    // One position as one piece of work: the memory its pictures took from the run's budget
    // is given back when it is done, so a worker waiting for room gets it.
    Result ComputeInScope(int position) {
        WorkScope scope;
        return compute_(position);
    }

    bool StopRequested() const { return stopRequested_ && stopRequested_->load(); }

    // Called with the lock held: the window moves on by one, so one waiting worker may claim.
    // (Waking only when someone waits keeps the hand-over to a few system calls per file.)
    void Handed(int position) {
        taken_ = position + 1;
        if (idleWorkers_ > 0) claimable_.notify_one();
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idleWorkers_;
            claimable_.wait(lock,
                            [&] { return closed_ || next_ >= count_ || next_ < taken_ + window_; });
            --idleWorkers_;
            if (closed_ || next_ >= count_ || StopRequested()) return;
            const int position = next_++;
            lock.unlock();
            Slot slot;
            try {
                slot.value.emplace(ComputeInScope(position));
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done = true;
            lock.lock();
            slots_[Index(position)] = std::move(slot);
            if (awaited_ == position) finished_.notify_one();
        }
    }

    const int count_;
    const int jobs_;  // no more than there are positions
    const int window_;
    const Compute compute_;
    const std::atomic<bool>* const stopRequested_;
    std::vector<Slot> slots_;  // a ring: position p in p % window_
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable claimable_;  // a worker may claim the next position
    std::condition_variable finished_;   // a slot was filled
    int next_ = 0;                       // the next position to claim
    int taken_ = 0;                      // positions handed out so far
    int awaited_ = -1;                   // the position the taker waits for, if any
    int idleWorkers_ = 0;                // workers waiting for the window to move
    bool closed_ = false;
};

}  // namespace tavrik
