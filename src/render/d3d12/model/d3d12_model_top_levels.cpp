#include "render/d3d12/model/d3d12_model_top_levels.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

constexpr uint32_t kStillMask = 0x01;
constexpr uint32_t kMoverMask = RT_MASK_MOVERS;
constexpr uint32_t kGroundMask = RT_MASK_WORLD;
constexpr uint32_t kBuildingMask = RT_MASK_WORLD | RT_MASK_BUILDINGS;

float length3(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// A node's sphere: its box's centre carried by the matrix, and a radius that holds the
// carried box whatever the matrix's scale and turn.
std::array<float, 4> nodeSphere(const std::array<float, 12>& m, const RtModelNode& node)
{
    const std::array<float, 3>& c = node.boxCentre;
    const std::array<float, 3>& h = node.halfExtent;
    std::array<float, 4> s{};
    for (int r = 0; r < 3; ++r)
        s[r] = m[r * 4] * c[0] + m[r * 4 + 1] * c[1] + m[r * 4 + 2] * c[2] + m[r * 4 + 3];
    s[3] = length3(m[0], m[4], m[8]) * h[0] + length3(m[1], m[5], m[9]) * h[1] + length3(m[2], m[6], m[10]) * h[2];
    return s;
}

} // namespace

void D3D12ModelTopLevels::placeModels(const RtTopLevelFrame& frame, std::vector<RtInstance>& instances)
{
    const size_t n = std::min<size_t>(frame.placements.size(), placementSlots);
    for (uint32_t b = 0; b < n; ++b) {
        const RtPlacement& p = frame.placements[b];
        if (!p.hasCopy || !p.nodes || !p.matrices)
            continue;
        levelSum_ += p.levels;
        geometrySum_ += p.geometries;
        morphedSum_ += p.morphedGeometries;
        leftOutSum_ += p.primitivesLeftOut;
        const bool mover = p.movingBody();
        std::vector<std::array<float, 4>> spheres;
        const size_t nodes = std::min(p.nodes->size(), p.matrices->size());
        for (size_t i = 0; i < nodes; ++i) {
            const RtModelNode& node = (*p.nodes)[i];
            if (!node.hasLevel || (node.variant >= 0 && node.variant != p.variant))
                continue;
            const std::array<float, 12>& m = (*p.matrices)[i];
            RtInstance in;
            std::copy(m.begin(), m.end(), in.transform);
            in.id = (node.morphed ? RT_ID_MORPHED : 0) | (mover ? RT_ID_MOVER : 0) | (b << 12) | (uint32_t(i) & 0xFFF);
            in.mask = mover ? kMoverMask : kStillMask;
            in.contribution = p.firstRow + node.firstGeometry;
            in.structureAddress = p.poolAddress + node.levelOffset;
            instances.push_back(in);
            if (mover) {
                ++movingInstances_;
                movingSlots_.set(b);
            }
            spheres.push_back(nodeSphere(m, node));
        }
        if (spheres.empty())
            continue;
        std::array<float, 3> lo{INFINITY, INFINITY, INFINITY};
        std::array<float, 3> hi{-INFINITY, -INFINITY, -INFINITY};
        for (const std::array<float, 4>& s : spheres)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], s[a] - s[3]);
                hi[a] = std::max(hi[a], s[a] + s[3]);
            }
        std::array<float, 4> model{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f, 0};
        for (const std::array<float, 4>& s : spheres)
            model[3] = std::max(model[3], length3(s[0] - model[0], s[1] - model[1], s[2] - model[2]) + s[3]);
        modelSpheres_.push_back(model);
        modelBoxes_[b] = {lo[0], lo[1], lo[2], 1, hi[0], hi[1], hi[2], 0};
        if (mover)
            noteMovingBody(lo, hi);
    }
    modelInstances_ = uint32_t(instances.size());
}

bool D3D12ModelTopLevels::build(D3D12Gpu& gpu, const RtTopLevelFrame& frame, std::string& reason)
{
    if (gpu.features().raytracingTier < D3D12_RAYTRACING_TIER_1_1) {
        reason = "the device has no inline ray queries (DXR tier 1.1)";
        return false;
    }
    forgetMovingBodies();
    levelSum_ = geometrySum_ = morphedSum_ = leftOutSum_ = 0;
    modelInstances_ = worldInstances_ = buildingInstances_ = 0;
    modelSpheres_.clear();
    modelBoxes_ = {};

    std::vector<RtInstance> instances;
    placeModels(frame, instances);
    gpu.flushBarriers();

    std::string error;
    bool reuse = modelRing_.advance(gpu.lastSignaled() + 1, gpu.fence()->GetCompletedValue());
    if (!gpu.buildTopStructure(instances.data(), uint32_t(instances.size()), modelRing_.level(), &error, reuse)) {
        reason = "the top level: " + error;
        return false;
    }
    origin_ = frame.origin;
    worldBuilt_ = false;
    for (uint32_t i = 0; i < frame.world.size(); ++i) {
        const D3D12Texture* mesh = frame.world[i];
        if (!mesh || !mesh->resource)
            continue;
        RtInstance in;
        in.transform[3] = float(-frame.origin[0]);
        in.transform[7] = float(-frame.origin[1]);
        in.transform[11] = float(-frame.origin[2]);
        in.id = i | RT_ID_WORLD;
        in.mask = i == 0 ? kGroundMask : kBuildingMask;
        in.structure = mesh;
        instances.push_back(in);
        ++worldInstances_;
        buildingInstances_ += i > 0;
    }
    if (worldInstances_ == 0)
        return true;
    reuse = worldRing_.advance(gpu.lastSignaled() + 1, gpu.fence()->GetCompletedValue());
    if (!gpu.buildTopStructure(instances.data(), uint32_t(instances.size()), worldRing_.level(), &error, reuse)) {
        reason = "the top level with the world: " + error;
        return false;
    }
    worldBuilt_ = true;
    return true;
}

void D3D12ModelTopLevels::update(D3D12Gpu& gpu, const RtTopLevelFrame& frame, uint64_t frameNumber)
{
    std::string reason;
    const bool built = build(gpu, frame, reason);
    noteBuild(built, std::move(reason), frameNumber);
}

void D3D12ModelTopLevels::noteBuild(bool built, std::string reason, uint64_t frameNumber)
{
    ready_ = built;
    reason_ = built ? std::string() : std::move(reason);
    if (built)
        ++builds_;
    lastFrame_ = frameNumber;
}

void D3D12ModelTopLevels::keepModelBoxes(const std::vector<std::array<float, 8>>& boxes, const std::bitset<128>& movers,
                                         const std::array<double, 3>& eye)
{
    forgetMovingBodies();
    origin_ = eye;
    modelBoxes_ = {};
    modelSpheres_.clear();
    const size_t n = std::min<size_t>(boxes.size(), placementSlots);
    std::copy_n(boxes.begin(), n, modelBoxes_.begin());
    // The tree holds a model whole, so a moving body is one instance of it.
    for (size_t b = 0; b < n; ++b) {
        const std::array<float, 8>& box = boxes[b];
        if (box[3] != 0.0f)
            modelSpheres_.push_back({(box[0] + box[4]) * 0.5f, (box[1] + box[5]) * 0.5f, (box[2] + box[6]) * 0.5f,
                                     0.5f * length3(box[4] - box[0], box[5] - box[1], box[6] - box[2])});
        if (!movers[b] || box[3] == 0.0f)
            continue;
        ++movingInstances_;
        movingSlots_.set(b);
        noteMovingBody({box[0], box[1], box[2]}, {box[4], box[5], box[6]});
    }
}

void D3D12ModelTopLevels::noteMovingBody(const std::array<float, 3>& lo, const std::array<float, 3>& hi)
{
    if (movingSpheres_.size() < movingSpheres)
        movingSpheres_.push_back({(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f,
                                  1.25f * length3(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2])});
    ++movingCount_;
}

void D3D12ModelTopLevels::forgetMovingBodies()
{
    movingSpheres_.clear();
    movingCount_ = 0;
    movingSlots_.reset();
    movingInstances_ = 0;
}

bool D3D12ModelTopLevels::nearBuilding(const WorldBoxGrid* grid, float occlusionRadius)
{
    if (!grid || grid->boxes.empty() || modelSpheres_.empty())
        return false;
    for (const std::array<float, 4>& s : modelSpheres_) {
        const std::array<float, 3> point{float(origin_[0]) + s[0], float(origin_[1]) + s[1], float(origin_[2]) + s[2]};
        const uint32_t hit = grid->firstWithin(point, occlusionRadius + s[3]);
        if (hit == 0)
            continue;
        met_ = true;
        metBox_ = hit - 1;
        metBounds_ = grid->boxes[metBox_];
        metPoint_ = point;
        if (lastFrame_ != nearFrameSeen_) {
            ++nearFrames_;
            nearFrameSeen_ = lastFrame_;
        }
        return true;
    }
    return false;
}

std::string D3D12ModelTopLevels::lastMetText() const
{
    if (!met_)
        return {};
    char text[256];
    const std::array<float, 6>& b = metBounds_;
    std::snprintf(text, sizeof text,
                  "the last met: box %u, %.0f %.0f %.0f to %.0f %.0f %.0f, a model's centre at %.0f %.0f %.0f", metBox_,
                  b[0], b[1], b[2], b[3], b[4], b[5], metPoint_[0], metPoint_[1], metPoint_[2]);
    return text;
}

} // namespace qv
