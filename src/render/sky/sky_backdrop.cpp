#include "render/sky/sky_backdrop.h"

#include "base/format_text.h"
#include "world/atmosphere/sky_record_fit.h"

#include <algorithm>

namespace qv {

void SkyBackdrop::drawnFrom(const SkyRecordFit& fit)
{
    if (!drawnThisFrame) {
        drawnThisFrame = true;
        ++framesDrawn;
        framesWithGlow += fit.glowFromCaller ? 1 : 0;
    }
    glowFromLaw = fit.glowFromCaller;
    glowLevels = fit.glow;
    altitude = fit.cameraHeight;
    pitch = fit.pitch;
    fromSun = fit.heading;
    cameraName = fit.cameraName;
    boundariesAhead = std::clamp(fit.layersUsed, 0, kDrawnBoundaries);
    boundariesPast = std::max(fit.layersLeft, 0);
    // The fit's colour rows: the zenith, the boundaries, and the colour below them.
    const auto row = [&fit](size_t k) {
        return std::array<float, 3>{fit.constants[k][0], fit.constants[k][1], fit.constants[k][2]};
    };
    colours[0] = row(9);
    for (size_t i = 1; i <= size_t(kDrawnBoundaries); ++i) {
        colours[i] = row(9 + i);
        glows[i] = fit.layerGlows[i - 1];
    }
    colours[5] = row(14);
    note = fit.reason;
}

std::string SkyBackdrop::report() const
{
    using ull = unsigned long long;
    if (!drawnThisFrame && framesDrawn == 0)
        return "    sky backdrop (modern.sky = modern): not drawn yet" + (note.empty() ? std::string() : " - " + note) +
               "\n";
    std::string text = formatCut(
        720,
        "    sky backdrop (modern.sky = modern, render/sky/sky_backdrop.h): %s; %d boundaries ahead, the camera (%s) "
        "at "
        "%.0f units, pitch %+.1f deg, %.1f deg from the sun, glow %.1f levels (%s); %llu frames drawn from the "
        "record, %llu of them with the sun law's glow%s%s\n",
        drawnThisFrame ? "drawn this frame" : "not this frame", boundariesAhead, cameraName.c_str(), altitude, pitch,
        fromSun, glowLevels, glowFromLaw ? "the title's sun law" : "the record's description", ull(framesDrawn),
        ull(framesWithGlow), note.empty() ? "" : " - ", note.c_str());
    if (boundariesPast > 0)
        text += "      the record has " + std::to_string(boundariesAhead + boundariesPast) +
                " boundaries ahead; the pass holds 4, so " + std::to_string(boundariesPast) + " are not drawn\n";
    if (boundariesAhead > 0) {
        text += "      boundary colours:";
        const auto byte = [](float value) { return unsigned(std::clamp(value, 0.0f, 255.0f)); };
        for (int32_t i = 1; i <= boundariesAhead; ++i) {
            const std::array<float, 3>& c = colours[size_t(i)];
            text += strprintf(" %02X%02X%02X%s", byte(c[0]), byte(c[1]), byte(c[2]), glows[size_t(i)] ? "*" : "");
        }
        const std::array<float, 3>& below = colours[5];
        text += strprintf(", below %02X%02X%02X\n", byte(below[0]), byte(below[1]), byte(below[2]));
    }
    return text;
}

} // namespace qv
