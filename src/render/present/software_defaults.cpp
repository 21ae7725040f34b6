#include "render/present/software_defaults.h"

#include "base/format_text.h"
#include "world/options/renderer_options.h"

namespace qv {

void SoftwareDefaults::apply(RendererOptions& options, bool cpuDevice)
{
    std::string line;
    if (cpuDevice && !options.cascadesAsked && options.cascades > kWaterCascades) {
        line = formatText("modern.water_cascades %d on a device that draws on the CPU, in place of %d: each cascade "
                          "transforms its waves and makes their mip chains every frame (set the key to keep its own)",
                          kWaterCascades, options.cascades);
        options.cascades = kWaterCascades;
    }
    if (cpuDevice && options.shadowTaps > kShadowTaps) {
        line += std::string(line.empty() ? "" : "; ") +
                formatText(
                    "the models' self-shadow filtered through %d taps a pixel on a device that draws on the CPU, in "
                    "place of %d: each tap is a read of its map at every shadowed pixel",
                    kShadowTaps, options.shadowTaps);
        options.shadowTaps = kShadowTaps;
    }
    if (line != line_) {
        line_ = line;
        changed_ = true;
    }
}

std::string SoftwareDefaults::takeNote()
{
    if (!changed_)
        return {};
    changed_ = false;
    return line_.empty() ? std::string("the settings' own defaults in force") : line_;
}

} // namespace qv
