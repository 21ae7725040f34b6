#include "render/d3d12/device/d3d12_frame_choices.h"

#include "render/d3d12/device/d3d12_gpu.h"
#include "world/options/backend_settings.h"
#include "world/options/render_setting_keys.h"

#include <string>

namespace qv {

int framesInFlight(const BackendSettings* settings, bool single, bool* valid)
{
    const std::string word = settings ? settings->text(setting::rendererFramesInFlight) : "auto";
    if (valid)
        *valid = word == "auto" || word == "1" || word == "2";
    if (word == "1")
        return 1;
    if (word == "2")
        return 2;
    return single ? 1 : 2;
}

const char* featureLevelName(uint32_t level)
{
    switch (level) {
    case 0xC200: return "12_2";
    case 0xC100: return "12_1";
    case 0xC000: return "12_0";
    default: return "below 12_0";
    }
}

void useShadingRateImage(D3D12Gpu& gpu, bool on)
{
    const uint32_t tier = gpu.features().shadingRateTier;
    if (tier == 0)
        return;
    gpu.openCommandList();
    if (tier < 2) {
        gpu.list()->RSSetShadingRate(D3D12_SHADING_RATE_1X1, nullptr);
        return;
    }
    const D3D12_SHADING_RATE_COMBINER combiners[2] = {D3D12_SHADING_RATE_COMBINER_PASSTHROUGH,
                                                      on ? D3D12_SHADING_RATE_COMBINER_OVERRIDE
                                                         : D3D12_SHADING_RATE_COMBINER_PASSTHROUGH};
    gpu.list()->RSSetShadingRate(D3D12_SHADING_RATE_1X1, combiners);
}

} // namespace qv
