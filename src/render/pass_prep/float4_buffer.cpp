#include "render/pass_prep/float4_buffer.h"

#include <algorithm>

namespace qv {

using namespace plat::gfx;

std::vector<uint32_t> float4Records(const std::vector<uint32_t>& values)
{
    std::vector<uint32_t> out(values);
    out.resize(4 * std::max<size_t>(1, values.size() / 4), 0);
    return out;
}

bool makeStructuredFloat4Buffer(D3d11Device& device, const std::vector<uint32_t>& rows, Ref<D3d11Buffer>& buffer,
                                Ref<D3d11ShaderResourceView>& view)
{
    const std::vector<uint32_t> data = float4Records(rows);
    const size_t records = data.size() / 4;
    buffer = nullptr;
    if (records > UINT32_MAX / 16)
        return false;
    const D3d11BufferDesc desc{
        uint32_t(records * 16), D3d11Usage::Immutable, kBindShaderResource, 0, kMiscBufferStructured, 16};
    const D3d11InitialData initial{data.data(), 0, 0};
    if (device.createBuffer(desc, &initial, buffer) != Result::Ok) {
        buffer = nullptr;
        return false;
    }
    D3d11ViewDesc viewDesc;
    viewDesc.format = DXGI_FORMAT_UNKNOWN;
    viewDesc.dimension = D3d11ViewDimension::Buffer;
    viewDesc.firstElement = 0;
    viewDesc.elementCount = uint32_t(records);
    view = nullptr;
    if (device.createShaderResourceView(*buffer, &viewDesc, view) != Result::Ok) {
        view = nullptr;
        return false;
    }
    return true;
}

} // namespace qv
