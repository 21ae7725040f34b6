// The frame's ray tree on a device without inline ray queries: the placed models' triangles
// where the frame draws them, packed and staged once a frame number for the programs that
// walk it at the top level's slot, with the moving bodies among them gathered as the top
// level gathers its own.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/rays/soft_ray_models.h"

#include <bitset>
#include <chrono>

namespace qv {

void D3D12ModelPass::buildSoftRays(const D3D12ModelFrame& frame)
{
    SoftRayTree tree;
    rays_.softParts = {};
    rays_.softTriangles = frame.placedModels ? addPlacedModels(tree, *frame.placedModels, kModelSlots, &rays_.softParts)
                                             : 0;
    rays_.softTreeStaged = false;
    std::bitset<128> movers;
    if (frame.placedModels)
        for (size_t b = 0; b < frame.placedModels->size() && b < kModelSlots; ++b)
            movers[b] = (*frame.placedModels)[b].movingBody();
    rays_.topLevels.keepModelBoxes(tree.tagBoxes(kModelSlots), movers, frame.eye);
    std::string reason;
    if (rays_.softTriangles == 0) {
        reason = "no placed model has a triangle to trace";
    } else {
        const auto began = std::chrono::steady_clock::now();
        const std::vector<std::array<float, 4>> rows = tree.pack();
        rays_.lastSoftPackMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        rays_.softPackMs += rays_.lastSoftPackMs;
        ++rays_.softPacks;
        rays_.softTreeStaged = stageArray(rays_.softTree, rows.data(), uint32_t(rows.size()));
        if (!rays_.softTreeStaged)
            reason = "its ray tree could not be staged";
    }
    rays_.topLevels.noteBuild(rays_.softTreeStaged, std::move(reason), frame.frameNumber);
}

} // namespace qv
