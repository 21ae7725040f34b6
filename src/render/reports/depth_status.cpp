#include "render/reports/depth_status.h"

#include "base/format_text.h"
#include "render/frame/depth_record.h"
#include "world/render_settings/renderer_options.h"

#include <cmath>
#include <limits>

namespace qv {

std::string depthStatus(const RendererOptions* options, const DepthRecord& resolves, const DepthPlaneDescription& plane)
{
    const uint32_t samples = plane.samples < 1 ? 1 : plane.samples;
    const std::string ownTarget = resolves.ownTarget == 0 ? ""
                                                          : ", " + std::to_string(resolves.ownTarget) +
                                                                " of them into a target of their own (a wide view)";
    const bool known = resolves.cameraConfidence > 0.5f;
    const bool anyResolve = resolves.resolves != 0;
    return formatCut(640,
                     "  depth: %s, reversed (d = %g / z, near %g units), no far plane, %u sample%s; %s; resolved "
                     "%llu times%s%s%s%s%s%s\n",
                     plane.float32 ? "32-bit float with the mask bit's stencil"
                                   : "24-bit fixed point with the mask bit's stencil",
                     kDepthNear, kDepthNear, samples, samples > 1 ? "s" : "",
                     options && options->depth ? (plane.readable ? "readable" : "not readable")
                                               : "off (modern.depth): the ordering table's order",
                     static_cast<unsigned long long>(resolves.resolves), ownTarget.c_str(),
                     !anyResolve ? ""
                     : known     ? ", the camera known ("
                                 : ", the camera not known (",
                     anyResolve ? resolves.camera.c_str() : "", anyResolve ? ")" : "", plane.note.empty() ? "" : " - ",
                     plane.note.c_str());
}

double depthStepAt(double distance)
{
    const float a = distance > kDepthNear ? static_cast<float>(kDepthNear / distance) : 1.0f;
    const float b = std::nextafter(a, 0.0f);
    const double inf = std::numeric_limits<double>::infinity();
    return (b > 0.0f ? kDepthNear / double(b) : inf) - (a > 0.0f ? kDepthNear / double(a) : inf);
}

} // namespace qv
