#include "engine/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavrik {
namespace {

// Results come in position order whatever the number of workers; a failing position gives its
// exception in its turn and the positions after it still come; no worker runs further ahead of
// the taker than the window allows, so memory stays bounded.
TEST(OrderedWorkTest, HandsOutInOrderWithinTheWindow) {
    constexpr int kCount = 200;
    struct Case {
        int jobs;
        int window;  // asked for (0: the default)
        int allowed;
    };
    constexpr int kDefault = OrderedWork<std::string>::kAheadPerJob;
    for (const Case c : {Case{1, 0, kDefault}, Case{2, 0, 2 * kDefault}, Case{5, 0, 5 * kDefault},
                         Case{2, 24, 24}, Case{5, 3, 5 * kDefault}}) {
        const int jobs = c.jobs;
        std::atomic<int> taken{0};
        std::atomic<int> furthest{0};  // how far past the taker a compute began
        OrderedWork<std::string> work(kCount, jobs, [&](int position) {
            const int ahead = position - taken.load();
            for (int seen = furthest.load(); ahead > seen;) {
                furthest.compare_exchange_weak(seen, ahead);
            }
            if (position % 7 == 3) throw std::runtime_error("bad " + std::to_string(position));
            return std::to_string(position);
        }, nullptr, c.window);
        for (int i = 0; i < kCount; ++i) {
            if (i % 7 == 3) {
                EXPECT_THROW(
                    {
                        try {
                            work.Take(i);
                        } catch (const std::runtime_error& e) {
                            EXPECT_EQ(std::string(e.what()), "bad " + std::to_string(i));
                            throw;
                        }
                    },
                    std::runtime_error);
            } else {
                EXPECT_EQ(work.Take(i), std::to_string(i)) << jobs;
            }
            taken = i + 1;
        }
        // The taker's count moves just after the window does: one more than the window at most.
        EXPECT_LE(furthest.load(), c.allowed) << jobs << " jobs, window " << c.window;
    }
}

// Dropped early (a failure, a stop), the work ends without waiting for the positions not
// started and without taking them.
TEST(OrderedWorkTest, StopsClaimingOnRequestAndWhenDropped) {
    std::atomic<bool> stop{false};
    std::atomic<int> computed{0};
    {
        OrderedWork<int> work(
            10000, 3,
            [&](int position) {
                computed.fetch_add(1);
                return position;
            },
            &stop);
        EXPECT_EQ(work.Take(0), 0);
        stop = true;
        // Taken after the request, a position is still given (computed here when no worker
        // claimed it).
        EXPECT_EQ(work.Take(1), 1);
    }
    EXPECT_LT(computed.load(), 100);
}

// A taker that must stay free (the user interface) leaves every position to the workers and
// is called back while it waits; after a stop request a position no worker claims any more is
// still given, computed by the taker.
TEST(OrderedWorkTest, ATakerThatWaitsIsCalledBackAndComputesNothingItself) {
    const std::thread::id taker = std::this_thread::get_id();
    std::atomic<bool> stop{false};
    std::atomic<int> computedByTaker{0};
    int calls = 0;
    OrderedWork<int> work(
        30, 2,
        [&](int position) {
            if (std::this_thread::get_id() == taker) computedByTaker.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(position == 5 ? 150 : 1));
            return position;
        },
        &stop);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(work.Take(i, [&] { ++calls; }), i);
    EXPECT_EQ(computedByTaker.load(), 0);
    EXPECT_GE(calls, 2);  // position 5 took several waiting periods
    stop = true;
    for (int i = 20; i < 30; ++i) EXPECT_EQ(work.Take(i, [] {}), i);
}

}  // namespace
}  // namespace tavrik
