#include "core/title_frame_answers.h"
#include "core/title_module.h"
#include "render/capture/depth_law.h"
#include "render/frame/fog_bands.h"
#include "render/frame/fog_pass.h"
#include "render/frame/scene_resolve.h"
#include "render/frame/scene_resolve_binding.h"
#include "render/sky/fog.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace qv {
namespace {

TEST(FogBandTest, DepthsOfALaw)
{
    struct Case {
        const char* name;
        int32_t dqa, dqb;
        uint32_t h;
        uint64_t uses;
        int64_t clear, full;
    };
    const Case cases[] = {
        {"a law", -256, 2 << 24, 1000, 1, 500, 1000},
        {"no slope", 0, 2 << 24, 1000, 1, 0, 0},
        {"no lens", -256, 2 << 24, 0, 1, 0, 0},
        {"unseen", -256, 2 << 24, 1000, 0, 0, 0},
        // The offset already passes the complete level: the law never comes nearer.
        {"offset beyond the level", 256, 2 << 24, 1000, 1, 0, 0},
        // Rounded to the nearest: 1000 * 65536 / 196608 = 333.33 and 1000 * 65536 / 131072.
        {"rounded", -256, 3 << 24, 1000, 1, 333, 500},
    };
    for (const Case& c : cases) {
        DepthCue cue;
        cue.dqa = c.dqa;
        cue.dqb = c.dqb;
        cue.h = c.h;
        cue.uses = c.uses;
        EXPECT_EQ(cue.depthAt(0), c.clear) << c.name;
        EXPECT_EQ(cue.depthAt(4096), c.full) << c.name;
    }
}

TEST(FogBandTest, ClearAndFullDepthsFromSettingsTitleAndCue)
{
    struct Case {
        const char* name;
        float start, end, far;
        bool extended;
        bool titleBand;
        float clear, full;
    };
    const Case cases[] = {
        {"the cue's own", -1, -1, 0, false, false, 500, 1000},
        {"shares of the cue's complete depth", 0.5f, 1.0f, 0, false, false, 500, 1000},
        {"shares of the far setting", 0.5f, 1.0f, 8000, false, false, 4000, 8000},
        {"screen depths", 2.5f, 900, 8000, false, false, 2.5f, 900},
        {"extended twice as far", 0.5f, -1, 8000, true, false, 8000, 2000},
        {"the title's band", -1, -1, 0, false, true, 300, 600},
        {"the settings over the title's", 2.5f, -1, 0, false, true, 2.5f, 600},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.fog = true;
        options.fogStart = c.start;
        options.fogEnd = c.end;
        options.fogFar = c.far;
        options.drawDistanceExtended = c.extended;
        options.extendedDrawDistance = 200.0f;
        FogBand band;
        band.options = &options;
        band.cue = farLaw();
        if (c.titleBand) {
            band.titleBand = true;
            band.titleStart = 300;
            band.titleEnd = 600;
        }
        EXPECT_FLOAT_EQ(band.clearDepth(), c.clear) << c.name;
        EXPECT_FLOAT_EQ(band.fullDepth(), c.full) << c.name;
    }
}

TEST(FogBandTest, WhenTheBandApplies)
{
    FogBand band;
    band.cue = farLaw();
    EXPECT_FALSE(band.applies()) << "no options";
    RendererOptions options;
    band.options = &options;
    EXPECT_FALSE(band.applies()) << "modern.fog is off";
    options.fog = true;
    EXPECT_FALSE(band.hasBand());
    EXPECT_TRUE(band.applies()) << "the console's own law";
    band.cue.dqa = 0;
    EXPECT_FALSE(band.applies());

    // A stated band applies when it ends beyond where it starts.
    options.fogCurve = 0.0f;
    EXPECT_TRUE(band.hasBand());
    EXPECT_FALSE(band.applies()) << "the law gives no depths";
    options.fogStart = 100.0f;
    options.fogEnd = 50.0f;
    EXPECT_FALSE(band.applies());
    options.fogEnd = 150.0f;
    EXPECT_TRUE(band.applies());
}

TEST(FogBandTest, MetricAndColour)
{
    struct Shape {
        bool given, planar, titleStates, titleRadial, radial;
    };
    for (const Shape s : {Shape{false, false, true, true, true}, Shape{false, false, false, true, false},
                          Shape{true, true, true, true, false}, Shape{true, false, false, false, true}}) {
        RendererOptions options;
        options.fogShapeGiven = s.given;
        options.fogPlanar = s.planar;
        FogBand band;
        band.options = &options;
        band.titleBand = true;
        band.titleMetricStated = s.titleStates;
        band.titleRadial = s.titleRadial;
        EXPECT_EQ(band.radial(), s.radial);
    }

    const float fifth = 51.0f / 255.0f;
    RendererOptions options;
    FogBand band;
    band.options = &options;
    band.cue = farLaw();
    EXPECT_EQ(band.colour(), (std::array<float, 3>{1.0f, fifth, 0.0f})) << "the law's far colour";
    band.hazePresent = true;
    band.haze[0] = 51;
    band.titleBand = true;
    band.titleOwnColour = true;
    EXPECT_EQ(band.colour(), (std::array<float, 3>{fifth, 0.0f, 0.0f})) << "the stage's own haze";
    options.fogColour = 0x00FF33;
    EXPECT_EQ(band.colour(), (std::array<float, 3>{0.0f, 1.0f, fifth})) << "the setting's colour";
}

TEST(FogBandTest, StageRecordsAreTakenOnceAFrame)
{
    StageFrame stage;
    stage.hasRamp = true;
    stage.ramp[0] = -256;
    stage.ramp[1] = 2 << 24;
    stage.rampH = 1000;
    stage.rampEvents = 12;
    stage.rampShare = 0.75;
    stage.rampDistinct = 3;
    stage.rampOverflow = true;
    stage.hasHaze = true;
    stage.haze[2] = 9;
    FogBand band;
    band.lastFrameBatches = 5;
    band.takeStageFrame(stage);
    EXPECT_EQ(band.cue.depthAt(4096), 1000);
    EXPECT_EQ(band.cueShare, 0.75);
    EXPECT_EQ(band.cueRecords, 3u);
    EXPECT_TRUE(band.cueOverflow);
    EXPECT_EQ(band.haze[2], 9);
    EXPECT_EQ(band.framesWithCue, 1u);
    EXPECT_EQ(band.lastFrameBatches, 0u);

    // A frame without a cue falls back to the title's default cue, here none.
    stage.hasRamp = false;
    stage.hasHaze = false;
    band.takeStageFrame(stage);
    band.takeStageFrame(stage);
    EXPECT_EQ(band.cue.depthAt(4096), 0);
    EXPECT_FALSE(band.applies());
    EXPECT_EQ(band.framesWithoutCue, 2u);
    EXPECT_FALSE(band.hazePresent);
}

// The title's default cue as the scene resolve's binding takes it from the title.
class DefaultCueTitle : public TitleModule {
public:
    bool defaultDepthCue(TitleDepthCue& cue) override
    {
        cue.dqa = -128;
        cue.dqb = 2 << 24;
        cue.h = 500;
        cue.farColour[1] = 160;
        return true;
    }
};

TEST(FogBandTest, ARepeatedCueIsTakenOnceAndAStoppedOneFallsBackToTheTitlesDefault)
{
    RendererOptions options;
    auto scene = std::make_unique<SceneResolve>();
    DefaultCueTitle title;
    bindSceneResolve(*scene, &options, &title);
    ASSERT_TRUE(scene->fog.hasDefaultCue);
    const int64_t defaultFull = scene->fog.defaultCue.depthAt(4096);
    ASSERT_GT(defaultFull, 0);

    StageFrame& stage = scene->stage;
    stage.hasRamp = true;
    stage.ramp[0] = -256;
    stage.ramp[1] = 2 << 24;
    stage.rampH = 1000;
    stage.rampEvents = 12;
    struct Step {
        const char* what;
        bool ramp;
        int32_t dqa;
        uint64_t takes;
        int64_t full;
    };
    const Step steps[] = {
        {"the title's cue", true, -256, 1, 1000},
        {"the same cue again: not taken again", true, -256, 1, 1000},
        {"none this frame: the default", false, 0, 1, defaultFull},
        {"none again: the default stays", false, 0, 1, defaultFull},
        {"the cue once more", true, -256, 2, 1000},
        {"a cue that differs", true, -512, 3, 2000},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        stage.hasRamp = step.ramp;
        stage.ramp[0] = step.dqa;
        updateFromDepthCue(*scene);
        EXPECT_EQ(scene->fog.cueTakes, step.takes);
        EXPECT_EQ(scene->fog.cue.depthAt(4096), step.full);
        EXPECT_EQ(scene->fog.cue.dqa, step.ramp ? step.dqa : -128);
    }
    EXPECT_EQ(scene->fog.cue.farColour[1], 0) << "the title's own law, not the default's colour";

    // The folder standing for the world without a cue of its own takes the default.
    auto folder = std::make_shared<StageFrame>();
    scene->folderLookup.stage = folder;
    scene->folderGround = true;
    updateFromDepthCue(*scene);
    ASSERT_TRUE(scene->folderBand);
    EXPECT_EQ(scene->folderFog.cue.dqa, -128);
    EXPECT_EQ(scene->folderFog.cue.farColour[1], 160);
}

TEST(FogBandTest, UpdateTakesTheTitleBandAndTheFoldersBand)
{
    RendererOptions options;
    auto scene = std::make_unique<SceneResolve>();
    scene->options = &options;
    scene->caps.fogComposite = 1;
    scene->stage.hasFogBand = true;
    scene->stage.fogBand = {10.0f, 200.0f, 1.0f, true, true, false};
    scene->stage.groundReach = 640.0f;
    scene->washed = true;

    updateFromDepthCue(*scene);
    EXPECT_EQ(scene->fog.options, &options);
    EXPECT_TRUE(scene->fog.canComposite);
    EXPECT_FALSE(scene->fog.titleBand) << "the scene resolve takes no bands";
    EXPECT_FALSE(scene->washed);
    EXPECT_EQ(&scene->bandInForce(), &scene->fog);

    scene->takesStageBand = true;
    updateFromDepthCue(*scene);
    EXPECT_TRUE(scene->fog.titleBand);
    EXPECT_EQ(scene->fog.titleEnd, 200.0f);
    EXPECT_EQ(scene->fog.titleReach, 640.0f);
    EXPECT_TRUE(scene->fog.radial());
    scene->stage.hasFogBand = false;
    updateFromDepthCue(*scene);
    EXPECT_FALSE(scene->fog.titleBand) << "the band stopped";

    // The folder standing for the title's world gives its own band.
    auto folder = std::make_shared<StageFrame>();
    folder->hasFogBand = true;
    folder->fogBand.end = 900.0f;
    scene->folderLookup.stage = folder;
    updateFromDepthCue(*scene);
    EXPECT_FALSE(scene->folderBand) << "its ground was not taken";
    scene->folderGround = true;
    updateFromDepthCue(*scene);
    EXPECT_TRUE(scene->folderBand);
    EXPECT_EQ(&scene->bandInForce(), &scene->folderFog);
    EXPECT_EQ(scene->folderFog.titleEnd, 900.0f);
}

TEST(FogBandTest, ShaderConstants)
{
    using V = std::array<float, 4>;
    struct Case {
        const char* name;
        bool fog;
        float start, end, curve;
        bool extended;
        bool flat;
        bool titleBand;
        float titleCurve;
        V expected;
    };
    // The law ramps from 500 to 1000: level = 2 - 1000 / depth.
    const Case cases[] = {
        {"the console's law, fog off", false, -1, -1, -1, false, false, false, -1, V{-1000, 2, 0, 0}},
        {"the console's law", true, -1, -1, -1, false, false, false, -1, V{-1000, 2, 0, 1}},
        {"the console's law twice as far", true, -1, -1, -1, true, false, false, -1, V{-2000, 2, 0, 1}},
        {"a stated band without a curve", true, 100, 300, -1, false, false, false, -1, V{100, 0.005f, 1, 1}},
        {"curve 0 is raised, not the console's law", true, 100, 300, 0, false, false, false, -1,
         V{100, 0.005f, 0.01f, 1}},
        {"the settings' curve", true, 100, 300, 2.5f, false, false, false, 4, V{100, 0.005f, 2.5f, 1}},
        {"the title's curve, radial", true, 100, 300, -1, false, false, true, 3, V{100, 0.005f, 3, 2}},
        {"the title band, radial", true, -1, -1, -1, false, false, true, 0, V{300, 1.0f / 300, 0.01f, 2}},
        {"flat settings over a radial title", true, -1, -1, -1, false, true, true, -1, V{300, 1.0f / 300, 1, 1}},
        {"ends before it starts", true, 300, 100, -1, false, false, false, -1, V{300, 0, 1, 0}},
        {"a stated band twice as far", true, 100, 300, -1, true, false, false, -1, V{200, 0.0025f, 1, 1}},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.fog = c.fog;
        options.fogStart = c.start;
        options.fogEnd = c.end;
        options.fogCurve = c.curve;
        options.drawDistanceExtended = c.extended;
        options.extendedDrawDistance = 200.0f;
        options.fogShapeGiven = c.flat;
        options.fogPlanar = c.flat;
        FogBand band;
        band.options = &options;
        band.cue = farLaw();
        if (c.titleBand) {
            band.titleBand = true;
            band.titleStart = 300;
            band.titleEnd = 600;
            band.titleCurve = c.titleCurve;
            band.titleMetricStated = true;
            band.titleRadial = true;
        }
        const V got = band.shaderConstants();
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.name << " [" << i << "]";
    }
    FogBand unset;
    EXPECT_EQ(unset.shaderConstants(), (std::array<float, 4>{})) << "no options, no law";
}

TEST(FogBandTest, AtmospherePassConstants)
{
    using V = std::array<float, 4>;
    struct Case {
        const char* name;
        bool environment, fog, radial;
        V expected;
    };
    const Case cases[] = {
        {"planar band", false, true, false, V{100, 0.005f, 1, 3}},
        {"radial band", false, true, true, V{100, 0.005f, 1, 4}},
        {"the stage's environment", true, true, true, V{0, 0, -1, 3}},
        {"no band applies", false, false, true, V{0, 0, -1, 3}},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.fog = c.fog;
        options.fogStart = 100;
        options.fogEnd = 300;
        options.fogShapeGiven = true;
        options.fogPlanar = !c.radial;
        FogBand band;
        band.options = &options;
        AtmoStage atmosphere;
        atmosphere.environmentPresent = c.environment;
        const V got = fogPassConstants(atmosphere, band);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.name << " [" << i << "]";
    }
}

TEST(FogBandTest, ComposeChoosesTheHaze)
{
    using V = std::array<float, 4>;
    const V haze{1.0f, 51.0f / 255.0f, 0.0f, 0.0f};
    const V behind{0, 0, 0, 1};
    const V bandA{-1000, 2, 0, 1};
    const V skyA{0, 0, -1, 3};
    struct Case {
        const char* name;
        bool fog;
        bool askSkyHaze;
        float skyHaze;
        bool composite, canComposite, depth, backdrop, extended;
        V fogA, fogB;
        bool fogOn, fogDepth;
    };
    const Case cases[] = {
        {"neither", false, false, 1, false, true, true, false, false, V{}, V{}, false, false},
        {"the band mixes toward its colour", true, false, 1, false, true, true, false, false, bandA, haze, false,
         false},
        {"composite asked and possible", true, false, 1, true, true, false, false, false, bandA, behind, true, false},
        {"composite asked, with depth", true, false, 1, true, true, true, false, false, bandA, behind, true, true},
        {"composite asked, not possible", true, false, 1, true, false, true, true, true, V{-2000, 2, 0, 1}, haze, false,
         false},
        {"extended past a backdrop", true, false, 1, false, true, true, true, true, V{-2000, 2, 0, 1}, behind, true,
         true},
        {"extended, no backdrop", true, false, 1, false, true, true, false, true, V{-2000, 2, 0, 1},
         V{1.0f, 51.0f / 255.0f, 0, 0}, false, false},
        {"a backdrop without the extended distance", true, false, 1, false, true, true, true, false, bandA, haze, false,
         false},
        {"a backdrop without depth", true, false, 1, false, true, false, true, true, V{-2000, 2, 0, 1}, haze, false,
         false},
        {"the sky haze over the band", true, true, 0.5f, true, true, true, false, false, skyA, behind, false, false},
        {"sky haze asked but set to 0", true, true, 0, false, true, true, false, false, bandA, haze, false, false},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.fog = c.fog;
        options.fogColourBlend = c.composite;
        options.depth = c.depth;
        options.drawDistanceExtended = c.extended;
        options.extendedDrawDistance = 200.0f;
        options.skyHaze = c.skyHaze;
        auto scene = std::make_unique<SceneResolve>();
        scene->options = &options;
        scene->atmosphere.options = &options;
        scene->atmosphere.environmentPresent = true;
        scene->caps.fogComposite = c.canComposite;
        scene->skyMarksAtGround.ownGradient = c.backdrop;
        updateFromDepthCue(*scene);
        scene->fog.cue = farLaw();

        const FogPass pass = FogBand::compose(*scene, options, c.askSkyHaze, false, 0.0f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(pass.batch.fogA[i], c.fogA[i]) << c.name << " fogA[" << i << "]";
            EXPECT_FLOAT_EQ(pass.batch.fogB[i], c.fogB[i]) << c.name << " fogB[" << i << "]";
        }
        EXPECT_EQ(pass.fogOn, c.fogOn) << c.name;
        EXPECT_EQ(pass.fogDepth, c.fogDepth) << c.name;
    }
}

TEST(FogBandTest, ComposeFillsTheBlockInOrder)
{
    RendererOptions options;
    auto scene = std::make_unique<SceneResolve>();
    options.trueColour = false;
    FogPass pass = FogBand::compose(*scene, options, true, true, 0.25f);
    BatchConstants expected;
    expected.mode = {2, 1, 1, 1};
    expected.texB = {1, 1, 0, 0};
    expected.depthA = {0, 0.0625f, 1, 0.5f};
    expected.texD = {1, 1, 0.25f, 0};
    const auto same = [](const BatchConstants& a, const BatchConstants& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    EXPECT_TRUE(same(pass.batch, expected)) << "no fog, no sky haze, the texD value given";

    options.trueColour = true;
    pass = FogBand::compose(*scene, options, false, false, 0.25f);
    expected.mode[3] = 0;
    expected.texD = {1, 0, 0, 0};
    EXPECT_TRUE(same(pass.batch, expected)) << "true colour, no texD value";

    // The stage folder's band is read when the frame took one.
    options.fog = true;
    auto folder = std::make_shared<StageFrame>();
    folder->hasFogBand = true;
    folder->fogBand.start = 10.0f;
    folder->fogBand.end = 20.0f;
    scene->options = &options;
    scene->folderLookup.stage = folder;
    scene->folderGround = true;
    updateFromDepthCue(*scene);
    pass = FogBand::compose(*scene, options, false, false, 0.0f);
    EXPECT_FLOAT_EQ(pass.batch.fogA[0], 10.0f);
    EXPECT_FLOAT_EQ(pass.batch.fogA[1], 0.1f);
}

} // namespace
} // namespace qv
