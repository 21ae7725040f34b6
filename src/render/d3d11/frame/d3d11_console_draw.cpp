// The frame's images, its vertex buffer, the Frame block uploaded last and the blank texel.
#include "render/d3d11/frame/d3d11_console_draw.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/device/d3d11_state_tables.h"
#include "render/pictures/bgra_texture.h"

#include <utility>

namespace qv {

namespace gfx = plat::gfx;

int D3D11ConsoleDraw::addImage(gfx::Ref<gfx::D3d11ShaderResourceView> image)
{
    images_.push_back(std::move(image));
    return int(images_.size());
}

gfx::D3d11ShaderResourceView* D3D11ConsoleDraw::image(uint32_t number) const
{
    return number >= 1 && number <= images_.size() ? images_[number - 1].get() : nullptr;
}

bool D3D11ConsoleDraw::fitVertices(gfx::D3d11Device& device, size_t count)
{
    if (count <= capacity_ && vertices_)
        return true;
    gfx::D3d11BufferDesc desc;
    const uint32_t made = uint32_t(2 * count + 4096);
    desc.byteWidth = made * kConsoleVertexBytes;
    desc.usage = gfx::D3d11Usage::Dynamic;
    desc.bindFlags = gfx::kBindVertexBuffer;
    desc.cpuAccess = gfx::kCpuWrite;
    vertices_.reset();
    capacity_ = 0;
    if (gfx::failed(device.createBuffer(desc, nullptr, vertices_)))
        return false;
    capacity_ = made;
    return true;
}

void D3D11ConsoleDraw::bindVertices(gfx::D3d11Context& context) const
{
    gfx::D3d11Buffer* buffer = vertices_.get();
    const uint32_t stride = kConsoleVertexBytes, offset = 0;
    context.setVertexBuffers(0, 1, &buffer, &stride, &offset);
}

gfx::D3d11ShaderResourceView* D3D11ConsoleDraw::blankTexture(gfx::D3d11Device& device)
{
    if (!blank_) {
        const uint32_t clear = 0;
        blank_ = createBgraTexture(device, &clear, 1, 1);
    }
    return blank_.get();
}

} // namespace qv
