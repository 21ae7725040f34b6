// What each title object's paletted draws read, found through the links of the capture's
// last complete frame: a linked draw whose first captured vertex lies in the frame read
// and was transformed for the object. Draws of the title's effect parts are not the
// object's own look.
#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/model_resolver.h"

#include <algorithm>

namespace qv {

bool ObjectWindow::sameWindow(const ObjectWindow& other) const
{
    return pageX == other.pageX && pageY == other.pageY && clutX == other.clutX && clutY == other.clutY &&
           bits == other.bits && u0 == other.u0 && v0 == other.v0 && u1 == other.u1 && v1 == other.v1;
}

void ModelResolver::objectDraws(const Frame& frame, size_t objectCount)
{
    objectKeys.assign(objectCount, {});
    objectWindows.assign(objectCount, {});
    const size_t count = frame.draws ? frame.draws->size() : 0;
    if (!frame.capture || frame.depth > 3 || count == 0 || objectCount == 0)
        return;
    const SceneCapture& capture = *frame.capture;
    const CaptureFrame& captured = capture.frames[frame.depth];
    for (const CaptureLink& link : capture.lastLinks) {
        if (!link.linked || link.count == 0 || link.command >= count)
            continue;
        const DrawCmd& command = (*frame.draws)[link.command];
        if (command.depth != 1 && command.depth != 2)
            continue;
        uint32_t index = 0;
        if (linkedFrame(capture, link.chosen[0], index) != &captured || index >= captured.vertices.size())
            continue;
        const uint32_t transform = captured.vertices[index].transform;
        const int32_t object = transform < captured.transforms.size() ? captured.transforms[transform].object : -1;
        if (object < 0 || size_t(object) >= objectCount || objectPart(frame, command, link, captured) != 0)
            continue;
        std::vector<uint64_t>& keys = objectKeys[size_t(object)];
        if (std::find(keys.begin(), keys.end(), command.paletteHash) == keys.end())
            keys.push_back(command.paletteHash);
        ObjectWindow window;
        window.pageX = command.pageX;
        window.pageY = command.pageY;
        window.clutX = command.clutX;
        window.clutY = command.clutY;
        window.bits = command.depth == 1 ? 4 : 8;
        const uint32_t corners = std::clamp<uint32_t>(command.vertexCount, 1, 4);
        window.u0 = window.u1 = command.vertices[0].u;
        window.v0 = window.v1 = command.vertices[0].v;
        for (uint32_t i = 1; i < corners; ++i) {
            window.u0 = std::min<int32_t>(window.u0, command.vertices[i].u);
            window.v0 = std::min<int32_t>(window.v0, command.vertices[i].v);
            window.u1 = std::max<int32_t>(window.u1, command.vertices[i].u);
            window.v1 = std::max<int32_t>(window.v1, command.vertices[i].v);
        }
        std::vector<ObjectWindow>& windows = objectWindows[size_t(object)];
        const auto same = std::find_if(windows.begin(), windows.end(),
                                       [&](const ObjectWindow& w) { return w.sameWindow(window); });
        if (same != windows.end()) {
            ++same->uses;
        } else {
            window.uses = 1;
            windows.push_back(window);
        }
    }
}

} // namespace qv
