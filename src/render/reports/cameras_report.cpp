#include "render/reports/cameras_report.h"

#include "base/format_text.h"
#include "render/frame/projection_camera.h"
#include "world/sun/standing_light.h"

#include <cmath>

namespace qv {
namespace {

double bearing(const ProjectionCamera& camera)
{
    return std::atan2(camera.rotation[2][0], camera.rotation[2][2]) * 57.29578;
}

std::string driftText(const StandingLight& light)
{
    if (light.drift >= 0.0f)
        return strprintf("%.3f deg (worst %.3f at frame %u)", light.drift, light.worstDrift, light.worstDriftFrame);
    if (light.worstDrift > 0.0f)
        return strprintf("none this frame (worst %.3f at frame %u)", light.worstDrift, light.worstDriftFrame);
    return "none this frame";
}

std::string predictionText(const StandingLight& light)
{
    if (light.error >= 0.0f)
        return strprintf("%.2f px after %u frames carried (worst %.2f px at frame %u, longest carry %u, n %u)",
                         light.error, light.carried, light.worstError, light.worstErrorFrame, light.longestCarry,
                         light.predictions);
    if (light.predictions > 0)
        return strprintf("none this frame (worst %.2f px at frame %u, longest carry %u, n %u, %u frames the light was "
                         "behind the camera)",
                         light.worstError, light.worstErrorFrame, light.longestCarry, light.predictions, light.behind);
    return "none this frame";
}

std::string lensText(const std::vector<ProjectionCamera>& cameras, const SunBodyLens& body)
{
    if (!body.drawn || !body.lensKnown)
        return "no sun body this frame";
    const ProjectionCamera* camera = cameraForLens(cameras, body.lensH, body.offset[0], body.offset[1]);
    if (!camera)
        return "a lens none of the above describes";
    return strprintf("lens H %u GTE offset %.0f,%.0f (screen %.0f,%.0f), bearing %+.2f deg (%u of %u transforms "
                     "behind it)",
                     camera->lensH, body.offset[0], body.offset[1], body.screen[0], body.screen[1], bearing(*camera),
                     camera->sharing, camera->transforms);
}

} // namespace

std::string describeCameras(const std::vector<ProjectionCamera>& cameras, uint32_t captureDepth,
                            const SunBodyLens& sunBody, const StandingLight& light)
{
    if (cameras.empty())
        return {};
    std::string text = strprintf(
        "    cameras: %zu, one per projection, from capture depth %u - the one this frame's own links name%s\n",
        cameras.size(), captureDepth, light.seen ? "" : "  (no sun seen yet, so no standing light)");
    for (const ProjectionCamera& c : cameras) {
        const std::string where = c.positioned ? strprintf(", at %.0f,%.0f,%.0f in world", c.position[0], c.position[1],
                                                           c.position[2])
                                               : ", position unknown for this pass";
        text += strprintf("      lens H %-4u offset %-5d,%-5d  %6u vertices  bearing %+7.2f deg  %u of %u transforms "
                          "share its rotation%s\n",
                          c.lensH, c.offsetX >> 16, c.offsetY >> 16, c.vertices, bearing(c), c.sharing, c.transforms,
                          where.c_str());
    }
    if (!light.seen)
        return text;
    text += strprintf("      the light stands at %.4f,%.4f,%.4f in world axes, measured %u times, last %u frames ago\n",
                      light.direction[0], light.direction[1], light.direction[2], light.measured, light.since);
    text += "      drift " + driftText(light) + "  prediction " + predictionText(light) + "\n";
    text += strprintf("      the game drew no sun body on %u frames and a ghost chain on %u of those:\n"
                      "      nothing here places a sun it did not draw, because there would be nothing to draw it "
                      "with\n"
                      "      it was drawn through a lens no camera here describes on %u frames, and left in view "
                      "space there\n",
                      light.noBody, light.ghostChain, light.unknownLens);
    return text + "      this frame it was taken through " + lensText(cameras, sunBody) + "\n";
}

} // namespace qv
