// The sun on screen as the sun stage placed it: on screen only where its box or halo reaches
// into the display, at its place in the display, with the title's flares as its ghosts.
#include "render/sun/sun_on_screen.h"

#include "console/draw_cmd.h"
#include "render/sun/sun_draw_tally.h"
#include "world/stage/sun_light.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SunOnScreenTest, OnScreenWhereItsHaloReachesTheDisplay)
{
    const float camera[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    struct Case {
        float world[3];
        bool onScreen;
        float x, y;
    };
    // Straight ahead lands at the lens's centre; 45 degrees up and left lands past the
    // display's corner by more than the halo; behind the camera is not placed.
    const Case cases[] = {{{0, 0, 1}, true, 160, 120}, {{-1, -1, 1}, false, -96, -136}, {{0, 0, -1}, false, 0, 0}};
    for (const Case& c : cases) {
        SunLight sun;
        std::copy(c.world, c.world + 3, sun.world);
        sun.worldGiven = true;
        sun.angle[0] = 0.01f, sun.angle[1] = 0.04f, sun.angle[2] = 0.04f;
        static_cast<void>(sun.placeThrough(camera, 256, 160, 120));
        SunDrawTally flares;
        DrawCmd flare{};
        flare.vertices[0].r = flare.vertices[0].g = flare.vertices[0].b = 64;
        flares.addFlare(flare, nullptr);
        const SunOnScreen s = sunOnScreenOf(sun, flares, 320, 240);
        EXPECT_EQ(s.onScreen, c.onScreen) << c.x;
        if (!c.onScreen) {
            EXPECT_EQ(s.describe(), "no sun on screen this frame");
            continue;
        }
        EXPECT_EQ(s.describe(), "at 160,120 (canvas 160,120)  core 2.6 px  corona 10.2 px (box 10.2)  colour "
                                "1.00,1.00,1.00  peak 0.00  power 0.0000 of a white screen  0 primitives  view "
                                "direction 0.0000,0.0000,1.0000 (H 256, offset 0,0)  ghosts 0.50 over 1 primitives, "
                                "depositing 0.00000 of a white screen  [core no profile modulate 0.000, halo no "
                                "profile modulate 0.000]");
    }
}

} // namespace
} // namespace qv
