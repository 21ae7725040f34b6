// The main report's account of the advanced sun's post chain on this backend: the stages the
// options ask for with the chain they run over, what ran over the run and this frame, and the
// layer plane the console's draws marked beside their colour.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"

namespace qv {

namespace {

const char* yes(bool on)
{
    return on ? "yes" : "no";
}

} // namespace

std::string D3D12Renderer::Impl::sunPostLines(const RendererOptions& o) const
{
    const D3D12SunPost& post = sunPost;
    const D3D12LayerPlanes& planes = post.planes;
    std::string text = strprintf(
        "    stages: bloom %s (threshold %.2f, strength %.2f), sun bloom %.2f, shafts %.2f, flare %.2f, corona x%.2f; "
        "chain %ux%u x%u levels over %llu frames%s%s\n",
        o.bloom ? "on" : "off", double(o.bloomThreshold), double(o.bloomStrength), double(o.sunBloom),
        double(o.sunShafts), double(o.sunFlare), double(o.sunSize), planes.bloom[0].width, planes.bloom[0].height,
        unsigned(kBloomLevels), static_cast<unsigned long long>(post.composited), planes.note.empty() ? "" : " - ",
        planes.note.c_str());
    const SunShowStages& stages = post.stages;
    text += strprintf("    ran: composite %llu frames, skipped %llu with nothing to add; shafts %llu; this frame layer "
                      "%s, chain %s, shafts %s, ghosts %s\n",
                      static_cast<unsigned long long>(post.composited), static_cast<unsigned long long>(post.skipped),
                      static_cast<unsigned long long>(post.shaftFrames), yes(stages.layer), yes(stages.chain),
                      yes(stages.shafts), yes(stages.ghosts));
    // A frame that drew nothing leaves the plane as the frame before left it.
    std::string coverage;
    if (post.collected) {
        const uint32_t samples = planes.multisampled.resource ? planes.multisampled.samples : 1;
        coverage = "was written beside the colour, cleared " + post.clearing +
                   (samples > 1 ? strprintf(", %u samples resolved", samples) : std::string(", one sample"));
    } else if (post.collection == "nothing to collect") {
        coverage = "was preserved because this frame painted nothing";
    } else {
        coverage = "was not collected this frame, so the composite has none";
    }
    text += strprintf("    layers: the scene is the %u batches up to submission index %u; everything after it is "
                      "the game's own overlay; the coverage plane %s (%llu whole clears over the run)\n",
                      builder.mainView.count, builder.mainView.largestKey, coverage.c_str(),
                      static_cast<unsigned long long>(post.wholeClears));
    return text;
}

} // namespace qv
