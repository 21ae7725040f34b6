#pragma once
// The frame's top levels for the model pass's ray queries: an instance for every node of
// every placed model (ids and masks the programs decode), the world's meshes after them,
// built into two rings of three (the models alone, and the models with the world), with
// the models' spheres and boxes, the moving bodies' spheres and slots, and the test that
// tells the occlusion rays whether a building can be within reach of a model.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/model_pass/model_frame_views.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct WorldBoxGrid;

// A node of a placed model's copy, as its bottom levels were built.
struct RtModelNode {
    bool hasLevel = false;
    int32_t variant = -1; // negative: in every variant
    bool morphed = false;
    uint32_t firstGeometry = 0; // its first primitive's place in the copy's list
    uint64_t levelOffset = 0;   // in the copy's pool
    std::array<float, 3> boxCentre{};
    std::array<float, 3> halfExtent{};
};

// One placement as the top levels take it.
struct RtPlacement {
    bool hasCopy = false; // an asset and its GPU copy
    int32_t variant = 0;
    uint8_t bodyKind = 0; // 1, 2 and 3 move unless still
    bool still = false;
    uint64_t poolAddress = 0;
    uint32_t firstRow = 0; // its geometry rows' first, 0 when ray tracing is not asked
    const std::vector<RtModelNode>* nodes = nullptr;
    // Each node's 3x4 row-major matrix relative to the frame's origin.
    const std::vector<std::array<float, 12>>* matrices = nullptr;
    uint32_t levels = 0;
    uint32_t geometries = 0;
    uint32_t morphedGeometries = 0;
    uint32_t primitivesLeftOut = 0;

    bool movingBody() const { return movingBodyKind(bodyKind, still); }
};

struct RtTopLevelFrame {
    std::vector<RtPlacement> placements;
    std::array<double, 3> origin{};
    // The world's ray-tracing structures: the ground, the tiles' buildings, the city's
    // buildings, the city's structures; an entry without a resource is left out.
    std::array<const D3D12Texture*, 4> world{};
};

class D3D12ModelTopLevels {
public:
    static constexpr uint32_t placementSlots = 127;
    static constexpr uint32_t movingSpheres = 5;

    // The frame's top levels: the models' always, the models-and-world one when a world
    // mesh has a structure. false with the sentence when one was not built.
    [[nodiscard]] bool build(D3D12Gpu& gpu, const RtTopLevelFrame& frame, std::string& reason);
    // build, with its outcome kept: ready, the reason (empty when ready), the successes and
    // the frame it was built for.
    void update(D3D12Gpu& gpu, const RtTopLevelFrame& frame, uint64_t frameNumber);
    // Keeps a build's outcome as update does.
    void noteBuild(bool built, std::string reason, uint64_t frameNumber);
    // The models' boxes of a frame traced in software, by slot (the software tree's tags),
    // and the moving bodies among them (by slot), whose spheres and slots are gathered as the
    // top level's are; each model's sphere is its box's. The boxes are from the eye given.
    void keepModelBoxes(const std::vector<std::array<float, 8>>& boxes, const std::bitset<128>& movers,
                        const std::array<double, 3>& eye);
    // A new frame begins: its top level is not built yet.
    void beginFrame() { ready_ = false; }

    // Whether a building box lies within the occlusion radius of a model's sphere; the box
    // met and the frames that met one are kept for the report.
    bool nearBuilding(const WorldBoxGrid* grid, float occlusionRadius);
    // "the last met: box ..." of the report, empty before any box was met.
    std::string lastMetText() const;

    // The scene's top level: the models and the world when that was built, else the models.
    const D3D12Texture& sceneLevel() const { return worldBuilt_ ? worldRing_.level() : modelRing_.level(); }
    const D3D12Texture& modelsLevel() const { return modelRing_.level(); }
    bool ready() const { return ready_; }
    const std::string& reason() const { return reason_; }
    uint64_t builds() const { return builds_; }
    uint64_t lastFrame() const { return lastFrame_; }
    bool worldBuilt() const { return worldBuilt_; }
    uint32_t modelInstances() const { return modelInstances_; }
    uint32_t worldInstances() const { return worldInstances_; }
    uint32_t buildingInstances() const { return buildingInstances_; }
    uint32_t movingInstances() const { return movingInstances_; }
    uint32_t levelSum() const { return levelSum_; }
    uint32_t geometrySum() const { return geometrySum_; }
    uint32_t morphedSum() const { return morphedSum_; }
    uint32_t leftOutSum() const { return leftOutSum_; }
    const std::vector<std::array<float, 4>>& modelSpheres() const { return modelSpheres_; }
    // Two float4 a placement slot: (minimum, valid), (maximum, 0).
    const std::array<std::array<float, 8>, placementSlots>& modelBoxes() const { return modelBoxes_; }
    const std::vector<std::array<float, 4>>& movingBodySpheres() const { return movingSpheres_; }
    uint32_t movingBodyCount() const { return movingCount_; }
    const std::bitset<128>& movingSlots() const { return movingSlots_; }
    const std::array<double, 3>& origin() const { return origin_; }
    uint32_t nearFrames() const { return nearFrames_; }

private:
    void placeModels(const RtTopLevelFrame& frame, std::vector<RtInstance>& instances);
    // A moving body within the box lo..hi: its sphere while fewer than five are kept, counted.
    void noteMovingBody(const std::array<float, 3>& lo, const std::array<float, 3>& hi);
    void forgetMovingBodies();

    RtLevelRing modelRing_;
    RtLevelRing worldRing_;
    bool ready_ = false;
    std::string reason_;
    uint64_t builds_ = 0;
    uint64_t lastFrame_ = 0;
    bool worldBuilt_ = false;
    uint32_t modelInstances_ = 0;
    uint32_t worldInstances_ = 0;
    uint32_t buildingInstances_ = 0;
    uint32_t movingInstances_ = 0;
    uint32_t levelSum_ = 0;
    uint32_t geometrySum_ = 0;
    uint32_t morphedSum_ = 0;
    uint32_t leftOutSum_ = 0;
    std::vector<std::array<float, 4>> modelSpheres_;
    std::array<std::array<float, 8>, placementSlots> modelBoxes_{};
    std::vector<std::array<float, 4>> movingSpheres_;
    uint32_t movingCount_ = 0;
    std::bitset<128> movingSlots_;
    std::array<double, 3> origin_{};

    // The near-building test's last hit.
    uint32_t metBox_ = 0;
    std::array<float, 6> metBounds_{};
    std::array<float, 3> metPoint_{};
    bool met_ = false;
    uint32_t nearFrames_ = 0;
    uint64_t nearFrameSeen_ = UINT64_MAX;
};

} // namespace qv
