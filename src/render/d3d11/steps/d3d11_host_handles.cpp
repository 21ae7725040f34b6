// What the backend lends the host: its device and context, the offscreen picture, and a
// copy of the stage it resolved.
#include "render/d3d11/d3d11_impl.h"
#include "render/reports/console_frame_report.h"
#include "render/reports/frame_report.h"

#include <cstring>

namespace qv {

bool D3D11Renderer::Impl::nativeHandle(const char* what, void** out) const
{
    if (!what || !out || !device || !context)
        return false;
    if (std::strcmp(what, "device") == 0)
        *out = device.get();
    else if (std::strcmp(what, "context") == 0)
        *out = context.get();
    else
        return false;
    return true;
}

bool D3D11Renderer::Impl::overlayTarget(void** view, uint32_t* width, uint32_t* height) const
{
    if (!offscreenOutput.read() || offscreenOutput.width() == 0)
        return false;
    if (view)
        *view = offscreenOutput.read();
    if (width)
        *width = offscreenOutput.width();
    if (height)
        *height = offscreenOutput.height();
    return true;
}

bool D3D11Renderer::Impl::resolvedStage(StageFrame& stage, std::vector<ReportedModel>* models) const
{
    if (frameRecord.framesBuilt() == 0)
        return false;
    std::vector<ReportedModel> placed;
    reportedStage(scene, stage, models ? *models : placed);
    return true;
}

} // namespace qv
