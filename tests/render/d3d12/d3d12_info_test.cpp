#include "d3d12_renderer_rig.h"
#include "temp_folder.h"

#include "render/d3d12/d3d12_model_pass.h"

#include <regex>

namespace qv::test {
namespace {

class D3D12InfoTest : public D3D12RendererRig {
protected:
    // The main report with the times measured on this machine left out.
    static std::string steady(const std::string& text)
    {
        return std::regex_replace(std::regex_replace(text, std::regex(R"([0-9]+\.[0-9] ms)"), "0.0 ms"),
                                  std::regex(R"(([^.0-9])[0-9]+ ms)"), "$010 ms");
    }
};

TEST_F(D3D12InfoTest, EveryTopicInItsOrder)
{
    auto renderer = make();
    start(*renderer);
    const std::string main = steady(renderer->info(""));
    ASSERT_EQ(main.rfind("d3d12: adapter ", 0), 0u) << main;

    struct Topic {
        std::string topic;
        std::string answer; // empty: the main report
    };
    const Topic topics[] = {
        {"depth 12", "usage: renderer info depth X Y (a VRAM coordinate)\n"},
        {"depth 12 40", "no resolved depth yet\n"},
        {"dumpdepth d.bmp", "no resolved depth yet: it is made when a frame with a depth buffer draws a world\n"},
        {"overlay", "    2D: no frame of the title's state yet\n"},
        {"frames", "frames: not kept on this backend yet\n"},
        {"batches5 2", "batches: not kept on this backend yet\n"},
        {"Frames", ""},
        {"models", "  models: no model pass on this backend\n"},
        {"ground 1", "usage: renderer info ground X Z\n"},
        {"ground 1 2", "no ground loaded\n"},
        {"motorway 1", "usage: renderer info motorway X Z\n"},
        {"motorway 1 2", "no ground loaded\n"},
        {"rtdepth", "  ray-traced depth of the models (phase 6): asked: the next frame the models draw checks it - ask "
                    "again after it\n"},
        {"rtdepth forest", "  ray-traced depth of the near forest (phase 6): asked: the next frame the models draw "
                           "checks it - ask again after it\n"},
        {"rtdepth sky", ""},
        {"modeldump m", "modeldump: not kept on this backend yet\n"},
        {"forestrt 3", "forestrt: not kept on this backend yet\n"},
        {"terraindump t", "terraindump: not kept on this backend yet\n"},
        {"hazedump h", "hazedump: not kept on this backend yet\n"},
        {"dumpmotion m", "dumpmotion: not kept on this backend yet\n"},
        {"dumpvrs v", "dumpvrs: not kept on this backend yet\n"},
        {"dumpset s", "dumpset: not kept on this backend yet\n"},
        {"dumpguides g", "dumpguides: not kept on this backend yet\n"},
        {"dumpmirror m", "dumpmirror: not kept on this backend yet\n"},
        {"cputime", "no cpu timings yet: no frame has been presented\n"},
        {"cputime worst 0", "no cpu timings yet: no frame has been presented\n"},
        {"cputime clear", "cpu timings cleared\n"},
        {"gputime probes on", "gpu probes on, timings cleared\n"},
        {"gputime probes", "gpu probes off, timings cleared\n"},
        {"gputime clear", "gpu timings cleared\n"},
        {"d3d12 refuse", "d3d12: no limit\n"},
        {"d3d12 refuse 4096", "d3d12: committed textures over 4096 bytes are refused from now\n"},
        {"d3d12 refuse x", "d3d12: no limit\n"},
        {"d3d12 timing on", "d3d12 timing: not kept on this backend yet\n"},
        {"reflex", "reflex: not available\n"},
        {"jumps", "jumps: not kept on this backend yet\n"},
        {"d3d12", "d3d12: not kept on this backend yet\n"},
        {"d3d12x", ""},
        {"unknown", ""},
    };
    for (const Topic& t : topics)
        EXPECT_EQ(steady(renderer->info(t.topic)), t.answer.empty() ? main : t.answer) << t.topic;
    EXPECT_FALSE(renderer->impl().timing.probesOn());
    // The textures topic with no export words is the textures report.
    const std::string textures = renderer->info("textures");
    EXPECT_FALSE(textures.empty());
    EXPECT_NE(steady(textures), main);
    EXPECT_NE(renderer->info("hud"), main);
    // The programs made at the start, each one line after the head.
    const std::string shaders = renderer->info("shaders");
    EXPECT_TRUE(std::regex_match(shaders, std::regex("d3d12 shaders: dxbc; the store [^\n]*; ([0-9]+) programs, [0-9]+ "
                                                     "from the store, [0-9.]+ ms\n(    [^\n]*\n)+")))
        << shaders;
}

TEST_F(D3D12InfoTest, TheCacheTopicsAskThePathTracer)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(renderer->info("cache"),
              "  the radiance cache (docs/PT_MODE.md 32): none this frame: no model pass on this backend\n");
    impl.createModelPrograms();
    ASSERT_TRUE(impl.models);
    EXPECT_EQ(renderer->info("cache"), "  the radiance cache (docs/PT_MODE.md 32): none this frame: not asked\n    "
                                       "its counts: asked - the next frame the path draws counts them; ask again "
                                       "after it\n");
    EXPECT_TRUE(impl.models->radianceCache().countsAsked());
    // The model topic: the pass's report, then its smoke and flames, then the insets.
    impl.models->state().world.reason = "no placed models";
    impl.models->state().world.drew = false;
    const std::string models = renderer->info("models");
    EXPECT_EQ(models.rfind("model pass: cannot draw: no placed models\n", 0), 0u) << models;
    EXPECT_NE(models.find("  smoke and flames: 0 puffs and wisps, 0 pieces of ribbon, 0 flames, 0 streak quads\n"),
              std::string::npos)
        << models;
    renderer->info("rtdepth world");
    EXPECT_TRUE(impl.models->depthCheck().asked);
    EXPECT_EQ(impl.models->depthCheck().target, RtCheckTarget::World);
}

TEST_F(D3D12InfoTest, TheCpuTimesAreFollowedByTheNamedPartsWhichReadingClears)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.frameTimes.named.add("hud shapes", 2.0);
    renderer->present(PresentAsk{});
    const std::string first = renderer->info("cputime");
    EXPECT_EQ(first.rfind("cpu, ms per frame over 1 frames: ", 0), 0u) << first;
    EXPECT_NE(first.find("\ncpu, what those parts are made of, ms a frame over the 1 frames since this was last "
                         "read: hud shapes 2.000"),
              std::string::npos)
        << first;
    const std::string second = renderer->info("cputime");
    EXPECT_EQ(second.find("what those parts are made of"), std::string::npos) << second;
}

TEST_F(D3D12InfoTest, TheLinearTargetsAreWrittenRaw)
{
    auto renderer = make();
    start(*renderer);
    TempFolder folder("d3d12_info_linear");
    const std::string answer = renderer->info("dumplinear " + folder.root().string());
    // Before the first frame neither the meter nor the atmosphere's tables are made.
    EXPECT_EQ(answer, "no linear targets made yet\n");
}

} // namespace
} // namespace qv::test
