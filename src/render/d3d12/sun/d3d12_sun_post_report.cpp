// The main report's account of the advanced sun's post chain on this backend: the stages the
// options ask for with the chain they run over, what ran over the run and this frame, and the
// layer plane the console's draws marked beside their colour.
#include "render/d3d12/sun/d3d12_sun_post.h"

#include "base/format_text.h"
#include "render/sun/sun_show_lines.h"

namespace qv {

std::string D3D12SunPost::reportLines(const RendererOptions& o, uint32_t sceneBatches, uint32_t sceneLastKey) const
{
    std::string text = sunShowLines(o, {planes.bloom[0].width, planes.bloom[0].height, uint32_t(kBloomLevels),
                                        composited, skipped, shaftFrames, planes.note, stages});
    if (planes.atPictureSize.resource)
        text += strprintf("    composited at the picture's own size (%ux%u), scaled onto the window by the nearest "
                          "texel: %llu frames\n",
                          planes.atPictureSize.width, planes.atPictureSize.height,
                          static_cast<unsigned long long>(atPictureSizeFrames));
    // A frame that drew nothing leaves the plane as the frame before left it.
    std::string coverage;
    if (collected) {
        const uint32_t samples = planes.multisampled.resource ? planes.multisampled.samples : 1;
        coverage = "was written beside the colour, cleared " + clearing +
                   (samples > 1 ? strprintf(", %u samples resolved", samples) : std::string(", one sample"));
    } else if (collection == "nothing to collect") {
        coverage = "was preserved because this frame painted nothing";
    } else {
        coverage = "was not collected this frame, so the composite has none";
    }
    text += strprintf("    layers: the scene is the %u batches up to submission index %u; everything after it is "
                      "the game's own overlay; the coverage plane %s (%llu whole clears over the run)\n",
                      sceneBatches, sceneLastKey, coverage.c_str(), static_cast<unsigned long long>(wholeClears));
    return text;
}

} // namespace qv
