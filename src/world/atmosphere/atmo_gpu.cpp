#include "world/atmosphere/atmo_gpu.h"

#include "platform/gfx/d3d11_context.h"
#include "world/atmosphere/atmo_stage.h"

#include <algorithm>
#include <cstring>

namespace qv {

using namespace plat::gfx;

bool makeAtmoTableTexture(D3d11Device& device, uint32_t width, uint32_t height, AtmoTableTexture& out)
{
    out = AtmoTableTexture{};
    D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.bindFlags = kBindShaderResource | kBindRenderTarget;
    AtmoTableTexture made;
    if (failed(device.createTexture2D(desc, nullptr, made.texture)) ||
        failed(device.createRenderTargetView(*made.texture, nullptr, made.target)) ||
        failed(device.createShaderResourceView(*made.texture, nullptr, made.view)))
        return false;
    out = made;
    return true;
}

bool makeAtmoTables(D3d11Device& device, AtmoTables& out, std::string& reason)
{
    AtmoTables made;
    for (size_t i = 0; i < AtmoTables::count; ++i) {
        if (!makeAtmoTableTexture(device, AtmoTables::sizes[i][0], AtmoTables::sizes[i][1], made.tables[i])) {
            // The last two carry light through the air; the others hold the model itself.
            reason = i >= 4 ? "cannot allocate atmospheric transport tables"
                            : "the device would not give us the atmosphere's tables";
            return false;
        }
    }
    out = made;
    return true;
}

void uploadAtmoConstants(D3d11Context& context, D3d11Buffer& buffer, const AtmoStage& stage)
{
    AtmoConstants block;
    stage.envConstants(block);
    // A block the processor writes every frame is dynamic and is written through a map;
    // a default one is updated in place.
    if (buffer.desc().usage != D3d11Usage::Dynamic) {
        context.updateSubresource(buffer, 0, nullptr, &block, sizeof block, 0);
        return;
    }
    D3d11Mapped mapped;
    if (failed(context.map(buffer, 0, D3d11MapKind::WriteDiscard, mapped)))
        return;
    std::memcpy(mapped.data, &block, std::min<size_t>(sizeof block, buffer.desc().byteWidth));
    context.unmap(buffer, 0);
}

} // namespace qv
