#include "platform/gfx/shader_profile.h"

namespace qv::plat::gfx {

namespace {

struct StagePrefix {
    std::string_view prefix;
    ShaderStage stage;
};

constexpr StagePrefix stagePrefixes[] = {
    {"vs", ShaderStage::Vertex}, {"ps", ShaderStage::Pixel},   {"gs", ShaderStage::Geometry}, {"hs", ShaderStage::Hull},
    {"ds", ShaderStage::Domain}, {"cs", ShaderStage::Compute}, {"lib", ShaderStage::Library},
};

bool digit(char c, uint32_t& value)
{
    if (c < '0' || c > '9')
        return false;
    value = uint32_t(c - '0');
    return true;
}

} // namespace

bool parseShaderProfile(std::string_view text, ShaderProfile& profile, std::string& reason)
{
    const std::string::size_type cut = text.find('_');
    ShaderProfile read;
    bool known = false;
    for (const StagePrefix& entry : stagePrefixes) {
        if (text.substr(0, cut) == entry.prefix) {
            read.stage = entry.stage;
            known = true;
        }
    }
    const std::string_view model = cut == std::string_view::npos ? std::string_view() : text.substr(cut);
    known = known && model.size() == 4 && model[2] == '_' && digit(model[1], read.major) &&
            digit(model[3], read.minor) && read.major >= 4 && read.major <= 6;
    if (!known) {
        reason = "\"" + std::string(text) +
                 "\" is not a profile this compiler knows: it takes vs, ps, gs, hs, ds, cs or lib with "
                 "shader model 4_0 to 6_9, as in \"ps_5_0\".";
        return false;
    }
    profile = read;
    return true;
}

const char* shaderStageName(ShaderStage stage)
{
    // In the order of ShaderStage.
    constexpr const char* names[] = {"vertex", "pixel", "geometry", "hull", "domain", "compute", "library"};
    return names[std::size_t(stage)];
}

} // namespace qv::plat::gfx
