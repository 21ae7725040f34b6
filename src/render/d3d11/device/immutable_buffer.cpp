#include "render/d3d11/device/immutable_buffer.h"

#include <limits>

namespace qv {

namespace gfx = plat::gfx;

bool createImmutableBuffer(gfx::D3d11Device& device, const void* bytes, size_t length, uint32_t bind,
                           gfx::Ref<gfx::D3d11Buffer>& out)
{
    out.reset();
    if (length == 0 || length > std::numeric_limits<uint32_t>::max())
        return false;
    const gfx::D3d11BufferDesc desc{uint32_t(length), gfx::D3d11Usage::Immutable, bind, 0, 0, 0};
    const gfx::D3d11InitialData initial{bytes, 0, 0};
    if (!gfx::failed(device.createBuffer(desc, &initial, out)))
        return true;
    out.reset();
    return false;
}

} // namespace qv
