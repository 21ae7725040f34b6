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
        {{true, true, false, 0, "no placed model has a triangle to trace"},
         "  rays: traced in software (the device has no inline ray queries), none this frame: no placed model has a "
         "triangle to trace\n"},
        {{true, false, true, 0, ""}, "  rays: the device's inline ray queries through the frame's top level\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raysLineText(c.state), c.text);
}

} // namespace
} // namespace qv
