// The camera report of the scene command: the pose of a kept frame with its evidence.

#include <cmath>

#include "app/debug/debug_scene.h"
#include "app/debug/debug_server.h"
#include "app/debug/debug_words.h"
#include "render/capture/frame_pairing.h"
#include "render/capture/frame_pose.h"
#include "render/capture/scene_capture.h"

namespace qv {

void scenePose(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint64_t depth = defaultPairDepth(view.capture.frames);
    bool audit = true;
    if (words.size() > 2) {
        if (words[2] == "noaudit")
            audit = false;
        else if (!parseNumber(words[2], &depth)) {
            err = "scene pose [DEPTH] [noaudit]";
            return;
        }
    }
    if (words.size() > 3 && words[3] == "noaudit")
        audit = false;
    if (depth >= 3) {
        err = "depth must leave a previous frame to compare against";
        return;
    }
    const CaptureFrame& frame = view.capture.frames[depth];
    const FramePose pose = poseAtDepth(view.capture.frames, depth, audit);
    appendLine(out, "depth %llu: %zu transforms, %zu vertices", (unsigned long long)depth, frame.transforms.size(),
               frame.vertices.size());
    out += "  " + describePose(pose) + "\n";
    if (pose.valid) {
        if (pose.rotationPc != 0)
            appendLine(out, "  rotation loaded at pc %08X (in func_%08X)", pose.rotationPc,
                       view.server.functionStart(pose.rotationPc));
        if (pose.translationPc != 0)
            appendLine(out, "  translation loaded at pc %08X (in func_%08X)", pose.translationPc,
                       view.server.functionStart(pose.translationPc));
    }
    const float* middle = pose.farMedian;
    const float* axis = pose.rotation + 6;
    if (pose.hasFarMedian) {
        appendLine(out, "  the far geometry's middle is [%.1f %.1f %.1f] away in world axes (%u vertices)", middle[0],
                   middle[1], middle[2], pose.farMedianCount);
        if (pose.hasWorldPosition)
            appendLine(out, "    so it sits at world [%.1f %.1f %.1f]", pose.worldPosition[0] + middle[0],
                       pose.worldPosition[1] + middle[1], pose.worldPosition[2] + middle[2]);
        static const char* const names[3] = {"X", "Y", "Z"};
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(axis[a]) >= 0.99f)
                appendLine(out,
                           "  looking along world %s%s: what is ahead is %.1f units away, and the camera is that far "
                           "from it on that axis alone",
                           axis[a] > 0 ? "+" : "-", names[a], std::fabs(middle[a]));
        }
    }
    if (pose.valid && pose.hasDisplacement && pose.distance > 0.0001f) {
        const float* d = pose.displacement;
        const double along = (d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2]) / pose.distance;
        appendLine(out, "  travelling %.2f degrees off the view axis",
                   std::acos(std::fmin(1.0, std::fmax(-1.0, along))) * 57.29577951308232);
    }
}

} // namespace qv
