#include "refused_files.h"
#include "temp_folder.h"
#include "world/stage/stage_folders.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qv {
namespace {

// A scenery reader that counts its calls, notes the reading thread's floating-point
// control, and, when closed, holds every reading until it is opened.
class GatedScenery : public SceneryReader {
public:
    bool readPackage(const std::string&, std::shared_ptr<const ModelPackage>&, std::vector<std::string>&,
                     std::string& reason) const override
    {
        calls++;
        control = floatControl();
        std::unique_lock<std::mutex> hold(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(hold, [&] { return open; });
        reason = "no packages in this test";
        returned++;
        return false;
    }
    void setOpen(bool value)
    {
        std::lock_guard<std::mutex> hold(mutex);
        open = value;
        changed.notify_all();
    }
    void waitEntered() const
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return entered; });
    }

    mutable std::atomic<int> calls{0};
    mutable std::atomic<int> returned{0};
    mutable std::atomic<uint32_t> control{0};

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable bool entered = false;
    bool open = true;
};

const char* kStageFile = "version 1\nframe 77\nsky_zenith 1 2 3\nsky_name dusk\ncamera_r 1 0 0 0 1 0 0 0 1\n"
                         "scenery pkg\n";

TEST(StageFoldersTest, TwoAskersShareOneFrame)
{
    test::TempFolder folder;
    folder.write("stage.txt", kStageFile);
    GatedScenery models;
    StageFolders folders(&models);
    std::shared_ptr<const StageFrame> a, b;
    std::string whyA, whyB;
    std::thread first([&] { a = folders.readStageFrameFile(folder.root().string(), &whyA); });
    std::thread second([&] { b = folders.readStageFrameFile(folder.root().string(), &whyB); });
    first.join();
    second.join();
    ASSERT_TRUE(a) << whyA;
    EXPECT_EQ(a, b);
    EXPECT_EQ(models.calls, 1);
    EXPECT_EQ(a->source, StageSource::stageFolder);
    EXPECT_EQ(a->frame, 77u);
    ASSERT_EQ(a->cameras.size(), 1u);
    EXPECT_EQ(a->scenery[0].why, "no packages in this test");
    EXPECT_STREQ(a->missing(StagePart::projection), "the folder states no projection");
    ASSERT_TRUE(a->hasSky);
    EXPECT_EQ(a->sky.hash, SkyRecord::hashOf(a->sky));
    EXPECT_NE(a->sky.hash, 0u);
}

TEST(StageFoldersTest, TheReadingSaysOnceWhichLinesOfStageTxtItSkipped)
{
    test::TempFolder folder;
    folder.write("stage.txt", "version 1\nhaze 1 2 3\nbamp_far 1 2 3\nsamera_r 1 0 0\n");
    StageFolders folders(nullptr);
    std::string why;
    testing::internal::CaptureStdout();
    std::shared_ptr<const StageFrame> frame = folders.readStageFrameFile(folder.root().string(), &why);
    std::shared_ptr<const StageFrame> again = folders.readStageFrameFile(folder.root().string(), &why);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(frame) << why;
    EXPECT_EQ(frame, again);
    EXPECT_TRUE(frame->hasHaze);
    EXPECT_EQ(log, "[stage] " + folder.root().string() +
                       "/stage.txt: line 3: `bamp_far` is no directive this build reads, so the line is skipped (2 "
                       "such lines)\n");

    // A scenery package that does not read is told with its reason.
    test::TempFolder second;
    second.write("stage.txt", "version 1\nscenery pkg\nscenery_name stand\n");
    GatedScenery models;
    StageFolders withModels(&models);
    testing::internal::CaptureStdout();
    frame = withModels.readStageFrameFile(second.root().string(), &why);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[stage] " + second.root().string() +
                  "/stage.txt: the scenery stand is left out: no packages in this test\n");
    ASSERT_TRUE(frame) << why;
}

TEST(StageFoldersTest, ReleasedFrameIsReadAgain)
{
    test::TempFolder folder;
    folder.write("stage.txt", "version 1\nframe 1\n");
    StageFolders folders;
    const std::string name = folder.root().string();
    auto frame = folders.readStageFrameFile(name, nullptr);
    ASSERT_TRUE(frame);
    folder.write("stage.txt", "version 1\nframe 2\n");
    EXPECT_EQ(folders.readStageFrameFile(name, nullptr)->frame, 1u) << "held frames are shared, not read again";
    {
        std::lock_guard<std::mutex> hold(folders.lock());
        EXPECT_EQ(folders.find(name), frame);
    }
    frame.reset();
    {
        std::lock_guard<std::mutex> hold(folders.lock());
        EXPECT_EQ(folders.find(name), nullptr) << "the dead entry goes";
    }
    frame = folders.readStageFrameFile(name, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frame, 2u);
    EXPECT_EQ(frame->sky.hash, 0u) << "a folder without a sky keeps a zero hash";
}

TEST(StageFoldersTest, FailedFolderReachesEveryWaiterThenIsForgotten)
{
    test::TempFolder folder;
    folder.write("stage.txt", "version 1\nscenery pkg\n");
    folder.write("environment.txt", "gamma 2\n");
    GatedScenery models;
    StageFolders folders(&models);
    const std::string name = folder.root().string();
    std::string whyA, whyB;
    std::shared_ptr<const StageFrame> a, b;
    std::thread first([&] { a = folders.readStageFrameFile(name, &whyA); });
    std::thread second([&] { b = folders.readStageFrameFile(name, &whyB); });
    first.join();
    second.join();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(whyA, name + "/environment.txt: missing version 2");
    EXPECT_EQ(whyB, whyA);
    folder.write("environment.txt", "version 2\n");
    auto frame = folders.readStageFrameFile(name, &whyA);
    ASSERT_TRUE(frame) << "the failure was not kept: " << whyA;
    EXPECT_TRUE(frame->environment.present);
}

// An environment.txt that is a pipe, a folder, a link to /dev/zero or far too large ends the
// folder's reading at once with the file named, rather than holding the folder being read.
TEST(StageFoldersTest, AnEnvironmentTxtThatIsNoFileFailsTheFolderAtOnce)
{
    test::TempFolder root;
    for (const test::SpecialFile& special : test::makeSpecialFiles(root.root(), "environment.txt")) {
        SCOPED_TRACE(special.kind);
        const std::filesystem::path folder = special.path.parent_path();
        root.write(folder.filename().string() + "/stage.txt", "version 1\n");
        StageFolders folders(nullptr);
        std::string why;
        std::shared_ptr<const StageFrame> frame;
        test::withinSeconds("reading the stage folder",
                            [&] { frame = folders.readStageFrameFile(folder.string(), &why); });
        EXPECT_FALSE(frame);
        EXPECT_EQ(why, "cannot read " + folder.string() + "/environment.txt");
        // Asked without waiting, as the world asks each frame, the reading ends with the reason.
        test::withinSeconds("asking for the stage folder", [&] {
            bool pending = true;
            while (pending)
                EXPECT_FALSE(folders.requestAsync(folder.string(), &why, pending));
        });
        EXPECT_EQ(why, "cannot read " + folder.string() + "/environment.txt");
    }
}

TEST(StageFoldersTest, AskingWithoutWaitingDuringTheRead)
{
    test::TempFolder folder;
    folder.write("stage.txt", kStageFile);
    GatedScenery models;
    models.setOpen(false);
    StageFolders folders(&models);
    const std::string name = folder.root().string();
    bool pending = false;
    std::string why;
    EXPECT_FALSE(folders.requestAsync(name, &why, pending));
    EXPECT_TRUE(pending);
    EXPECT_EQ(why, name + " is still being read");
    models.waitEntered();
    EXPECT_FALSE(folders.requestAsync(name, &why, pending));
    EXPECT_TRUE(pending);
    std::shared_ptr<StageFolders::Reading> reading;
    {
        std::lock_guard<std::mutex> hold(folders.lock());
        reading = folders.start(name);
    }
    models.setOpen(true);
    {
        std::unique_lock<std::mutex> hold(reading->lock);
        reading->signal.wait(hold, [&] { return reading->done; });
    }
    auto frame = folders.requestAsync(name, &why, pending);
    EXPECT_FALSE(pending);
    ASSERT_TRUE(frame) << why;
    EXPECT_EQ(folders.takeResult(name, reading, nullptr), frame) << "a late take finds the registered frame";
    EXPECT_EQ(models.calls, 1);
}

// The program's registry goes at its end while a folder may still be read: it waits for the
// reader, which reads the scenery through packages that go after it.
TEST(StageFoldersTest, TheRegistryWaitsForItsReaderBeforeItGoes)
{
    test::TempFolder folder;
    folder.write("stage.txt", kStageFile);
    GatedScenery models;
    models.setOpen(false);
    auto folders = std::make_unique<StageFolders>(&models);
    bool pending = false;
    EXPECT_FALSE(folders->requestAsync(folder.root().string(), nullptr, pending));
    EXPECT_TRUE(pending);
    models.waitEntered();
    std::atomic<bool> gone{false};
    std::thread ending([&] {
        folders.reset();
        gone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gone) << "the registry went with its reader inside the scenery";
    models.setOpen(true);
    ending.join();
    EXPECT_TRUE(gone);
    EXPECT_EQ(models.returned, 1);
}

TEST(StageFoldersTest, ReaderTakesTheStartersFloatControl)
{
    test::TempFolder folder;
    folder.write("stage.txt", kStageFile);
    GatedScenery models;
    StageFolders folders(&models);
    const uint32_t saved = floatControl();
    // Round toward zero and flush denormals: not what a new thread starts with.
    const uint32_t asked = (saved & ~0x6000u) | 0x6000u | 0x8040u;
    setFloatControl(asked);
    const uint32_t inForce = floatControl();
    auto frame = folders.readStageFrameFile(folder.root().string(), nullptr);
    setFloatControl(saved);
    ASSERT_TRUE(frame);
    EXPECT_EQ(models.control.load() & 0xFFC0u, inForce & 0xFFC0u);
    EXPECT_NE(inForce & 0xFFC0u, saved & 0xFFC0u);
}

} // namespace
} // namespace qv
