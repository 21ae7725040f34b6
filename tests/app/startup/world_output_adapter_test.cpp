// The host world through the host's output: what reaches the renderer in force (the stage's
// support, its name, the packages to upload, the poses as frames of their own, the overlay
// report) and what reaches a running scene trace (one world packet a refresh).
#include "app/startup/world_output_adapter.h"

#include "console/system.h"
#include "core/title_module.h"
#include "fake_renderer.h"
#include "render/capture/scene_capture.h"
#include "render/capture/scene_trace_packets.h"
#include "render/capture/scene_trace_writer.h"
#include "render/frame_input.h"
#include "temp_folder.h"
#include "world/host/host_world.h"
#include "world/host/scripted_title.h"
#include "world/render_settings/map_settings.h"
#include "world/stage/stage_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace qv {
namespace {

// Reads every scenery entry of a stage as a package of its own: a distinct address the
// renderer is handed and never reads through.
class SceneryAsPackages final : public SceneryReader {
public:
    bool readPackage(const std::string&, std::shared_ptr<const ModelPackage>& package, std::vector<std::string>&,
                     std::string&) const override
    {
        const auto owner = std::make_shared<std::byte>();
        package = {owner, reinterpret_cast<const ModelPackage*>(owner.get())};
        return true;
    }
};

// Model packages for a title that names no model registry: the world asks for none, and only
// hands over its stage's scenery.
class NoModelPackages final : public WorldPackages {
public:
    std::shared_ptr<WorldPackage> request(const std::string&) override { return nullptr; }
    std::shared_ptr<WorldPackage> requestQueued(const std::string&) override { return nullptr; }
    std::vector<std::shared_ptr<const ModelPackage>> takeFinished() override { return {}; }
    bool readRegistry(const std::string&, WorldRegistry&, std::string& reason) override
    {
        reason = "no registry here";
        return false;
    }
    const std::vector<std::array<Vector3, 3>>* groundTriangles(const StageFrame::Scenery&, uint64_t&) override
    {
        return nullptr;
    }
};

// Keeps the frames it is handed.
class FrameKeepingRenderer final : public test::FakeRenderer {
public:
    using FakeRenderer::FakeRenderer;
    void takeFrame(const FrameInput& frame) override
    {
        FakeRenderer::takeFrame(frame);
        frames.push_back(frame);
    }
    std::vector<FrameInput> frames;
};

// A host world over a plain stage folder, drawing through the host's output.
struct OutputWorldFixture {
    test::TempFolder folder{"output world"};
    SceneryAsPackages scenery;
    StageFolders folders{&scenery};
    NoModelPackages packages;
    HostWorld world{folders, &packages};
    System machine;
    test::MapSettings settings;
    test::ScriptedTitle title;
    std::shared_ptr<test::CallLog> log = std::make_shared<test::CallLog>();
    FrameKeepingRenderer d3d11{"d3d11", log, {"stage"}};
    test::FakeRenderer classic{"classic", log};
    RendererWorldOutput output{&d3d11};
    HostWorld::Host host;
    std::string stage = folder.root().string();

    OutputWorldFixture()
    {
        folder.write("stage.txt", "version 1\n");
        settings.values = {{"modern.world", "modern"}, {"modern.hud", "modern"}};
        host.machine = &machine;
        host.title = &title;
        host.describesWorld = true;
        host.settings = &settings;
        host.output = &output;
    }
    // A refresh that waits for its stage folder; true when it drew the world.
    bool refresh(uint64_t frame)
    {
        machine.frameCounter = frame;
        world.refresh(host, nullptr, false);
        return world.worldDrawn();
    }
    bool logged(const std::string& call) const { return std::find(log->begin(), log->end(), call) != log->end(); }
};

TEST(WorldOutputAdapterTest, EveryRefreshWritesOneWorldPacketToARunningTrace)
{
    OutputWorldFixture f;
    test::TempFolder traceFolder;
    SceneCapture capture;
    std::vector<DrawCmd> commands;
    SceneTraceWriter trace;
    std::string message;
    ASSERT_TRUE(trace.start(capture, &commands, traceFolder.path("run.psxgpu"), "QVDM_000.01", &message, {}, nullptr))
        << message;
    f.output.use(&f.d3d11, &trace);
    for (uint64_t frame = 1; frame <= 20; ++frame) {
        capture.frameEndHook(capture);
        // Every state of the refresh: not asked, no answer, an answer.
        f.settings.values["modern.world"] = frame % 5 == 0 ? "console" : "modern";
        f.host.describesWorld = frame % 7 != 0;
        if (frame % 3 == 0)
            f.title.answer.reset();
        else
            f.title.answer = test::cameraWorld(f.stage, frame);
        f.refresh(frame);
    }
    EXPECT_NE(f.world.report(f.host).find("world (modern.world): recording the title's answers, 20 so far (0 with a "
                                          "world frame's HUD read)\n"),
              std::string::npos);
    static_cast<void>(trace.stop());
    const test::TraceFile file = test::readSceneTrace(test::fileBytes(traceFolder.path("run.psxscene")));
    ASSERT_TRUE(file.whole);
    size_t worlds = 0;
    for (const test::TracePacket& packet : file.packets)
        worlds += packet.type == 23;
    EXPECT_EQ(worlds, 20u);
}

TEST(WorldOutputAdapterTest, APoseReachesTheRendererAsAFrameWithNoConsoleFrame)
{
    OutputWorldFixture f;
    f.title.answer = test::cameraWorld(f.stage, 1);
    ASSERT_TRUE(f.refresh(1)) << f.world.stepError();
    f.title.answer = test::cameraWorld(f.stage, 2, 4.0);
    ASSERT_TRUE(f.refresh(2)) << f.world.stepError();
    EXPECT_TRUE(f.d3d11.frames.empty()) << "the refresh's own frame goes by the host";

    ASSERT_TRUE(f.world.drawPose(2.5));
    ASSERT_EQ(f.d3d11.frames.size(), 1u);
    const FrameInput& frame = f.d3d11.frames[0];
    EXPECT_EQ(frame.frame, 2u);
    EXPECT_EQ(frame.stage, &f.world.stage());
    EXPECT_TRUE(frame.inBetween);
    EXPECT_TRUE(frame.otherThread) << "the pictures' thread may hand it";
    EXPECT_EQ(frame.gpu, nullptr);
    EXPECT_EQ(frame.capture, nullptr);

    // The poses go on to the renderer the last refresh that stepped drew with.
    FrameKeepingRenderer other{"d3d12", f.log, {"stage"}};
    f.output.use(&other, nullptr);
    f.title.answer = test::cameraWorld(f.stage, 3, 8.0);
    ASSERT_TRUE(f.refresh(3)) << f.world.stepError();
    ASSERT_TRUE(f.world.drawPose(3.5));
    ASSERT_EQ(other.frames.size(), 1u);
    EXPECT_EQ(other.frames[0].frame, 3u);
    EXPECT_EQ(f.d3d11.frames.size(), 1u);
}

TEST(WorldOutputAdapterTest, TheRendererInForceNamesItselfTakesTheSceneryAndReports)
{
    OutputWorldFixture f;
    f.folder.write("stage.txt", "version 1\nscenery ground\nscenery hills\n");
    f.output.use(&f.classic, nullptr);
    f.title.answer = test::cameraWorld(f.stage, 1);
    EXPECT_FALSE(f.refresh(1));
    EXPECT_EQ(f.world.status(), "the backend (classic) draws no stage");
    EXPECT_FALSE(f.world.report(f.host).ends_with("classic info\n"));
    EXPECT_FALSE(f.logged("classic info 'overlay'")) << "a renderer that draws no stage is not asked";

    f.output.use(&f.d3d11, nullptr);
    // Waiting, the step reads the folder; the next refresh hands its scenery over.
    f.title.answer = test::cameraWorld(f.stage, 2);
    ASSERT_TRUE(f.refresh(2)) << f.world.stepError();
    EXPECT_FALSE(f.logged("d3d11 addModels 2"));
    f.title.answer = test::cameraWorld(f.stage, 3);
    ASSERT_TRUE(f.refresh(3)) << f.world.stepError();
    EXPECT_TRUE(f.logged("d3d11 addModels 2")) << "the scenery is queued for upload";
    EXPECT_FALSE(f.logged("d3d11 takeModels")) << "no package of the registry has loaded";
    EXPECT_TRUE(f.world.report(f.host).ends_with("d3d11 info\n"));
    EXPECT_TRUE(f.logged("d3d11 info 'overlay'"));
}

TEST(WorldOutputAdapterTest, WithoutARendererTheReportStillTellsTheRecording)
{
    OutputWorldFixture f;
    test::TempFolder traceFolder;
    SceneTraceWriter trace;
    std::string reason;
    ASSERT_TRUE(trace.open(traceFolder.path("run.psxscene"), "QVDM_000.01", reason)) << reason;
    // The `world` command before a renderer has started.
    RendererWorldOutput reportOnly(nullptr, &trace);
    EXPECT_FALSE(reportOnly.drawsStage());
    f.host.output = &reportOnly;
    const std::string report = f.world.report(f.host);
    EXPECT_TRUE(report.starts_with("world (modern.world): recording the title's answers, 0 so far (0 with a world "
                                   "frame's HUD read)\n"))
        << report;
    EXPECT_TRUE(f.log->empty()) << "no renderer is asked for an overlay";

    RendererWorldOutput none;
    EXPECT_FALSE(none.recording());
    EXPECT_EQ(none.answerCounts().answers, 0u);
    static_cast<void>(trace.stop());
}

} // namespace
} // namespace qv
