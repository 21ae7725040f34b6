// The choice of the picture a chain shows of those it handed to the device: the newest done,
// no more left pending than the latency lets stand, and a wait only for the one that has to be.
#include "platform/gfx/late_pictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qv::plat::gfx {
namespace {

TEST(LatePicturesTest, TheNewestDoneGoesWithThoseBeforeItAndTheLatencyBoundsWhatStays)
{
    struct Case {
        std::vector<bool> done;
        size_t among, left, gives;
    };
    const Case cases[] = {
        {{}, 0, 1, 0},                           // nothing pending
        {{false}, 0, 1, 0},                      // only this present's own
        {{true, false}, 1, 2, 1},                // the one before is done
        {{false, false}, 1, 2, 0},               // nor is it: nothing new to show
        {{false, false}, 1, 1, 1},               // at a latency of 1 the one before is waited for
        {{true, true, false}, 2, 2, 2},          // the newest done; the older goes unshown
        {{false, true, false}, 2, 3, 2},         // done out of turn: the newer shows
        {{false, false, false}, 2, 2, 1},        // one too many: the oldest, once done
        {{true, true, true}, 2, 3, 2},           // this present's own is never among them
        {{false, false, false, false}, 3, 2, 2}, // two too many
    };
    for (const Case& c : cases)
        EXPECT_EQ(latePicturesToGive(c.done, c.among, c.left), c.gives)
            << c.done.size() << " pending, among " << c.among << ", left " << c.left;
}

TEST(LatePicturesTest, SlotsTakeTurnsAndAGiveWaitsOnlyForThePictureItHasToShow)
{
    LatePictures late;
    uint64_t first = 0, second = 0, third = 0;
    EXPECT_EQ(late.take(first), 0u);
    EXPECT_EQ(late.take(second), 1u);
    EXPECT_EQ(late.give(1, 2), -1) << "the first is not done, and may stay";
    late.done(first);
    EXPECT_EQ(late.give(1, 2), 0);
    EXPECT_EQ(late.take(third), 0u) << "the slot shown is free again";
    EXPECT_EQ(late.pending(), 2u);
    // One too many stays: the oldest is waited for, done on another thread.
    std::atomic<bool> given{false};
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(given.load());
        late.done(second);
    });
    EXPECT_EQ(late.give(1, 1), 1);
    given = true;
    finisher.join();
    // A picture dropped is let be when its work is done later.
    late.clear();
    late.done(third);
    EXPECT_EQ(late.pending(), 0u);
    uint64_t again = 0;
    EXPECT_EQ(late.take(again), 0u);
    EXPECT_EQ(late.give(0, 1), -1);
}

} // namespace
} // namespace qv::plat::gfx
