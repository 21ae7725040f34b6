#include "render/d3d11/d3d11_impl.h"

#include <cstdio>

namespace qv {

std::string D3D11Renderer::Impl::sunShowLines() const
{
    const RendererOptions& o = options;
    if (o.sunMode != SunMode::advanced)
        return {};
    const D3D11LayerPlanes::Made& made = layerPlanes.made();
    const D3D11SunShowState& show = sunShow;
    const std::string note = !layerPlanes.status().empty() ? layerPlanes.status() : show.error;
    char line[512];
    std::snprintf(line, sizeof line,
                  "    stages: bloom %s (threshold %.2f, strength %.2f), sun bloom %.2f, shafts %.2f, flare %.2f, "
                  "corona x%.2f; chain %ux%u x%u levels over %llu frames%s%s\n",
                  o.bloom ? "on" : "off", o.bloomThreshold, o.bloomStrength, o.sunBloom, o.sunShafts, o.sunFlare,
                  o.sunSize, made.bloom[0].width, made.bloom[0].height, unsigned(made.bloom.size()),
                  static_cast<unsigned long long>(show.composited), note.empty() ? "" : " - ", note.c_str());
    std::string text = line;
    const auto yes = [](bool on) { return on ? "yes" : "no"; };
    const SunShowStages& stages = showStages;
    std::snprintf(line, sizeof line,
                  "    ran: composite %llu frames, skipped %llu with nothing to add; shafts %llu; this frame layer %s, "
                  "chain %s, shafts %s, ghosts %s\n",
                  static_cast<unsigned long long>(show.composited), static_cast<unsigned long long>(show.skipped),
                  static_cast<unsigned long long>(show.passes.shaftPasses()), yes(stages.layer), yes(stages.chain),
                  yes(stages.shafts), yes(stages.ghosts));
    return text + line;
}

} // namespace qv
