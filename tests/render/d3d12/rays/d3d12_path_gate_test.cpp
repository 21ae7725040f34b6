#include "render/d3d12/rays/d3d12_path_gate.h"
#include "render/d3d12/rays/d3d12_path_report.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

PathSettings onSettings()
{
    PathSettings s;
    s.asked = true;
    s.rayTracing = true;
    s.advancedMode = true;
    return s;
}

PathGateFrame openFrame()
{
    PathGateFrame f;
    f.dxil = true;
    f.inlineRays = true;
    f.advancedWorld = true;
    f.opaqueLitByFrame = true;
    f.programs = true;
    f.subPrograms = true;
    f.moverPrograms = true;
    f.topLevelWithTable = true;
    f.viewport = {0, 0, 640, 360};
    f.scissor = {0, 0, 640, 360};
    f.targetWidth = 640;
    f.targetHeight = 360;
    f.typedUavLoads = true;
    f.pathLight = true;
    f.pathLightWidth = 640;
    f.pathLightHeight = 360;
    return f;
}

struct ReasonCase {
    const char* name;
    std::function<void(PathSettings&, PathGateFrame&)> change;
    const char* reason;
};

TEST(PathTracerGateTest, EveryReasonInItsOrder)
{
    const ReasonCase cases[] = {
        {"not asked", [](PathSettings& s, PathGateFrame&) { s.asked = false; }, "off (renderer.path_tracing)"},
        {"another mode", [](PathSettings& s, PathGateFrame&) { s.advancedMode = false; },
         "asked, and this mode never draws it: it is the advanced mode's"},
        {"held off", [](PathSettings& s, PathGateFrame&) { s.rayTracing = false; },
         "held off by the ray-tracing switch (renderer.ray_tracing off)"},
        {"DXBC", [](PathSettings&, PathGateFrame& f) { f.dxil = false; },
         "the backend traces no rays: it takes Direct3D 12, DXIL and inline ray queries (DXR 1.1)"},
        {"tier 1.0", [](PathSettings&, PathGateFrame& f) { f.inlineRays = false; },
         "the backend traces no rays: it takes Direct3D 12, DXIL and inline ray queries (DXR 1.1)"},
        {"traced in software",
         [](PathSettings&, PathGateFrame& f) {
             f.dxil = f.inlineRays = false;
             f.softwareRays = true;
         },
         ""},
        {"modern world", [](PathSettings&, PathGateFrame& f) { f.advancedWorld = false; },
         "not the advanced world: it lights by the stage's sky and sun through the atmosphere, in linear light"},
        {"console look", [](PathSettings&, PathGateFrame& f) { f.opaqueLitByFrame = false; },
         "no opaque call is shaded by the frame's light (every one by the console's)"},
        {"msaa 4", [](PathSettings&, PathGateFrame& f) { f.samples = 4; },
         "4 samples a pixel (modern.msaa): it takes one - modern.msaa 1, or DLSS, which draws the world at one"},
        {"programs failed",
         [](PathSettings&, PathGateFrame& f) {
             f.programs = false;
             f.programsFailure = "program csPath: error";
         },
         "its programs: program csPath: error"},
        {"programs not made", [](PathSettings&, PathGateFrame& f) { f.programs = false; }, "its programs: not made"},
        {"no top level", [](PathSettings&, PathGateFrame& f) { f.topLevelWithTable = false; },
         "no top level with its geometry table this frame"},
        {"inset viewport",
         [](PathSettings&, PathGateFrame& f) {
             f.viewport = {10.5f, 4.0f, 320.7f, 200.0f};
         },
         "the world's viewport (10,4 320x200) is not the whole of its target (640x360; the G-buffer is the "
         "viewport's)"},
        {"open", [](PathSettings&, PathGateFrame&) {}, ""},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathSettings s = onSettings();
        PathGateFrame f = openFrame();
        c.change(s, f);
        PathTracerGate gate;
        ModelFrame block;
        block.mfRt10[3] = 1.0f;
        gate.gate(s, f, block);
        EXPECT_EQ(gate.reason(), c.reason);
        EXPECT_EQ(gate.on(), std::string(c.reason).empty());
        // The light at each pixel by ray stands down only for the path tracer.
        EXPECT_EQ(block.mfRt10[3], gate.on() ? 0.0f : 1.0f);
        if (!gate.on()) {
            EXPECT_EQ(pathTracerText(gate, {}), c.reason);
        }
    }
}

TEST(PathTracerGateTest, SamplesTextKeepsTheMsaaCount)
{
    PathSettings s = onSettings();
    s.msaa = 4;
    PathGateFrame f = openFrame();
    f.samples = 4;
    PathTracerGate gate;
    ModelFrame block;
    gate.gate(s, f, block);
    EXPECT_EQ(gate.samplesText(), "one sample a pixel (modern.msaa 4 keeps its value for when the path is off)");
    EXPECT_EQ(gate.reason().substr(0, 2), "4 ");
}

TEST(PathTracerGateTest, BeforeTheFirstFrameTheReportIsTheInitialReason)
{
    EXPECT_EQ(pathTracerText(PathTracerGate{}, {}), "off (renderer.path_tracing)");
}

TEST(PathTracerGateTest, FlagsWordFollowsTheSettings)
{
    PathSettings s = onSettings();
    s.bounces = 5;
    s.cache = true;
    s.matte = true;
    s.lamps = PathLampMode::Ris8;
    s.noSun = true;
    s.hitView = pathHitViewOf("depth_gap");
    PathGateFrame f = openFrame();
    f.lightGrid = true;
    f.gridEmitters = 3;
    PathTracerGate gate;
    ModelFrame block;
    gate.gate(s, f, block);
    const uint32_t expected = 5 | kPtCache | kPtMatte | kPtMis | kPtRis | kPtFirefly | kPtNoSun | kPtRisFew | kPtCones |
                              kPtMirrors | kPtEmit | (7u << kPtHitViewShift);
    EXPECT_EQ(gate.flags(), expected);
    EXPECT_EQ(block.mfDbg[3], float(expected));
    EXPECT_TRUE(gate.studyView());
    EXPECT_EQ(gate.subsample(), "every pixel traced (debug.pt_subsample off)");

    // ReSTIR DI lamps: no plain RIS, so no emitters either.
    s.lamps = pathLampModeOf("restir");
    gate.gate(s, f, block);
    EXPECT_EQ(gate.flags() & (kPtRis | kPtRisFew | kPtEmit), 0u);
}

TEST(PathTracerGateTest, SubsampleAndMoversNeedRayReconstructionWithoutTheMean)
{
    EXPECT_EQ(subsampleText(true, false, true, false, true),
              "every pixel traced: three of four only where Ray Reconstruction denoises");
    EXPECT_EQ(subsampleText(true, true, false, false, true),
              "every pixel traced: three of four only where plain RIS lights the lamps (ReSTIR DI's reuse wants every "
              "pixel's reservoir)");
    EXPECT_EQ(subsampleText(true, true, true, true, true),
              "every pixel traced: a still view's mean (debug.pt_accumulate)");
    EXPECT_EQ(subsampleText(true, true, true, false, false), "every pixel traced: its program was not made");
    EXPECT_EQ(subsampleText(true, true, true, false, true), "");

    PathSettings s = onSettings();
    s.subsample = true;
    s.moverShade = true;
    PathGateFrame f = openFrame();
    f.rayReconstruction = true;
    f.movingBodies = 2;
    PathTracerGate gate;
    ModelFrame block;
    gate.gate(s, f, block);
    EXPECT_TRUE(gate.flags() & kPtSub);
    EXPECT_TRUE(gate.flags() & kPtRr);
    EXPECT_FALSE(gate.flags() & kPtMovers); // every pixel must be traced for the movers
    s.subsample = false;
    gate.gate(s, f, block);
    EXPECT_TRUE(gate.flags() & kPtMovers);
    // Accumulating turns both off.
    s.accumulate = true;
    s.subsample = true;
    gate.gate(s, f, block);
    EXPECT_FALSE(gate.flags() & (kPtMovers | kPtSub | kPtFirefly));
}

TEST(PathTracerGateTest, NotAccumulatingTexts)
{
    PathSettings s = onSettings();
    PathGateFrame f = openFrame();
    PathTracerGate gate;
    ModelFrame block;
    gate.gate(s, f, block);
    EXPECT_EQ(gate.notAccumulatingText(), "not accumulating (debug.pt_accumulate off)");
    s.accumulate = true;
    f.typedUavLoads = false;
    gate.gate(s, f, block);
    EXPECT_FALSE(gate.accumulating());
    EXPECT_EQ(gate.notAccumulatingText(), "not accumulating: the device cannot read back the RGBA32_FLOAT mean where "
                                          "it adds to it (typed UAV loads)");
}

// Runs the gate once a frame and counts a frame of the mean after each, as the passes do.
struct MeanRig {
    PathSettings settings = onSettings();
    PathGateFrame frame = openFrame();
    ModelFrame block{};
    PathTracerGate gate;
    PathDrawRecord record{};

    MeanRig()
    {
        settings.accumulate = true;
        record.key = 42;
        frame.draws = {&record, 1};
    }
    void run()
    {
        gate.gate(settings, frame, block);
        gate.countMeanFrame();
    }
};

TEST(PathTracerGateTest, TheMeanGoesOnUntilSomethingMoves)
{
    MeanRig rig;
    rig.run();
    EXPECT_EQ(rig.gate.lastRestart(), "begun");
    EXPECT_EQ(rig.block.mfDbg[2], 1.0f);
    rig.run();
    rig.run();
    EXPECT_EQ(rig.block.mfDbg[2], 3.0f);
    EXPECT_EQ(rig.gate.restarts(), 1u);

    // Words that change every frame without moving the picture do not restart it.
    rig.block.mfNrd[3] = 17.0f;
    rig.block.mfPrev0[1] = 2.0f;
    rig.block.mfProj[2] = 0.3f;
    rig.run();
    EXPECT_EQ(rig.gate.restarts(), 1u);

    rig.block.mfR0[0] = 0.5f; // the camera turned
    rig.run();
    EXPECT_EQ(rig.gate.lastRestart(), "the frame's R[0] moved");
    EXPECT_EQ(rig.block.mfDbg[2], 1.0f);

    rig.block.mfLens[2] = 2.0f;
    rig.run();
    EXPECT_EQ(rig.gate.lastRestart(), "the frame's lens[2] moved");

    rig.frame.placementWords[3] = 9; // the frame's own lens words alone
    rig.run();
    EXPECT_EQ(rig.gate.lastRestart(), "the lens or the viewport moved");

    rig.record.placement[12] = 4.0f; // a model moved
    rig.run();
    EXPECT_EQ(rig.gate.lastRestart(), "the models or the lights moved");

    rig.run();
    rig.frame.pathLightWidth = 320; // the window was resized
    rig.run();
    EXPECT_EQ(rig.gate.lastRestart(), "the models or the lights moved");
    EXPECT_EQ(rig.gate.restarts(), 6u);
    EXPECT_EQ(rig.gate.framesInMean(), 1u);
}

TEST(PathTracerGateTest, BlockFieldNames)
{
    EXPECT_EQ(frameBlockFieldName(0), "R[0]");
    EXPECT_EQ(frameBlockFieldName(62), "lens[2]");
    EXPECT_EQ(frameBlockFieldName(335), "light[255]");
    EXPECT_EQ(frameBlockFieldName(415), "prev[19]");
    EXPECT_EQ(frameBlockFieldName(551), "water[87]");
    EXPECT_EQ(frameBlockFieldName(552), "float 552");
}

TEST(PathTracerGateTest, PlainProgramsOnAutoOnlyForPlainRisFrames)
{
    ModelFrame block;
    PlainPathAsk ask;
    ask.cacheFillMean = true;
    const uint32_t plain = kPtMis | kPtRis | kPtCones | kPtMirrors | 3 | kPtEmit;
    EXPECT_TRUE(plainPathWanted(ask, plain, block));
    EXPECT_FALSE(plainPathWanted(ask, plain & ~kPtRis, block));
    block.mfDbg[2] = 2.0f; // a running mean
    EXPECT_FALSE(plainPathWanted(ask, plain, block));
    ask.programs = 1;
    EXPECT_TRUE(plainPathWanted(ask, 0, block));
    ask.worldInTopLevel = true;
    EXPECT_FALSE(plainPathWanted(ask, 0, block));
}

TEST(PathTracerReportTest, OneBounceAndTheCacheTexts)
{
    PathSettings s = onSettings();
    s.bounces = 1;
    PathTracerGate gate;
    ModelFrame block;
    gate.gate(s, openFrame(), block);
    PathPassRecord passes;
    passes.pathFrames = 12;
    passes.cacheOn = true;
    passes.cacheLeastRay = 1.0f;
    passes.cacheMoverRay = 1.5f;
    passes.denoiserReason = "not denoised";
    EXPECT_EQ(pathTracerText(gate, passes),
              "on, 12 frames drawn, one sample a pixel - at each pixel's own surface the sun by one ray to a point of "
              "its disc, every lamp by plain RIS, its cell walked (debug.pt_lamps ris; each lamp its rectangle), no "
              "glowing surface sampled as a light, its own glow; then up to 1 bounce (diffuse, specular or the coat's, "
              "drawn by their light; at each the sun and one lamp, the lamps' specular weighed against a bounce "
              "meeting the lamp (MIS); the live sky where a ray meets nothing; SHaRC past the first rough bounce, a "
              "ray as long as 1.73 cells (debug.rt_cache_least_ray), a moving body asked as any other "
              "(debug.rt_cache_mover_ray), filled by each surface's light toward the ray (debug.rt_cache_fill)); the "
              "air between; the firefly filter on; every pixel traced (debug.pt_subsample off), in two passes (the "
              "first surface's own light, then the bounces from it), its mirror-like lobes at every pixel, texture "
              "levels at hits by the ray's cone; not denoised; not accumulating (debug.pt_accumulate off)");
}

TEST(PathTracerReportTest, RestirLampsRayReconstructionAndTheMean)
{
    PathSettings s = onSettings();
    s.lamps = PathLampMode::Permute;
    s.accumulate = true;
    s.mirrors = false;
    PathGateFrame f = openFrame();
    PathTracerGate gate;
    ModelFrame block;
    gate.gate(s, f, block);
    gate.countMeanFrame();
    gate.gate(s, f, block);
    gate.countMeanFrame();
    PathPassRecord passes;
    passes.rtxdiStaged = true;
    passes.cacheReason = "off";
    passes.cacheMoverRay = 8.0f;
    passes.denoiserReason = "not denoised: the still view's mean (debug.pt_accumulate)";
    const std::string text = pathTracerText(gate, passes);
    EXPECT_NE(text.find("every lamp by ReSTIR DI (RTXDI 3.1's fused spatiotemporal resampling with its permutation "
                        "sampling, debug.pt_lamps permute; each lamp its rectangle)"),
              std::string::npos);
    EXPECT_NE(text.find("no radiance cache (off)"), std::string::npos);
    EXPECT_NE(text.find("no firefly filter in the mean"), std::string::npos);
    EXPECT_NE(text.find("its lobes all drawn by chance (debug.pt_mirrors off)"), std::string::npos);
    EXPECT_NE(text.find("accumulating: 2 frames in the mean, started again 1 times (the last: begun)"),
              std::string::npos);

    s.accumulate = false;
    f.rayReconstruction = true;
    gate.gate(s, f, block);
    passes.rayReconstructionFrames = 4;
    passes.rtxdiStaged = false;
    passes.rtxdiReason = "no lamps in the frame";
    const std::string rr = pathTracerText(gate, passes);
    EXPECT_NE(rr.find("Ray Reconstruction denoises it (4 frames; its first bounce's lobe by white noise; its guides "
                      "not written: the passes' guides are not set, debug.rr_guides)"),
              std::string::npos);
    EXPECT_NE(rr.find("no lamps (no lamps in the frame)"), std::string::npos);
}

} // namespace
} // namespace qv
