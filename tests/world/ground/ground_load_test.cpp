#include "world/ground/ground_load.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace qv {
namespace {

TEST(GroundLoadTest, OnlyTheFirstAnswerCounts)
{
    GroundLoadAnswer answer;
    std::future<bool> early = answer.promise.get_future();
    answerGroundLoad(answer, true);
    answerGroundLoad(answer, false);
    EXPECT_TRUE(early.get());
}

TEST(GroundLoadTest, TheFrameWaitsOnlyForABake)
{
    GroundLoadParams params;
    params.build.folder = "ground";
    // A bake found: the load has landed when the start returns.
    GroundLoadTask found = groundLoadStart(
        params, nullptr, [](const GroundLoadParams& p, const std::atomic<bool>*, GroundLoadAnswer& a) {
            answerGroundLoad(a, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            GroundBuild build;
            build.bakeNote = "read from the bake of " + p.build.folder;
            return build;
        });
    EXPECT_TRUE(found.quick);
    EXPECT_EQ(found.build.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(found.build.get().bakeNote, "read from the bake of ground");

    // A build: the start returns at the answer, while the build runs until it is cancelled.
    std::atomic<bool> cancel{false};
    GroundLoadTask building = groundLoadStart(
        params, &cancel, [](const GroundLoadParams&, const std::atomic<bool>* c, GroundLoadAnswer& a) {
            answerGroundLoad(a, false);
            while (!c->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            GroundBuild build;
            build.error = "the build was abandoned";
            return build;
        });
    EXPECT_FALSE(building.quick);
    EXPECT_EQ(building.build.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    cancel = true;
    EXPECT_EQ(building.build.get().error, "the build was abandoned");
}

TEST(GroundLoadTest, ALoadThatThrowsOrNeverAnswersStillLands)
{
    GroundLoadTask thrown = groundLoadStart(
        GroundLoadParams{}, nullptr,
        [](const GroundLoadParams&, const std::atomic<bool>*, GroundLoadAnswer&) -> GroundBuild {
            throw std::runtime_error("no memory");
        });
    EXPECT_FALSE(thrown.quick);
    EXPECT_EQ(thrown.build.get().error, "the ground load failed: no memory");

    GroundLoadTask silent = groundLoadStart(
        GroundLoadParams{}, nullptr,
        [](const GroundLoadParams&, const std::atomic<bool>*, GroundLoadAnswer&) { return GroundBuild(); });
    EXPECT_FALSE(silent.quick);
    EXPECT_TRUE(silent.build.get().error.empty());
}

} // namespace
} // namespace qv
