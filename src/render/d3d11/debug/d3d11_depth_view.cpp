// The debug view of the scene's depth over the output: the depth the world on display was
// resolved into (the resolved plane, or the picture slot it drew into), shown as distance
// or as a grid on the ground.
#include "render/d3d11/d3d11_impl.h"

#include "render/display/depth_view_pick.h"

#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kRowsSlot = 10;
constexpr uint32_t kDepthSlot = 80;

} // namespace

bool D3D11Renderer::Impl::drawDepthView(const DisplayFit::Rect& out, bool fromSlot)
{
    if (!options.depth || options.depthShow == DepthView::none || !context || !sceneDepth.rows)
        return false;
    const InsetView::Kept* view = keptViewOnDisplay(scene.ledger, insetView, displayRect());
    if (!view)
        return false;
    gfx::D3d11ShaderResourceView* source = view->id == 0 ? planes.made().resolvedRead.get()
                                                         : pictureTargets.slot(view->id - 1).depthCopyRead.get();
    if (!source)
        return false;

    gfx::D3d11Mapped mapped;
    if (gfx::failed(context->map(*sceneDepth.rows, 0, gfx::D3d11MapKind::WriteDiscard, mapped)))
        return false;
    std::memcpy(mapped.data, view->rows.data(), sizeof view->rows);
    context->unmap(*sceneDepth.rows, 0);
    const D3D11PictureTargets::Slot* slot = view->id != 0 ? &pictureTargets.slot(view->id - 1) : nullptr;
    const std::array<float, 4> blit = depthViewBlit(*view, displayRect(), fromSlot, slot ? slot->width : 0,
                                                    slot ? slot->height : 0);
    uploadBuffer(states.blocks[size_t(ConsoleBlock::Blit)].get(), blit.data(), sizeof blit);

    const gfx::D3d11Viewport viewport{float(out.x), float(out.y), float(out.width), float(out.height), 0.0f, 1.0f};
    context->setViewports(1, &viewport);
    context->setInputLayout(nullptr);
    context->setTopology(gfx::D3d11Topology::TriangleList);
    context->setShader(gfx::ShaderStage::Vertex, states.programs[size_t(DeviceProgram::DepthFullVs)].get());
    context->setShader(gfx::ShaderStage::Pixel,
                       states
                           .programs[size_t(options.depthShow == DepthView::grid ? DeviceProgram::DepthGridPs
                                                                                 : DeviceProgram::DepthDistancePs)]
                           .get());
    gfx::D3d11Buffer* blitBlock = states.blocks[size_t(ConsoleBlock::Blit)].get();
    gfx::D3d11Buffer* rows = sceneDepth.rows.get();
    context->setConstantBuffers(gfx::ShaderStage::Pixel, kBlitBlock, 1, &blitBlock);
    context->setConstantBuffers(gfx::ShaderStage::Pixel, kRowsSlot, 1, &rows);
    context->setShaderResources(gfx::ShaderStage::Pixel, kDepthSlot, 1, &source);
    context->setBlendState(states.consoleBlend[0].get(), nullptr, 0xFFFFFFFFu);
    context->setDepthStencilState(states.depthOff.get(), 0);
    context->draw(3, 0);
    gfx::D3d11ShaderResourceView* none = nullptr;
    context->setShaderResources(gfx::ShaderStage::Pixel, kDepthSlot, 1, &none);
    return true;
}

} // namespace qv
