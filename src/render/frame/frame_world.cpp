#include "render/frame/frame_world.h"

namespace qv {

bool FrameWorld::copyIrradiance(std::array<float, 27>& out) const
{
    if (!irradiance.valid)
        return false;
    out = irradiance.coefficients;
    return true;
}

double FrameWorld::metresPerUnit() const
{
    if (unitsAreMetres)
        return 1.0;
    if (unitShift >= 1 && unitShift <= 16)
        return 1.0 / double(1 << unitShift);
    return 1.0;
}

} // namespace qv
