// The scene command: the capture switch, the capture's summary, and the way to each report.

#include <cstdio>

#include "app/debug/debug_scene.h"
#include "app/debug/debug_server.h"
#include "app/debug/debug_words.h"
#include "console/system.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

const char* const captureOff = "capture is off (`scene on`, or run the host with --scene-cov)";
const char* const generalUsage = "scene [on|off|stats|polys|poly|writers|rec|tag|xform|xforms|verts|fogs|find|dump]";

void summary(const SceneView& view, std::string& out)
{
    const SceneCapture& capture = view.capture;
    appendLine(out, "capture %s  frame index %llu  next tag id %u", view.machine.captureAttached() ? "on" : "off",
               (unsigned long long)capture.captureFrame, capture.vertexTagId);
    static const char* const ages[4] = {" (in progress)", " (last complete)", "", ""};
    for (int depth = 0; depth < 4; ++depth) {
        const CaptureFrame& frame = capture.frames[depth];
        appendLine(out, "  depth %d: %zu records, %zu xforms, %zu fog events, ids from %u%s", depth,
                   frame.vertices.size(), frame.transforms.size(), frame.cues.size(), frame.firstVertexTag,
                   ages[depth]);
    }
    // The capture keeps no camera rotation with its transforms, so no kept frame carries
    // an exact pose.
    appendLine(out, "camera: %s, %s; last complete frame %s an exact pose",
               capture.title ? "a title module is attached" : "no title module (the pose is estimated)",
               view.machine.captureAttached() ? "guest memory reachable" : "no guest memory", "does not carry");
    appendLine(out, "links: %zu in the frame in progress, %zu in the last complete frame", capture.links.size(),
               capture.lastLinks.size());
    appendLine(out, "SXY tag FIFO %u %u %u", capture.sxyTags[0], capture.sxyTags[1], capture.sxyTags[2]);
    appendLine(out, "display list: %zu now, %zu at the last vsync", view.machine.gpu.frameDraws.size(),
               view.machine.gpu.publishedDraws.size());
}

} // namespace

void DebugServer::hookCapture(SceneCapture& capture)
{
    if (hookedCapture == &capture)
        return;
    hookedCapture = &capture;
    capture.frameEndHook = [this, chained = std::move(capture.frameEndHook)](SceneCapture& finished) {
        if (chained)
            chained(finished);
        if (!system)
            return;
        meshIdentity.update(finished, system->gpu.publishedDraws);
        if (sceneDumpDue(finished, sceneDump)) {
            const auto open = [this](const std::string& path) {
                std::string reason;
                return writtenFiles.open(path, reason);
            };
            std::fputs(dumpSceneFrame(finished, system->gpu, sceneDump, sceneDumpState, open).c_str(), stdout);
            sceneDump.path.clear();
        }
    };
}

bool DebugServer::cmdScene(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (words[0] != "scene")
        return false;
    SceneCapture* capture = host.sceneCapture ? host.sceneCapture(true) : nullptr;
    if (!system || !capture) {
        err = "no machine attached";
        return true;
    }
    hookCapture(*capture);
    const std::string sub = words.size() > 1 ? words[1] : std::string();
    if (sub == "on") {
        if (system->captureAttached()) {
            out += "already on\n";
            return true;
        }
        system->attachCapture(*capture);
        // Records begin with the next transform, not one kept from before the switch.
        capture->frames[0].transformDirty = 1;
        out += "capture attached; records begin with the next transform\n";
        return true;
    }
    if (sub == "off") {
        // The host attaches the capture again at its next frame while it needs it: the
        // switch is refused then, rather than answered and undone.
        if (const std::string need = host.captureNeed ? host.captureNeed() : std::string(); !need.empty()) {
            err = "the capture stays on: " + need;
            return true;
        }
        system->detachCapture();
        return true;
    }
    const SceneView view{*this, *system, *capture};
    if (sub.empty()) {
        summary(view, out);
        return true;
    }
    if (!system->captureAttached()) {
        err = captureOff;
        return true;
    }
    if (sub == "dump") {
        requestSceneDump(words, sceneDump, sceneDumpState, *capture, frameNumber(), out, err);
        return true;
    }
    using Report = void (*)(const SceneView&, const Words&, std::string&, std::string&);
    static const struct {
        const char* word;
        Report report;
    } reports[] = {
        {"stats", sceneStats},     {"edges", sceneEdges},
        {"polys", scenePolys},     {"poly", scenePoly},
        {"face", sceneFaceOrMesh}, {"mesh", sceneFaceOrMesh},
        {"uploads", sceneUploads}, {"tex", sceneUploads},
        {"video", sceneVideo},     {"src", sceneSrc},
        {"writers", sceneWriters}, {"rec", sceneRecOrTag},
        {"tag", sceneRecOrTag},    {"xform", sceneXform},
        {"lights", sceneLights},   {"cue", sceneCue},
        {"xforms", sceneListing},  {"verts", sceneListing},
        {"fogs", sceneListing},    {"find", sceneFind},
        {"pose", scenePose},       {"reproject", sceneReproject},
        {"meshes", sceneMeshes},
    };
    for (const auto& entry : reports) {
        if (sub == entry.word) {
            std::string text;
            entry.report(view, words, text, err);
            if (err.empty())
                out += text;
            return true;
        }
    }
    err = generalUsage;
    return true;
}

SceneFrame::SceneFrame(const SceneView& view, bool current)
    : links(current ? view.capture.links : view.capture.lastLinks),
      commands(current ? view.machine.gpu.frameDraws : view.machine.gpu.publishedDraws), current(current)
{}

uint32_t SceneFrame::aged(uint32_t id) const
{
    if (current || id == noRecord)
        return id;
    const uint32_t depth = id >> 30;
    return depth == 3 ? noRecord : locate(depth + 1, id & 0x3FFFFFFF);
}

std::string SceneFrame::depthText(const CaptureLink& link) const
{
    if (!linkIsLinked(link))
        return "-";
    if (link.depth == 255)
        return "mixed";
    return std::to_string(link.depth + (current ? 0 : 1));
}

bool linkIsLinked(const CaptureLink& link)
{
    return link.linked || (link.count > 0 && link.matched == (1u << link.count) - 1);
}

const char* const nothingDrawnLine =
    "(nothing was drawn in that frame; a 30 Hz scene draws every other one - `step 1` and ask again)\n";

const char* texelStateName(uint8_t state)
{
    switch (state) {
    case 1: return "named";
    case 2: return "drawn over since it was uploaded";
    case 3: return "straddles two uploads";
    case 4: return "only part of it is named";
    default: return "untextured";
    }
}

} // namespace qv
