#pragma once

// The scene command's reports, one family a file: the polygon link reports
// (debug_scene_polys.cpp), the polygon detail (debug_scene_detail.cpp), the GTE record
// reports (debug_scene_gte.cpp), the upload and movie-frame reports
// (debug_scene_uploads.cpp), the camera report (debug_scene_pose.cpp), the reprojection
// report (debug_scene_reproject.cpp), the mesh report (debug_scene_meshes.cpp) and the
// dump request (debug_scene_dump.cpp). Each reads
// every argument before it writes a line and leaves the capture as it found it.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class DebugServer;
class SceneCapture;
class System;
struct CaptureLink;
struct DrawCmd;
struct SceneDumpRequest;
struct SceneDumpState;

struct SceneView {
    const DebugServer& server;
    const System& machine;
    // Not const: a replay's movie answer counts the askings it cannot answer.
    SceneCapture& capture;
};

using Words = std::vector<std::string>;

// The links and draw commands of the frame a polygon report reads: the frame in progress
// ("cur"), or the last complete one, whose ids are a frame older than when stored.
struct SceneFrame {
    SceneFrame(const SceneView& view, bool current);
    // A stored record or event id as it names a record now.
    uint32_t aged(uint32_t id) const;
    // The depth a link stores for its records as it reads now; "mixed" and "-" besides.
    std::string depthText(const CaptureLink& link) const;

    const std::vector<CaptureLink>& links;
    const std::vector<DrawCmd>& commands;
    bool current;
};

// Whether a link is exact, or matched by coordinate at every vertex.
bool linkIsLinked(const CaptureLink& link);
// The line that says a 30 Hz scene drew nothing in the frame asked about.
extern const char* const nothingDrawnLine;

void sceneStats(const SceneView& view, const Words& words, std::string& out, std::string& err);
void scenePolys(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneEdges(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneWriters(const SceneView& view, const Words& words, std::string& out, std::string& err);

void scenePoly(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneFaceOrMesh(const SceneView& view, const Words& words, std::string& out, std::string& err);
void describePolygon(std::string& out, const SceneView& view, const std::vector<CaptureLink>& links, std::size_t index,
                     bool current);
void describeRecordLine(std::string& out, const SceneCapture& capture, const char* label, uint32_t id);

void sceneRecOrTag(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneXform(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneListing(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneFind(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneLights(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneCue(const SceneView& view, const Words& words, std::string& out, std::string& err);

void sceneUploads(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneSrc(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneVideo(const SceneView& view, const Words& words, std::string& out, std::string& err);

void scenePose(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneReproject(const SceneView& view, const Words& words, std::string& out, std::string& err);
void sceneMeshes(const SceneView& view, const Words& words, std::string& out, std::string& err);
// Asks the capture hook to write the next frame that draws, with its summary line and the
// movie frames still whole in video memory (debug_scene_dump.cpp).
void requestSceneDump(const Words& words, SceneDumpRequest& request, SceneDumpState& state, const SceneCapture& capture,
                      uint64_t hostFrame, std::string& out, std::string& err);

// The name of a draw command's texel state (an upload's source is named by
// uploadSourceName, with the capture's records).
const char* texelStateName(uint8_t state);

} // namespace qv
