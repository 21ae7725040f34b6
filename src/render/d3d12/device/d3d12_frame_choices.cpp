#include "render/d3d12/device/d3d12_frame_choices.h"

#include "world/render_settings/backend_settings.h"
#include "world/render_settings/render_setting_keys.h"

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

} // namespace qv
