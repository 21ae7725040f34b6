// The model pass's lines on its work by ray: the by-ray line's words for each part switched
// on, the line absent with no frame and no reason while the table's and the buildings' lines
// stay, and the buildings' median and last box met.
#include "render/reports/model_by_ray_lines.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

ModelByRayRecord tracedFrame()
{
    ModelByRayRecord r;
    r.ranThisFrame = true;
    r.frames = 12;
    r.topInstances = 2;
    r.spheres = 2;
    r.eye = {1.25, -2.0, 3.5};
    return r;
}

TEST(ModelByRayLinesTest, TheWordsOfEachPartSwitchedOn)
{
    const std::string tail = "; 12 frames (the ground took the models' shadow in 0); 2 instances in the models' top "
                             "level (2 spheres about them for the ground's rays), and 0 of the world's with them in a "
                             "second (less the eye 1.2 -2.0 3.5), 0 structures (made in 0 ms on the CPU in all, the "
                             "last asset's 0); 0 structures built, 0 of them over one in place\n";
    struct Case {
        float sun, occlusion, reflections, gi, pixelRays;
        bool cache;
        const char* words;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 0, false, ", the sun's shadow (renderer.rt_shadows), reflections (renderer.rt_reflections)"},
        {0, 4, 1, 0, 0, false, ", the occlusion (renderer.rt_ao), reflections (renderer.rt_reflections)"},
        {0, 4, 0, 0, 0, false, ", the occlusion (renderer.rt_ao)"},
        {0, 0, 0, 1, 0, false, ", global illumination (renderer.rt_gi, 256 rays a probe, 7 frames)"},
        {0, 0, 0, 1, 2, true,
         ", global illumination (renderer.rt_gi, 256 rays a probe, 7 frames; at each pixel 2 rays, 32 frames kept, "
         "off (renderer.path_tracing); the radiance cache (SHaRC 1.6.5) 2097152 entries, 5 frames; the lamps' "
         "shadows none)"},
        {0, 0, 0, 1, 2, false,
         ", global illumination (renderer.rt_gi, 256 rays a probe, 7 frames; at each pixel 2 rays, 32 frames kept, "
         "off (renderer.path_tracing); no radiance cache: not asked; the lamps' shadows none)"},
    };
    for (const Case& c : cases) {
        ModelByRayRecord r = tracedFrame();
        r.sunShadow = c.sun;
        r.occlusion = c.occlusion;
        r.reflections = c.reflections;
        r.gi = c.gi;
        r.probeRays = 256;
        r.giFrames = 7;
        r.pixelRays = c.pixelRays;
        r.framesKept = 32;
        r.pathRefusal = "off (renderer.path_tracing)";
        r.cacheRuns = c.cache;
        r.cacheFrames = 5;
        r.cacheWhyNot = "not asked";
        r.lampShadows = "none";
        EXPECT_EQ(modelByRayLines(r), "  by ray (phase 6): this frame" + std::string(c.words) + tail) << c.words;
    }
    ModelByRayRecord refused = tracedFrame();
    refused.ranThisFrame = false;
    refused.whyNot = "no placed model has a triangle to trace";
    refused.programs = "csModelRtDepth: not made";
    const std::string line = modelByRayLines(refused);
    EXPECT_EQ(line.rfind("  by ray (phase 6): not this frame: no placed model has a triangle to trace; 12 frames", 0),
              0u)
        << line;
    EXPECT_NE(line.find("over one in place; the programs by ray: csModelRtDepth: not made\n"), std::string::npos)
        << line;
}

TEST(ModelByRayLinesTest, WithNoFrameByRayTheTableAndTheBuildingsStandAlone)
{
    ModelByRayRecord r;
    EXPECT_EQ(modelByRayLines(r), "");
    r.tableBuilt = true;
    r.geometries = 3;
    r.views = 5;
    r.tableFirst = 900;
    // Largest sizes 10, 40 and 20: the median is 20.
    r.boxes = {{0, 0, 0, 10, 2, 3}, {0, 0, 0, 4, 40, 4}, {-20, 0, 0, 0, 1, 1}};
    r.columns = 4;
    r.rows = 2;
    r.cellSize = 30;
    r.reach = 1.5f;
    r.largestRadius = 2.25f;
    r.lastMet = "the last met: box 1, 0 0 0 to 4 40 4, a model's centre at 1 2 3";
    const std::string lines = "    reflections' table: 3 geometries, 5 views in the frame's block from heap index 900\n"
                              "    the world's buildings in the occlusion: not this frame; %s frames with one within "
                              "its reach of a model (the largest model's sphere 2.2 units, the reach 1.50; 3 boxes "
                              "where they stand, 20 units across at the median, 4x2 cells of 30 units)\n";
    const auto with = [&](const char* frames) {
        std::string text = lines;
        text.replace(text.find("%s"), 2, frames);
        return text;
    };
    EXPECT_EQ(modelByRayLines(r), with("0"));
    r.nearFrames = 3;
    r.occlusion = 4;
    std::string met = with("3");
    met.replace(met.find("not this frame"), 14, "this frame");
    EXPECT_EQ(modelByRayLines(r), met + "      the last met: box 1, 0 0 0 to 4 40 4, a model's centre at 1 2 3\n");
}

} // namespace
} // namespace qv
