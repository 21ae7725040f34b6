#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "render/capture/mesh_identity.h"
#include "render/pictures/replacement_store.h"

namespace qv {

class Gpu;
class SceneCapture;

// What to write of the captured frames: the frame-by-frame summary line over a range of
// capture frames, the OBJ and text files of one frame (path empty: none pending), and the
// movie frames uploaded over a range.
struct SceneDumpRequest {
    // A pending dump waits at most this many capture frames for one that draws.
    static constexpr uint64_t waitFrames = 8;

    uint64_t coverageFrom = 0;
    uint64_t coverageTo = 0;
    uint64_t frame = 0;
    std::string path;
    uint64_t movieFrom = 0;
    uint64_t movieTo = 0;
    // The folder the movie frames go to, made once the first is written; empty: the state's
    // store as it is.
    std::string movieStore;
};

// What the dump keeps from frame to frame: the store movie frames are written into (or,
// with movies off, checked against), the next upload record to look at, and its own
// mesh identity.
struct SceneDumpState {
    ReplacementStore store;
    // The request's folder the store stands for (empty: the store was given as it is).
    std::string storeFolder;
    bool movies = false;
    uint32_t nextUpload = 0;
    MeshIdentity meshes;
};

// Opens a file of the dump for writing; null when it cannot or may not be written.
using DumpFileOpener = std::function<std::FILE*(const std::string& path)>;

// Whether the pending dump is written at the end of this capture frame: once the frame
// asked for is reached and the frame drew a polygon, or 8 frames on whether it drew or
// not. The request's frame becomes this one.
bool sceneDumpDue(const SceneCapture& capture, SceneDumpRequest& request);

// At the end of a capture frame, before the kept frames move on: the summary, the files
// and the movie frames the request asks of it. Gives the console lines.
std::string dumpSceneFrame(SceneCapture& capture, const Gpu& gpu, const SceneDumpRequest& request,
                           SceneDumpState& state, const DumpFileOpener& open);

} // namespace qv
