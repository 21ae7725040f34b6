#include "render/d3d12/rays/d3d12_rays_line.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(D3D12RaysLineTest, TheLineSaysHowTheRaysWereTracedAndWhyNotThisFrame)
{
    struct Case {
        RaysLineState state;
        const char* text;
    };
    const Case cases[] = {
        {{}, "  rays: none asked\n"},
        {{true, true, true, 96, ""},
         "  rays: traced in software through the placed models' 96 triangles (the device has no inline ray queries)\n"},
        {{true, true, true, 144, "", "the occlusion", true},
         "  rays (the occlusion): traced in software through the placed models' 144 triangles and the ground by its "
         "maps (the device has no inline ray queries)\n"},
        {{true, true, true, 144, "", "the sun's shadows", true, 1236},
         "  rays (the sun's shadows): traced in software through the placed models' 144 triangles and the world's "
         "1236 triangles and the ground by its maps (the device has no inline ray queries)\n"},
        {{true, true, false, 0, "no placed model has a triangle to trace"},
         "  rays: traced in software (the device has no inline ray queries), none this frame: no placed model has a "
         "triangle to trace\n"},
        {{true, false, true, 0, ""}, "  rays: the device's inline ray queries through the frame's top level\n"},
        {{true, true, true, 4, "", "the sun's shadows and the reflections"},
         "  rays (the sun's shadows and the reflections): traced in software through the placed models' 4 triangles "
         "(the device has no inline ray queries)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raysLineText(c.state), c.text);
}

// Each word the programs read names its feature once it is on, the path tracer last when it
// drew, the list joined in order.
TEST(D3D12RaysLineTest, WhatWasTracedIsReadFromTheFrameBlocksWords)
{
    struct Case {
        Float4 rt, rt2, rt10;
        bool pathTracer;
        const char* text;
    };
    const Case cases[] = {
        {{}, {}, {}, false, ""},
        {{1, 16, 0, 0}, {}, {}, false, "the sun's shadows"},
        {{0, 0, 0, 0}, {1, 0.25f, 0, 0}, {}, false, "the reflections"},
        {{1, 16, 4, 1}, {1, 0.25f, 0, 0}, {}, false, "the sun's shadows, the reflections and the occlusion"},
        {{0, 0, 4, 0}, {0, 0, 3, 1}, {1, 256, 0, 2}, false, "the occlusion, the probes and the light at each pixel"},
        {{0, 0, 0, 1}, {0, 0.25f, 0, 3}, {0, 0, 1, 0}, false, ""}, // words beside the switches name nothing
        {{}, {}, {}, true, "the path tracer"},
        {{1, 16, 4, 1},
         {1, 0.25f, 0, 0},
         {1, 256, 0, 2},
         true,
         "the sun's shadows, the reflections, the occlusion, the probes, the light at each pixel and the path tracer"},
    };
    for (const Case& c : cases) {
        ModelFrame block;
        block.mfRt = c.rt;
        block.mfRt2 = c.rt2;
        block.mfRt10 = c.rt10;
        EXPECT_EQ(tracedByRay(block, c.pathTracer), c.text);
    }
}

} // namespace
} // namespace qv
