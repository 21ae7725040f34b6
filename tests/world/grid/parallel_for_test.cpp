#include "world/grid/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qv {
namespace {

TEST(ParallelForTest, EveryIndexOnceOnAtMostSixteenThreads)
{
    struct Case {
        size_t count;
        unsigned threads;
        size_t mostThreads;
    };
    for (const Case& c : {Case{0, 8, 0}, Case{1, 64, 1}, Case{100, 1, 1}, Case{100, 8, 8}, Case{1000, 64, 16}}) {
        std::vector<std::atomic<int>> calls(c.count);
        std::mutex lock;
        std::set<std::thread::id> ids;
        parallelFor(
            c.count,
            [&](size_t i) {
                calls[i].fetch_add(1);
                const std::lock_guard<std::mutex> hold(lock);
                ids.insert(std::this_thread::get_id());
            },
            c.threads);
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(calls[i].load(), 1) << i;
        EXPECT_LE(ids.size(), c.mostThreads) << c.count << " on " << c.threads;
        EXPECT_FALSE(ids.contains(std::this_thread::get_id()));
    }
}

TEST(ParallelForTest, AJobThatThrowsIsThrownAgainAfterTheJoin)
{
    for (unsigned threads : {1u, 8u, 64u}) {
        std::atomic<int> running{0};
        std::atomic<int> finished{0};
        const auto job = [&](size_t i) {
            running.fetch_add(1);
            if (i == 5)
                throw std::runtime_error("job five");
            finished.fetch_add(1);
            running.fetch_sub(1);
        };
        EXPECT_THROW(parallelFor(200, job, threads), std::runtime_error);
        // Nothing is left running: the one that threw is the only job that never ended.
        EXPECT_EQ(running.load(), 1);
        EXPECT_LT(finished.load(), 200);
    }
}

} // namespace
} // namespace qv
