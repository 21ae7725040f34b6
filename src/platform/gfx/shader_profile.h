#pragma once

#include "platform/gfx/shader_program.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::plat::gfx {

// What a profile such as "ps_5_0" or "cs_6_6" names: a stage and a shader model.
struct ShaderProfile {
    ShaderStage stage = ShaderStage::Vertex;
    uint32_t major = 0;
    uint32_t minor = 0;
    bool operator==(const ShaderProfile&) const = default;
};

// Reads a profile of shader model 4_0 to 6_9; false, with the reason, for any other text.
[[nodiscard]] bool parseShaderProfile(std::string_view text, ShaderProfile& profile, std::string& reason);

// The stage's name in messages: "vertex", "pixel", "compute" and so on.
const char* shaderStageName(ShaderStage stage);

} // namespace qv::plat::gfx
