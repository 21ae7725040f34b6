// The frame's targets set up once a frame: the options read afresh for the output, the
// device's largest sample count, and the planes remade when the scale or samples change.
#include "render/d3d11/d3d11_impl.h"

#include "platform/gfx/vk/vulkan_executor.h"
#include "platform/log.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint64_t kTwoGiB = uint64_t(2) << 30;

} // namespace

std::pair<uint32_t, uint32_t> D3D11Renderer::Impl::outputSize() const
{
    // An asked size is taken when it fits the back buffer, or always when the picture is
    // drawn offscreen and so is not bound by the window.
    const bool asked = hostWidth > 0 && hostHeight > 0 &&
                       (offscreen ||
                        (uint32_t(hostWidth) <= chain.buffer().width && uint32_t(hostHeight) <= chain.buffer().height));
    if (asked)
        return {uint32_t(hostWidth), uint32_t(hostHeight)};
    return {chain.buffer().width, chain.buffer().height};
}

uint32_t D3D11Renderer::Impl::largestSampleCount()
{
    if (largestSamples != 0)
        return largestSamples;
    const auto drawable = [this](gfx::Format format, uint32_t count) {
        uint32_t levels = 0;
        return !gfx::failed(device->checkMultisampleQualityLevels(format, count, levels)) && levels > 0;
    };
    largestSamples = 1;
    for (const uint32_t count : {8u, 4u, 2u})
        if (drawable(DXGI_FORMAT_B8G8R8A8_UNORM, count) &&
            (drawable(DXGI_FORMAT_D32_FLOAT_S8X24_UINT, count) || drawable(DXGI_FORMAT_D24_UNORM_S8_UINT, count))) {
            largestSamples = count;
            break;
        }
    return largestSamples;
}

void D3D11Renderer::Impl::setupTargets()
{
    if (!device)
        return;
    const auto [width, height] = outputSize();
    TargetAsk ask;
    // The height of the largest 4:3 picture inside the output.
    ask.fitHeight = std::min(std::max(width, 1u) * 3 / 4, std::max(height, 1u));
    ask.consoleHeight = displayHeight > 0 ? uint32_t(displayHeight) : 240;
    ask.deviceMaxMsaa = largestSampleCount();
    ask.budgetBytes = std::max(kTwoGiB, (adapterMb << 20) / 2);
    // The modern world's wide picture is counted against the budget only when it is drawn:
    // a console picture, no movie, while the host world's last step drew the world.
    const bool worldPicture = frameRecord.consoleFrame() && drawnWorldStage() != nullptr;
    ask.outputWidth = worldPicture ? width : 0;
    ask.outputHeight = worldPicture ? height : 0;
    std::string reason;
    RendererOptions next = optionsSource ? optionsSource->readOptions(ask, &reason) : options;
    next.internalScale = scaleFit.scaleFor(next.internalScale, next.internalScaleAuto);
    if (const std::string note = scaleFit.takeNote(); !note.empty())
        logStatus("d3d11", "%s", note.c_str());
    softwareDefaults.apply(next, executorScope && executor->device().cpu());
    if (const std::string note = softwareDefaults.takeNote(); !note.empty())
        logStatus("d3d11", "%s", note.c_str());

    filterWarning.check(next.textureFilterKnown, settings.get(), "d3d11");

    if (planes.made().mirror && next.internalScale == options.internalScale && next.msaa == options.msaa) {
        options = next;
        return;
    }
    const RendererOptions former = options;
    options = next;
    std::string failure;
    if (!createPlanes(&failure)) {
        options = former;
        static_cast<void>(createPlanes(nullptr));
        reason = "cannot build it that large (" + failure + "), staying at " + std::to_string(options.internalScale) +
                 "x";
    }
    targetStatus = reason;
    const uint32_t scale = options.internalScale;
    logStatus("d3d11", "internal scale %ux (%ux%u), MSAA %ux, %.0f MB%s%s", scale, 1024 * scale, 512 * scale,
              options.msaa, double(planes.made().bytes) / double(1 << 20), reason.empty() ? "" : " - ", reason.c_str());
}

} // namespace qv
