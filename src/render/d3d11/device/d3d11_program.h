#pragma once
// One program of a shader group compiled and made on the Direct3D 11 device.

#include "platform/gfx/d3d11_device.h"

#include <cstdint>
#include <string>

namespace qv {

struct ShaderLogHandle;

// False with the compiler's reason, or with error left empty when the device refused the
// program.
[[nodiscard]] bool makeProgram(plat::gfx::D3d11Device& device, const ShaderLogHandle& shaders, uint8_t group,
                               plat::gfx::ShaderStage stage, const char* entry, const char* target,
                               plat::gfx::Ref<plat::gfx::D3d11Shader>& out, std::string& error);

} // namespace qv
