#include "render/sky/haze_text.h"

#include "render/sky/fog.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

// Where a value of the band comes from: the settings file, the title's band, or the
// console's depth cue.
const char* sourceOf(bool inFile, bool fromTitle)
{
    return inFile ? "file" : fromTitle ? "title" : "hardware";
}

} // namespace

std::string describeHaze(const FogBand& band, const float colour[3], bool backdrop)
{
    const RendererOptions* o = band.options;
    const bool askComposite = o && o->fogColourBlend;
    const bool composites = askComposite && band.canComposite;

    std::string colourPiece;
    if (composites) {
        colourPiece = "composited into the background, no colour of its own";
    } else {
        const char* source = o && o->fogColour != -1              ? "from the file"
                             : band.titleBand && band.hazePresent ? "the colour the title hazes toward this frame"
                                                                  : "the depth cue's own far colour";
        char text[160];
        unsigned level[3];
        for (int c = 0; c < 3; ++c)
            level[c] = unsigned(std::clamp(colour[c], 0.0f, 1.0f) * 255.0f + 0.5f);
        std::snprintf(text, sizeof text, "into %02X%02X%02X (%s)", level[0], level[1], level[2], source);
        colourPiece = text;
    }

    std::string bandPiece;
    if (band.hasBand()) {
        const bool fileFar = o && o->fogFar > 0.0f;
        const double full = fileFar ? double(o->fogFar) : double(band.cue.depthAt(4096));
        float curve = 1.0f;
        const bool curveInFile = o && o->fogCurve >= 0.0f;
        const bool curveFromTitle = !curveInFile && band.titleBand && band.titleCurve >= 0.0f;
        if (curveInFile)
            curve = o->fogCurve;
        else if (curveFromTitle)
            curve = band.titleCurve;
        char text[256];
        std::snprintf(
            text, sizeof text, "a band, %.0f (%s) to %.0f (%s) of %.0f%s, curve %.2f (%s)", double(band.clearDepth()),
            sourceOf(o && o->fogStart >= 0.0f, band.titleBand && band.titleStart >= 0.0f), double(band.fullDepth()),
            sourceOf(o && o->fogEnd >= 0.0f, band.titleBand && band.titleEnd >= 0.0f), full,
            fileFar ? " from the file" : "", double(curve), sourceOf(curveInFile, curveFromTitle));
        bandPiece = text;
    } else {
        const double scale = double(band.drawDistanceScale());
        char text[128];
        std::snprintf(text, sizeof text, "the console's own ramp per pixel: clear to %.0f, complete at %.0f",
                      double(band.cue.depthAt(0)) * scale, double(band.cue.depthAt(4096)) * scale);
        bandPiece = text;
    }

    const bool extended = o && o->drawDistanceExtended;
    std::string distance = "the standard draw distance";
    if (extended) {
        char text[80];
        std::snprintf(text, sizeof text, "the extended draw distance, %.0f%% of the standard",
                      double(o->extendedDrawDistance));
        distance = text;
    }
    const char* metric = band.radial() ? "from the camera" : "along the view axis (the console's own metric)";

    std::string line = bandPiece + ", measured " + metric + ", at " + distance + ", " + colourPiece;
    if (askComposite && !band.canComposite)
        line += "; this backend cannot composite, so it is mixing";
    if (o && !composites && band.drawDistanceScale() > 1.0f) {
        if (!band.canComposite)
            line += "; the modern ground mixed too: this backend cannot composite";
        else if (o->depth && backdrop)
            line += "; the modern ground composited into the backdrop behind it, depth first";
        else if (o->depth)
            line += "; the modern ground mixed too: the frame drew no backdrop before it";
        else
            line += "; the modern ground mixed too: no depth plane to composite it over (modern.depth)";
    }
    return line;
}

} // namespace qv
