#include "world/atmosphere/atmo_status.h"

#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(AtmoStatusTest, TheAtmosphereSaysTheFirstThatApplies)
{
    RendererOptions physical;
    physical.skyMode = SkyMode::physical;
    RendererOptions modern;
    modern.skyMode = SkyMode::modern;
    const struct {
        AtmosphereState state;
        const char* name;
    } cases[] = {
        {{nullptr, true, true, true, false, true, ""}, "not asked"},
        {{&modern, true, true, true, false, true, ""}, "not asked"},
        {{&physical, false, true, true, false, true, ""}, "this backend has no atmosphere pass"},
        {{&physical, true, false, true, false, true, ""}, "the title has named no sky record"},
        {{&physical, true, true, false, true, true, ""},
         "prepared atmosphere requires a world camera position and rotation"},
        {{&physical, true, true, false, false, true, ""}, "the frame had no camera to turn a pixel into a direction"},
        {{&physical, true, true, true, false, true, "old"}, ""},
        {{&physical, true, true, true, false, false, ""}, "no fit yet"},
        {{&physical, true, true, true, false, false, "the sky record has no samples"}, "the sky record has no samples"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(atmosphereStatusName(c.state), c.name);
}

} // namespace
} // namespace qv
