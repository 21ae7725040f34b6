#include "render/frame/projection_camera.h"

#include "render/capture/pass_camera.h"

#include <cmath>

namespace qv {

std::vector<ProjectionCamera> projectionCamerasOf(const std::vector<PassCamera>& passes)
{
    std::vector<ProjectionCamera> cameras;
    cameras.reserve(passes.size());
    for (const PassCamera& pass : passes) {
        ProjectionCamera& c = cameras.emplace_back();
        c.inUse = pass.valid;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                c.rotation[row][column] = pass.rotation[row * 3 + column];
        c.sharing = pass.votes;
        c.transforms = pass.transforms;
        c.lensH = pass.lensH;
        c.offsetX = pass.offsetX;
        c.offsetY = pass.offsetY;
        c.positioned = pass.hasPosition;
        for (int i = 0; i < 3; ++i)
            c.position[i] = pass.position[i];
        c.vertices = pass.vertexUses;
    }
    return cameras;
}

const ProjectionCamera* cameraForLens(const std::vector<ProjectionCamera>& cameras, float lensH, float offsetX,
                                      float offsetY)
{
    for (const ProjectionCamera& camera : cameras)
        if (camera.inUse && float(camera.lensH) == lensH &&
            std::fabs(double(camera.offsetX) / 65536.0 - offsetX) <= 0.5 &&
            std::fabs(double(camera.offsetY) / 65536.0 - offsetY) <= 0.5)
            return &camera;
    return nullptr;
}

} // namespace qv
