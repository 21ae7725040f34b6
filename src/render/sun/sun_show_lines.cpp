#include "render/sun/sun_show_lines.h"

#include "base/format_text.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

namespace {

const char* yes(bool on)
{
    return on ? "yes" : "no";
}

} // namespace

std::string sunShowLines(const RendererOptions& o, const SunShowRun& run)
{
    std::string text = strprintf(
        "    stages: bloom %s (threshold %.2f, strength %.2f), sun bloom %.2f, shafts %.2f, flare %.2f, corona x%.2f; "
        "chain %ux%u x%u levels over %llu frames%s%s\n",
        o.bloom ? "on" : "off", double(o.bloomThreshold), double(o.bloomStrength), double(o.sunBloom),
        double(o.sunShafts), double(o.sunFlare), double(o.sunSize), run.chainWidth, run.chainHeight, run.chainLevels,
        static_cast<unsigned long long>(run.composited), run.note.empty() ? "" : " - ", run.note.c_str());
    const SunShowStages& stages = run.stages;
    text += strprintf("    ran: composite %llu frames, skipped %llu with nothing to add; shafts %llu; this frame layer "
                      "%s, chain %s, shafts %s, ghosts %s\n",
                      static_cast<unsigned long long>(run.composited), static_cast<unsigned long long>(run.skipped),
                      static_cast<unsigned long long>(run.shaftFrames), yes(stages.layer), yes(stages.chain),
                      yes(stages.shafts), yes(stages.ghosts));
    return text;
}

} // namespace qv
