// The host pictures with a display pacer: real lends to the pictures' loop on its thread, the
// loop's record back in the pacer after the recall, and the scheduled poses with their log.
#include "app/pictures/host_pictures.h"

#include "app/settings/graphics_settings.h"

#include "app/pacing/pacer_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace qv::test {
namespace {

// A renderer whose picture shows the world as last posed: 32 x 20 pixels whose colour and
// one bright column follow the world time.
class WorldRenderer : public PacedRenderer {
public:
    using PacedRenderer::PacedRenderer;

    bool readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override
    {
        width = 32;
        height = 20;
        const auto step = uint32_t(posedAt * 32.0 + 0.5);
        pixels.assign(width * height, 0x00102030u + (step & 0xFF) * 0x010101u);
        for (uint32_t y = 0; y < height; ++y)
            pixels[y * width + step % width] = 0x00FFFFFFu;
        return true;
    }

    double posedAt = 0.0;
};

struct PicturesFixture : PacerFixture {
    PicturesFixture()
    {
        auto made = std::make_unique<WorldRenderer>("d3d12", calls);
        world = made.get();
        set.add(std::move(made));
        set.currentIndex = 1;
        display(60);
        world->caps.maxSyncInterval = 4;
        world->caps.lendable = true;
        world->stats.refreshHz = 60;
    }

    HostPictures::Reach reach()
    {
        HostPictures::Reach r;
        r.frameCounter = [this] { return frame; };
        r.pose = [this](double at) {
            world->posedAt = at;
            poses.fetch_add(1);
            return true;
        };
        r.dataEnd = [] { return 1e9; };
        r.takeLentFrame = [this] { ++lentFrames; };
        return r;
    }

    // A paced vblank of the engine's world whose pictures may go to a thread.
    void pacedVblank(uint64_t at)
    {
        frame = at;
        pacer.setRefresh(2, 0.0, VrrState::Unanswered, true);
        pacer.setWorldMode(true);
        pacer.setPictureThread(true);
        pacer.beginFrame(at, false, double(at), true);
        pacer.waitTick();
    }

    // A vblank of the engine's world that the display does not pace, its own picture posed at `at`.
    void unpacedVblank(uint64_t vblank, double at)
    {
        frame = vblank;
        world->posedAt = at;
        pacer.setWorldMode(true);
        pacer.beginFrame(vblank, false, at, true);
    }

    GraphicsSettings settings;
    WorldRenderer* world = nullptr;
    uint64_t frame = 0;
    std::atomic<int> poses{0};
    int lentFrames = 0;
};

TEST(HostPicturesLendTest, ARealThreadLendsLoopsAndGivesItsRecordToThePacerAtTheRecall)
{
    PicturesFixture f;
    HostPictures pictures(f.settings, f.set, f.reach());
    f.pacedVblank(10);
    const uint64_t ownPresents = f.pacer.state().worldPresents; // the vblank's own, by this thread
    pictures.lendPictures(f.pacer, true);
    ASSERT_TRUE(pictures.lease().lent());
    EXPECT_TRUE(f.pacer.state().lent);
    EXPECT_EQ(f.lentFrames, 1);
    EXPECT_EQ(pictures.rendererName(), "d3d12") << "from the cache while lent";
    EXPECT_TRUE(pictures.lease().lent());
    EXPECT_EQ(pictures.unaskedRecalls(), 0u);
    // The first turn of a lend presents; give the thread time for it.
    for (int i = 0; i < 200 && f.poses.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const std::string report = pictures.threadsCommand("");
    EXPECT_FALSE(pictures.lease().lent());
    EXPECT_NE(report.find("as this was asked the pictures' thread was "), std::string::npos) << report;
    EXPECT_NE(report.find("the pictures' loop: 1 lends run, "), std::string::npos) << report;
    EXPECT_NE(report.find("the pictures' thread: parked, the main thread holds the renderer; lent 1 times, asked "
                          "back 1;"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("PresentCaps::lendable"), std::string::npos) << report;
    EXPECT_GE(pictures.loop().totals().presented, 1u);
    EXPECT_EQ(f.pacer.state().worldPresents - ownPresents, pictures.loop().totals().presented);
    EXPECT_TRUE(f.pacer.state().presented);
    EXPECT_GE(pictures.takeRecallWaitMs(), 0.0);

    // The next vblank recalls first: nothing is lent, and the pacer takes no record.
    const uint64_t presents = f.pacer.state().presents;
    EXPECT_EQ(pictures.recall("the game's vblank"), 0.0);
    EXPECT_EQ(f.pacer.state().presents, presents);
}

TEST(HostPicturesLendTest, OffMakesNoThreadAndARefusingBackendIsNamedAndNoted)
{
    // With the performance record's note on the thread before the first lend and after it.
    const std::string notStarted = "on, and not started: no vblank's pictures have been the thread's to make";
    const std::string notLendable =
        "on, but the backend in force does not say its frames may be lent: one picture a tick while it is";
    struct Case {
        const char* setting;
        bool lendable;
        bool started;
        bool refusedLine;
        std::string noteBefore, noteAfter;
    };
    const Case cases[] = {
        {"off", true, false, false, "off", "off"},
        {"on", false, false, true, notLendable, notLendable},
        {"Off", true, true, false, notStarted, "on"},
    };
    for (const Case& c : cases) {
        PicturesFixture f;
        f.settings.values["renderer.thread"] = c.setting;
        f.world->caps.lendable = c.lendable;
        HostPictures pictures(f.settings, f.set, f.reach());
        f.pacedVblank(3);
        EXPECT_EQ(pictures.threadNote(f.pacer), c.noteBefore) << c.setting;
        pictures.lendPictures(f.pacer, true);
        EXPECT_EQ(pictures.lease().started(), c.started) << c.setting;
        pictures.recall("the game's vblank");
        EXPECT_EQ(pictures.threadNote(f.pacer), c.noteAfter) << c.setting;
        const std::string report = pictures.threadsCommand("");
        EXPECT_EQ(report.find("(PresentCaps::lendable): it is lent to none\n") != std::string::npos, c.refusedLine)
            << report;
    }
}

TEST(HostPicturesLendTest, AHeldGamesPictureRecallsAndPresentsUnlessRenderingIsPaused)
{
    for (const bool paused : {false, true}) {
        PicturesFixture f;
        HostPictures::Reach reach = f.reach();
        reach.renderPaused = [paused] { return paused; };
        HostPictures pictures(f.settings, f.set, reach);
        f.pacedVblank(3);
        pictures.lendPictures(f.pacer, true);
        ASSERT_TRUE(pictures.lease().lent());
        pictures.presentHeld();
        EXPECT_FALSE(pictures.lease().lent());
        EXPECT_EQ(pictures.heldPresents(), paused ? 0u : 1u);
        EXPECT_EQ(f.calls->back() == "d3d12 present -1", !paused) << f.calls->back();
    }
}

// Scheduled poses of five vblanks drawn with the thread setting given; the log's text.
std::string posesLogOf(const std::string& threadSetting, const TempFolder& temp, const std::string& name)
{
    PicturesFixture f;
    f.settings.values["renderer.thread"] = threadSetting;
    f.settings.values["debug.poses_log"] = temp.path(name + "/poses.txt");
    f.settings.values["debug.poses_dump"] = "2:2";
    std::filesystem::create_directories(temp.path(name));
    HostPictures pictures(f.settings, f.set, f.reach());
    EXPECT_EQ(pictures.posesAsked(), 0);
    f.settings.values["debug.poses"] = "3";
    EXPECT_EQ(pictures.posesAsked(), 3);
    for (uint64_t vblank = 1; vblank <= 5; ++vblank) {
        pictures.recall("the game's vblank");
        f.unpacedVblank(vblank, double(vblank) - 0.75);
        pictures.scheduledPoses(f.pacer, 3);
        EXPECT_EQ(pictures.lease().started(), threadSetting != "off");
        EXPECT_FALSE(pictures.lease().lent()) << "the poses are drawn before the game goes on";
        pictures.countVblank();
    }
    pictures.end();
    EXPECT_EQ(f.pacer.state().worldPresents, 20u);
    return temp.read(name + "/poses.txt");
}

TEST(HostPicturesLendTest, ScheduledPosesInLockstepGiveTheSameLogInEveryRun)
{
    TempFolder temp;
    const std::string first = posesLogOf("lockstep", temp, "a");
    const std::string second = posesLogOf("lockstep", temp, "b");
    const std::string mainThread = posesLogOf("off", temp, "c");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, mainThread) << "drawn by the main thread, the poses are the same pictures";
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 20);
    // Each vblank's own picture, then its three poses a quarter of a vblank apart.
    EXPECT_EQ(first.substr(0, first.find(' ', first.find(' ', first.find(' ') + 1) + 1)), "1 0 0.250000");
    EXPECT_NE(first.find("\n1 1 0.500000 "), std::string::npos);
    EXPECT_NE(first.find("\n1 3 1.000000 "), std::string::npos);
    EXPECT_NE(first.find("\n5 3 5.000000 "), std::string::npos);
    EXPECT_EQ(first.find(" 0000000000000000 "), std::string::npos) << "every picture was read back";
    for (int index = 0; index <= 3; ++index)
        EXPECT_TRUE(temp.exists("a/pose_f000002_" + std::to_string(index) + ".bmp")) << index;
    EXPECT_FALSE(temp.exists("a/pose_f000001_0.bmp"));
    EXPECT_FALSE(temp.exists("a/pose_f000003_0.bmp"));
}

TEST(HostPicturesLendTest, PosesDrawnAfterTheGameMovedOnCarryTheFaultWhenAskedTo)
{
    TempFolder temp;
    PicturesFixture f;
    f.settings.values["renderer.thread"] = "on";
    f.settings.values["debug.poses_fault"] = "on";
    f.settings.values["debug.poses_log"] = temp.path("poses.txt");
    HostPictures::Reach reach = f.reach();
    // The first pose, asked while the game is still in its vblank, waits until the game has gone
    // on to the next.
    std::promise<void> entered;
    std::promise<void> movedOn;
    std::shared_future<void> gone = movedOn.get_future().share();
    reach.pose = [&f, &entered, gone](double at) {
        if (f.poses.fetch_add(1) == 0) {
            entered.set_value();
            gone.wait();
        }
        f.world->posedAt = at;
        return true;
    };
    HostPictures pictures(f.settings, f.set, reach);
    f.unpacedVblank(1, 0.25);
    pictures.scheduledPoses(f.pacer, 3);
    EXPECT_TRUE(pictures.lease().lent()) << "the main thread goes on";
    entered.get_future().wait();
    pictures.countVblank();
    movedOn.set_value();
    pictures.recall("the game's vblank");
    const std::string log = temp.read("poses.txt");
    EXPECT_NE(log.find("1 0 0.250000 "), std::string::npos) << log;
    EXPECT_NE(log.find("\n1 1 0.500000 "), std::string::npos) << "asked before the game moved on\n" << log;
    EXPECT_NE(log.find("\n1 2 0.781250 "), std::string::npos) << log;
    EXPECT_NE(log.find("\n1 3 1.031250 "), std::string::npos) << log;
}

} // namespace
} // namespace qv::test
