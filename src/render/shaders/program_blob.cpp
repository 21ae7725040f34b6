#include "render/shaders/program_blob.h"

namespace qv {

bool blobFromBytes(const std::vector<uint8_t>& code, plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* reason)
{
    out.reset();
    if (plat::gfx::createShaderBlob(code.data(), code.size(), out))
        return true;
    if (reason)
        *reason = "D3DCreateBlob failed";
    return false;
}

} // namespace qv
