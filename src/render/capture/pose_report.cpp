#include <cstdarg>
#include <cstdio>

#include "render/capture/frame_pose.h"

namespace qv {
namespace {

[[gnu::format(printf, 2, 3)]] void add(std::string& text, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

} // namespace

std::string describePose(const FramePose& pose)
{
    std::string text;
    if (!pose.valid) {
        add(text, "orientation unavailable (%s)", pose.reason.c_str());
        return text;
    }
    const float* r = pose.rotation;
    add(text,
        "%s\n  R [%.4f %.4f %.4f | %.4f %.4f %.4f | %.4f %.4f %.4f]\n  raw max|RtR-I| %.2e  det %.6f  H %u offset "
        "%d,%d",
        pose.fromTitle ? "read from the game's own state (the title knows where it is kept)"
                       : "estimated from the geometry the GTE transformed",
        r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], pose.orthogonalityError, pose.determinant, pose.h,
        pose.offsetX, pose.offsetY);
    if (pose.hasWorldPosition)
        add(text, "\n  at [%.2f %.2f %.2f] in world coordinates", pose.worldPosition[0], pose.worldPosition[1],
            pose.worldPosition[2]);
    if (!pose.fromTitle || pose.audited)
        add(text, "\n  %s: %u of %u transforms share that rotation (%u distinct, runner-up %u)",
            pose.fromTitle ? "audit" : "support", pose.support, pose.passTransforms, pose.distinctRotations,
            pose.runnerUp);
    const float* d = pose.displacement;
    const char* plural = pose.framesBack == 1 ? "" : "s";
    if (!pose.hasDisplacement)
        add(text, "\n  displacement unavailable (%s)", pose.reason.c_str());
    else if (pose.fromTitle && !pose.audited)
        add(text, "\n  moved [%.2f %.2f %.2f] (%.2f units) since %u capture frame%s back", d[0], d[1], d[2],
            pose.distance, pose.framesBack, plural);
    else
        add(text,
            "\n  moved [%.2f %.2f %.2f] (%.2f units) since %u capture frame%s back - %u of %u far vertices follow "
            "it, %u held still with the camera",
            d[0], d[1], d[2], pose.distance, pose.framesBack, plural, pose.followers, pose.farCount, pose.heldStill);
    if (pose.audited) {
        if (pose.auditPosition >= 0)
            add(text,
                "\n  audit: the title's own copy of the rotation is %.3f degrees from the one that ran (%.3f against "
                "the frame reached back to)\n  audit: its position disagrees with the geometry by %.2f units, which "
                "%u of %u far vertices are behind",
                pose.auditRotation, pose.auditReach, pose.auditPosition, pose.followers, pose.farCount);
        else
            add(text, "\n  audit: the estimate is %.3f degrees away; it had no comparable displacement",
                pose.auditRotation);
    }
    return text;
}

} // namespace qv
