// The renderer info words both backends answer alike, as one table of words and answers.
#include "render/reports/info_words.h"

#include "render/pictures/texture_export.h"
#include "render/present/gpu_timing.h"
#include "render/present/present_timings.h"
#include "world/city/plan/city_set.h"
#include "world/ground/drawable_stage.h"
#include "world/ground/terrain_stage.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(InfoWordsTest, TheTableOfWordsAndTheirAnswers)
{
    PresentTimings presents;
    GpuTiming gpu;
    TextureExport exporter;
    TerrainStage stage{TerrainStageTasks{}};
    InfoWordSources sources;
    sources.presentTimings = &presents;
    sources.gpuTiming = &gpu;
    sources.textureExport = &exporter;
    sources.terrain = &stage;
    uint32_t texturesAsked = 0;
    sources.texturesInputs = [&texturesAsked] {
        ++texturesAsked;
        TexturesReportInputs in;
        in.packStatus = "  texture pack: the one of the test\n";
        return in;
    };
    const auto frame = [&presents](double build) {
        presents.phases = {build, 0, 0, 0, 0, 0};
        presents.record(1, 1);
    };

    const std::string textures = "  texture pack: the one of the test\n"
                                 "  framebuffer feedback: this backend does not read its own pictures "
                                 "(SceneResolve::Caps::feedback), so a sprite "
                                 "reading an earlier frame is drawn from the console's copy\n";
    const std::string noCpu = "no cpu timings yet: no frame has been presented\n";
    const std::string noGpu =
        "no gpu timings yet: this backend's clock gave us no queries, or no frame has come back\n";
    const struct {
        const char* words;
        std::optional<std::string> answer; // none: not a shared word
        std::function<void()> before;
    } cases[] = {
        {"cputime", noCpu, {}},
        {"cputime worst", noCpu, {}},
        {"cputime clear", "cpu timings cleared\n", [&] { frame(2); }},
        {"cputime", noCpu, {}},
        {"cputime worst 0",
         "the 3 costliest of 3 frames, ms:\n"
         "  present 1 (game frame 1): 3.000 - build 3.000, textures 0.000, draw 0.000, scan-out 0.000, present "
         "0.000, gpu wait 0.000\n"
         "  present 1 (game frame 1): 2.000 - build 2.000, textures 0.000, draw 0.000, scan-out 0.000, present "
         "0.000, gpu wait 0.000\n"
         "  present 1 (game frame 1): 1.000 - build 1.000, textures 0.000, draw 0.000, scan-out 0.000, present "
         "0.000, gpu wait 0.000\n",
         [&] { frame(1), frame(3), frame(2); }},
        {"cputime worst 1",
         "the 1 costliest of 3 frames, ms:\n"
         "  present 1 (game frame 1): 3.000 - build 3.000, textures 0.000, draw 0.000, scan-out 0.000, present "
         "0.000, gpu wait 0.000\n",
         {}},
        {"cputimes",
         "cpu, ms per frame over 3 frames: build 2.000 (p50 2.000, p95 3.000, worst 3.000), textures 0.000 (p50 "
         "0.000, p95 0.000, worst 0.000), draw 0.000 (p50 0.000, p95 0.000, worst 0.000), scan-out 0.000 (p50 0.000, "
         "p95 0.000, worst 0.000), present 0.000 (p50 0.000, p95 0.000, worst 0.000), gpu wait 0.000 (p50 0.000, p95 "
         "0.000, worst 0.000), all 2.000 (p50 2.000, p95 3.000, worst 3.000)\n",
         {}},
        {"gputime", noGpu, {}},
        {"gputime clear", "gpu timings cleared\n", {}},
        {"gputime probes on", "gpu probes on, timings cleared\n", {}},
        {"gputime probes off", "gpu probes off, timings cleared\n", {}},
        {"gputime probes on now", "gpu probes on, timings cleared\n", {}},
        {"gputime probes", "gpu probes off, timings cleared\n", {}},
        {"textures", textures, {}},
        {"textures export", "renderer info textures export DIR [FRAMES]\n", {}},
        {"textures something", textures, {}},
        {"ground", std::nullopt, {}},
        {"ground 12", "usage: renderer info ground X Z\n", {}},
        {"ground a b", "usage: renderer info ground X Z\n", {}},
        {"ground 12 -4", "no ground loaded\n", {}},
        {"motorway 1", "usage: renderer info motorway X Z\n", {}},
        {"motorway 1 2", "no ground loaded\n", {}},
        {"Cputime", std::nullopt, {}},
        {"textures1", std::nullopt, {}},
        {"Textures", std::nullopt, {}},
        {"", std::nullopt, {}},
        {"batches 0 4", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        if (c.before)
            c.before();
        const std::optional<std::string> answer = sharedInfoWord(c.words, sources);
        ASSERT_EQ(answer.has_value(), c.answer.has_value()) << c.words;
        if (!answer)
            continue;
        EXPECT_EQ(*answer, *c.answer) << c.words;
    }
    EXPECT_FALSE(gpu.probesOn());
    EXPECT_EQ(texturesAsked, 2u);
}

TEST(InfoWordsTest, WithoutTheirSourcesTheWordsSayThereIsNothing)
{
    InfoWordSources none;
    EXPECT_EQ(*sharedInfoWord("cputime clear", none), "no cpu timings yet: no frame has been presented\n");
    EXPECT_EQ(*sharedInfoWord("gputime", none),
              "no gpu timings yet: this backend's clock gave us no queries, or no frame has come back\n");
    EXPECT_EQ(*sharedInfoWord("ground 1 2", none), "no ground loaded\n");
    EXPECT_TRUE(sharedInfoWord("textures", none)->starts_with("  "));
}

TEST(InfoWordsTest, TheMotorwayWordTellsTheDesignLineNearestThePoint)
{
    TerrainStage stage{TerrainStageTasks{}};
    test::holdDrawableGround(stage);
    stage.city = std::make_unique<CitySet>();
    DesignLine line;
    line.points = {0, 0, -40, 200, 0, -40};
    line.pointFlags = {1, 1}; // held up above the ground
    line.length = 50;
    stage.design.designLines = {line};
    InfoWordSources sources;
    sources.terrain = &stage;
    EXPECT_EQ(*sharedInfoWord("motorway 100 20", sources),
              "line 0 (the motorway, 50 m) 25 m along, 5.0 m from the point: surface 40 units up (10.0 m over the "
              "ground's 0), on piers; 3 express and 0 collector lanes each way; 35.3 m wall to wall\n");
}

} // namespace
} // namespace qv
