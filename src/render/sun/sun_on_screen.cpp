#include "render/sun/sun_on_screen.h"

#include "base/format_text.h"
#include "render/sun/sun_draw_tally.h"
#include "world/stage/sun_light.h"
#include "world/stage/sun_profile.h"

#include <algorithm>

namespace qv {

namespace {

// A profile's centre as the sprite fit names it: one without a named centre is about its middle.
const char* centreOf(const SunProfile* profile)
{
    if (!profile)
        return "no profile";
    return profile->centre ? profile->centre : "middle";
}

} // namespace

std::string SunOnScreen::describe() const
{
    if (!onScreen)
        return "no sun on screen this frame";
    std::string text = formatCut(
        320,
        "at %.0f,%.0f (canvas %.0f,%.0f)  core %.1f px  corona %.1f px (box %.1f)  colour %.2f,%.2f,%.2f  "
        "peak %.2f  power %.4f of a white screen  %u primitives%s",
        double(x), double(y), double(canvasX), double(canvasY), double(core), double(corona), double(box),
        double(colour[0]), double(colour[1]), double(colour[2]), double(peak), double(power), primitives,
        hasProjection ? "" : "  (no projection to invert: no direction)");
    if (hasProjection)
        text += strprintf("  view direction %.4f,%.4f,%.4f (H %.0f, offset %.0f,%.0f)", double(direction[0]),
                          double(direction[1]), double(direction[2]), double(h), double(offsetX), double(offsetY));
    text += strprintf("  ghosts %.2f over %u primitives, depositing %.5f of a white screen  [core %s modulate %.3f, "
                      "halo %s modulate %.3f]",
                      double(ghosts), ghostPrimitives, double(deposit), centreOf(coreProfile), double(coreModulate),
                      centreOf(haloProfile), double(haloModulate));
    return text;
}

SunOnScreen sunOnScreenOf(const SunLight& sun, const SunDrawTally& draws, uint32_t width, uint32_t height)
{
    SunOnScreen s;
    // On screen where the body's box, or its halo, reaches into the display.
    const float reach = std::max(sun.size[1], sun.size[2]);
    s.onScreen = sun.drawn && sun.displayCentre[0] + reach >= 0.0f && sun.displayCentre[1] + reach >= 0.0f &&
                 sun.displayCentre[0] - reach <= float(width) && sun.displayCentre[1] - reach <= float(height);
    s.hasProjection = sun.lensKnown && sun.h > 0.0f;
    s.x = sun.centre[0];
    s.y = sun.centre[1];
    s.canvasX = sun.displayCentre[0];
    s.canvasY = sun.displayCentre[1];
    s.core = sun.size[0];
    s.corona = sun.size[1];
    s.box = sun.size[2];
    std::copy(sun.colour, sun.colour + 3, s.colour);
    s.peak = sun.opacity;
    s.power = sun.power;
    s.primitives = sun.primitives;
    std::copy(sun.view, sun.view + 3, s.direction);
    s.h = sun.h;
    s.offsetX = sun.lensOffset[0];
    s.offsetY = sun.lensOffset[1];
    s.ghosts = draws.flarePeakBrightness;
    s.ghostPrimitives = draws.flareDraws;
    const double screen = double(width) * height * 255.0;
    s.deposit = screen > 0 ? float(draws.flareWeightedBrightness / screen) : 0.0f;
    s.coreProfile = sun.coreProfile;
    s.coreModulate = sun.coreModulate;
    s.haloProfile = sun.coronaProfile;
    s.haloModulate = sun.coronaModulate;
    return s;
}

} // namespace qv
