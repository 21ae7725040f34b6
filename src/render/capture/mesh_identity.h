#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace qv {

class SceneCapture;
struct DrawCmd;

// Names for the exactly linked polygons of one captured frame that survive camera motion:
// a face hash per polygon (its records' object points, its texture and palette), and a
// mesh hash per batch drawn through one transform. Also tells what of the frame was
// already drawn on the previous frame that drew anything exact.
class MeshIdentity {
public:
    struct Mesh {
        // The kept frame's depth in bits 24-25, the transform's index below.
        uint32_t transform = 0;
        uint64_t hash = 0;
        uint32_t faces = 0;
        uint32_t facesDrawnBefore = 0;
        bool drawnBefore = false;
        // The draw command of the mesh's first face, in capture order.
        uint32_t firstCommand = 0;
    };

    // Writes the face and mesh hashes into the capture's links of the frame in progress
    // and describes that frame; a frame with no exact polygon leaves the record as it was.
    void update(SceneCapture& capture, const std::vector<DrawCmd>& commands);

    // Largest first.
    std::vector<Mesh> meshes;
    uint64_t frame = 0;
    uint32_t faces = 0;
    uint32_t facesDrawnBefore = 0;
    uint32_t meshCount = 0;
    uint32_t meshesDrawnBefore = 0;
    std::unordered_set<uint64_t> lastFaces;
    std::unordered_set<uint64_t> lastMeshes;
};

} // namespace qv
