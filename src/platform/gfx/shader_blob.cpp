#include "platform/gfx/shader_blob.h"

#include <new>

namespace qv::plat::gfx {

bool createShaderBlob(const void* bytes, std::size_t size, Ref<ShaderBlob>& out)
{
    out.reset();
    try {
        const auto* first = static_cast<const uint8_t*>(bytes);
        std::vector<uint8_t> copy(first, first + size);
        out = Ref<ShaderBlob>::adopt(new ShaderBlob(std::move(copy)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace qv::plat::gfx
