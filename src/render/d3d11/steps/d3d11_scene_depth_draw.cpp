// The scene-depth pass: the frame's depth resolved into a plain float plane (or, for a
// picture of the frame's own, into its slot's depth copy) that later passes and views read,
// with the view it was drawn under kept in the inset view.
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/pass_prep/view_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kRowsSlot = 10;

} // namespace

bool D3D11Renderer::Impl::drawSceneDepth()
{
    // Once a frame, but for the pass that lays the models' depth over the world's taken before
    // their clear.
    const bool overEarlier = std::exchange(sceneDepth.overEarlier, false) && insetView.doneThisFrame;
    if (insetView.doneThisFrame && !overEarlier)
        return false;
    insetView.doneThisFrame = true;
    if (!insetView.source || !insetView.source->depthReady() || !insetView.asked)
        return false;

    // Into the picture of the frame's own when it draws one, else the resolved plane.
    const bool ownPicture = scene.picturePlan.hasPicture;
    const int32_t slot = std::max(scene.pictures.current, 0);
    gfx::D3d11RenderTargetView* target = nullptr;
    gfx::D3d11ShaderResourceView* depth = nullptr;
    uint32_t samples = 1;
    if (ownPicture) {
        target = pictureTargets.slot(size_t(slot)).depthCopyTarget.get();
        depth = pictureTargets.set().depthRead.get();
        samples = pictureTargets.set().samples;
        if (!target || !depth) {
            ++sceneDepth.refused;
            return false;
        }
    } else {
        if (!planes.made().depthRead || !planes.made().depth || !planes.makeResolvedPlane(device.get(), *context))
            return false;
        target = planes.made().resolvedTarget.get();
        depth = planes.made().depthRead.get();
        samples = planes.made().depth->desc().sampleCount;
    }
    samples = std::max(samples, 1u);
    gfx::D3d11Shader* vertex = states.programs[size_t(DeviceProgram::DepthFullVs)].get();
    gfx::D3d11Shader* pixel =
        states.programs[size_t(samples >= 2 ? DeviceProgram::DepthResolveMsPs : DeviceProgram::DepthResolveOnePs)]
            .get();
    if (!vertex)
        return false;

    gpuTiming.beginSpan(GpuTiming::Span::SceneDepth);
    context->setRenderTargets(1, &target, nullptr);
    const DisplayMap::Viewport v = frameMap.viewport();
    const gfx::D3d11Viewport viewport{v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth};
    context->setViewports(1, &viewport);
    const LedgerRect& s = sceneDepth.scissor;
    const DisplayMap::TargetRect cut = frameMap.toTargetRect(s.x0, s.y0, s.x1, s.y1);
    const gfx::D3d11Rect scissor{cut.left, cut.top, cut.right, cut.bottom};
    context->setScissorRects(1, &scissor);
    context->setRasterizerState(sceneDepth.rasterizer.get());
    context->setInputLayout(nullptr);
    context->setTopology(gfx::D3d11Topology::TriangleList);
    context->setShader(gfx::ShaderStage::Vertex, vertex);
    context->setShader(gfx::ShaderStage::Pixel, pixel);

    const ViewSource& camera = sceneDepth.camera;
    ViewRowsInput in;
    std::copy(std::begin(camera.rotation), std::end(camera.rotation), in.rotation);
    std::copy(std::begin(camera.translation), std::end(camera.translation), in.translation);
    in.projectionDistance = camera.projectionDistance;
    in.depth = camera.depth;
    in.centreX = camera.centre[0];
    in.centreY = camera.centre[1];
    in.view = {frameMap.sourceLeft(), frameMap.sourceTop(), frameMap.scaleX, frameMap.scaleY};
    in.internalScale = int32_t(options.internalScale);
    in.depthRect[0] = insetView.depthRect.x0;
    in.depthRect[1] = insetView.depthRect.y0;
    in.depthRect[2] = insetView.depthRect.x1;
    in.depthRect[3] = insetView.depthRect.y1;
    in.sampleCount = int32_t(samples);
    in.flag = camera.present;
    const ViewRows rows = makeViewRows(in);
    gfx::D3d11Mapped mapped;
    if (gfx::succeeded(context->map(*sceneDepth.rows, 0, gfx::D3d11MapKind::WriteDiscard, mapped))) {
        std::memcpy(mapped.data, rows.data(), sizeof rows);
        context->unmap(*sceneDepth.rows, 0);
    }
    gfx::D3d11Buffer* block = sceneDepth.rows.get();
    context->setConstantBuffers(gfx::ShaderStage::Pixel, kRowsSlot, 1, &block);

    // The multisampled depth is read at slot 0, a single-sample one at slot 1.
    gfx::D3d11ShaderResourceView* inputs[2] = {};
    inputs[samples >= 2 ? 0 : 1] = depth;
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 2, inputs);
    context->setBlendState(overEarlier ? sceneDepth.nearer.get() : sceneDepth.blend.get(), nullptr, 0xFFFFFFFF);
    context->setDepthStencilState(sceneDepth.depthState.get(), 0);
    context->draw(3, 0);
    const int32_t rect[4] = {s.x0, s.y0, s.x1, s.y1};
    // Laid over the frame's depth taken before, it holds the same rectangle through the same view.
    if (!overEarlier)
        depthResolves.note(depthResolveRecord(frameMap, rect, ownPicture ? slot : -1, rows,
                                              camera.projectionDistance > 0, camera.metresPerUnit, camera.present),
                           {float(cut.left), float(cut.top), float(cut.right), float(cut.bottom)});
    gfx::D3d11ShaderResourceView* none[2] = {};
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 2, none);
    context->setRenderTargets(0, nullptr, nullptr);

    // A picture of the frame's own names its view by its slot, one higher.
    const uint32_t id = !ownPicture ? 0 : scene.pictures.current < 1 ? 1 : uint32_t(scene.pictures.current) + 1;
    insetView.set(rows, camera.label.c_str(), id);
    gpuTiming.endSpan(GpuTiming::Span::SceneDepth);
    return true;
}

} // namespace qv
