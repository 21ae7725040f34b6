#include "app/pictures/host_pictures.h"

#include "app/display/presentation.h"
#include "app/settings/graphics_settings.h"
#include "fake_renderer.h"
#include "platform/clock.h"
#include "platform/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace qv {
namespace {

constexpr int64_t msNs = 1'000'000;

// Holds the renderer until asked back.
void holdUntilAsked(RenderLease& lease)
{
    lease.askBackEvent()->wait();
}

class HostPicturesTest : public testing::Test {
protected:
    HostPicturesTest() { presentation.add(std::make_unique<test::FakeRenderer>("fake", log)); }

    GraphicsSettings settings;
    Presentation presentation;
    std::shared_ptr<test::CallLog> log = std::make_shared<test::CallLog>();
    std::vector<std::string> events;
};

TEST_F(HostPicturesTest, NotStartedReportSaysTheMainThreadMakesEveryPicture)
{
    settings.values["renderer.thread"] = "off";
    HostPictures pictures(settings, presentation, {});
    EXPECT_EQ(pictures.threadMode(), ThreadMode::off);
    EXPECT_EQ(pictures.recall("the game's vblank"), 0.0);
    EXPECT_EQ(pictures.takeRecallWaitMs(), -1.0);
    EXPECT_EQ(pictures.threadsCommand(""),
              "renderer.thread: off\n"
              "the pictures' thread: not started (the main thread makes every picture)\n"
              "the pictures' loop: 0 lends run, 0 pictures presented in them (0 posed again), 0 looks with nothing "
              "new to show, 0 pictures put off to the next lend (they would have run into the game's next vblank)\n"
              "ownership: not checked in this build (a distribution)\n");
}

TEST_F(HostPicturesTest, ReachMakesTheAccessHookTakeTheRendererBackOnce)
{
    HostPictures pictures(settings, presentation, {});
    ASSERT_TRUE(pictures.startThread(holdUntilAsked));
    pictures.threadsCommand("reach");
    pictures.threadsCommand("reach");
    pictures.lend();
    EXPECT_FALSE(pictures.lease().lent());
    EXPECT_EQ(pictures.unaskedRecalls(), 1u);
    EXPECT_EQ(pictures.lease().counts().recalls, 1u);
    // The vblank's recall afterwards waits for nothing.
    EXPECT_EQ(pictures.recall("the game's vblank"), 0.0);
    EXPECT_EQ(pictures.lease().counts().recalls, 1u);

    pictures.lend();
    EXPECT_TRUE(pictures.lease().lent());
    presentation.current(); // the main thread reaches the backend unasked
    EXPECT_EQ(pictures.unaskedRecalls(), 2u);
    const std::string report = pictures.threadsCommand("");
    EXPECT_NE(report.find("the renderer was taken back 2 time(s) for a backend this thread reached without "
                          "asking for it first"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("the pictures' thread: parked, the main thread holds the renderer; lent 2 times, asked "
                          "back 2;"),
              std::string::npos)
        << report;
}

TEST_F(HostPicturesTest, WatchdogSpeaksAtATenthAndThenEachSecondOfVirtualTime)
{
    plat::FakeClock fake(1'000 * msNs);
    plat::ScopedClock installed(fake);
    HostPictures::Reach reach;
    reach.writeEvent = [this](const std::string& text) { events.push_back(text); };
    HostPictures pictures(settings, presentation, reach);
    ASSERT_TRUE(pictures.startThread([](RenderLease& lease) {
        lease.askBackEvent()->wait();
        for (int ms = 0; ms < 2500; ms += 10) {
            plat::sleepNs(10 * msNs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }));
    pictures.lend();
    testing::internal::CaptureStdout();
    const double waited = pictures.recall("the program's end");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_GE(waited, 2500.0);
    EXPECT_EQ(pictures.watchdogReports(), 3u);
    ASSERT_EQ(events.size(), 3u);
    // The log says it once, with what the player can change; the record has every one.
    EXPECT_EQ(printed, "[pictures] " + events[0] +
                           ". The game waits while a picture takes this long; a lower modern.internal_scale draws "
                           "smaller pictures sooner, and renderer.thread off draws them on the game's own thread. "
                           "Said once: `threads` counts how often the watchdog spoke since\n");
    const int firstMs[] = {100, 1100, 2100};
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string head = "the pictures' thread has not handed the renderer back for ";
        ASSERT_EQ(events[i].rfind(head, 0), 0u) << events[i];
        const int ms = std::stoi(events[i].substr(head.size()));
        EXPECT_GE(ms, firstMs[i]);
        EXPECT_LT(ms, firstMs[i] + 150);
    }
    // The job is not the pictures' loop, so the loop stands outside.
    EXPECT_NE(events[0].find("it is not in its loop (the loop has ended, or not begun). The main thread waits for "
                             "it, wanting the renderer for the program's end"),
              std::string::npos);
    EXPECT_EQ(pictures.lastWatchdog(), events.back());
    EXPECT_DOUBLE_EQ(pictures.takeRecallWaitMs(), waited);
    EXPECT_EQ(pictures.takeRecallWaitMs(), 0.0);
    EXPECT_NE(pictures.threadsCommand("").find("the watchdog spoke 3 time(s); the last: " + events.back() + "\n"),
              std::string::npos);
}

// What the host's leaveForStop throws to leave the run's loop.
struct LeftForStop {};

TEST_F(HostPicturesTest, ARecallKeptWaitingByAPictureThatDoesNotComeEndsWhenTheStopIsAsked)
{
    std::promise<void> pictureDone;
    std::shared_future<void> done = pictureDone.get_future().share();
    int asks = 0;
    bool ending = false;
    HostPictures::Reach reach;
    // The stop is asked while the third look finds the picture still drawn.
    reach.stopAsked = [&asks, &ending](double) { return !ending && ++asks == 3; };
    reach.leaveForStop = [] { throw LeftForStop{}; };
    HostPictures pictures(settings, presentation, reach);
    ASSERT_TRUE(pictures.startThread([done](RenderLease&) { done.wait(); }));
    pictures.lend();

    EXPECT_THROW(pictures.recall("the game's vblank"), LeftForStop);
    EXPECT_EQ(asks, 3);
    // The renderer stays with the thread still drawing; nothing counts it taken back.
    EXPECT_TRUE(pictures.lease().lent());
    EXPECT_EQ(pictures.lease().counts().recalls, 0u);

    // The program's end takes it back once the picture is done, asking no stop.
    ending = true;
    pictureDone.set_value();
    pictures.end();
    EXPECT_FALSE(pictures.lease().lent());
    EXPECT_FALSE(pictures.lease().started());
    EXPECT_EQ(pictures.lease().counts().recalls, 1u);
    EXPECT_EQ(asks, 3);
}

} // namespace
} // namespace qv
