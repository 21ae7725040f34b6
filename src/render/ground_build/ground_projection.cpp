#include "render/ground_build/ground_projection.h"

#include "render/ground_build/terrain_stage.h"

#include <algorithm>
#include <cmath>

namespace qv {

void takeFrameCamera(TerrainStage& stage, const GroundProjection& projection)
{
    if (!projection.valid || stage.projectionStated)
        return;
    stage.projectionStated = true;
    // A distance the title cannot state (negative, past 16 bits or not a number) is held at
    // the nearest it can.
    const float h = std::isnan(projection.h) ? 0.0f : std::clamp(projection.h, 0.0f, 65535.0f);
    stage.h = uint16_t(h);
    stage.centreX = projection.centreX;
    stage.centreY = projection.centreY;
    stage.x0 = projection.x0;
    stage.y0 = projection.y0;
    stage.x1 = projection.x1;
    stage.y1 = projection.y1;
    stage.offsetX = projection.offsetX;
    stage.offsetY = projection.offsetY;
}

} // namespace qv
