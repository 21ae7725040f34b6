#include "render/d3d11/device/d3d11_program.h"

#include "render/shaders/shader_log.h"

namespace qv {

using namespace plat::gfx;

bool makeProgram(D3d11Device& device, const ShaderLogHandle& shaders, uint8_t group, ShaderStage stage,
                 const char* entry, const char* target, Ref<D3d11Shader>& out, std::string& error)
{
    Ref<ShaderBlob> blob;
    if (!shaders.compileShader(group, entry, target, blob, &error))
        return false;
    out.reset();
    return succeeded(device.createShader(stage, blob->data(), blob->size(), out));
}

} // namespace qv
