#include "render/frame_world.h"

namespace qv {

bool FrameWorld::copyIrradiance(std::array<float, 27>& out) const
{
    if (!irradiance.valid)
        return false;
    out = irradiance.coefficients;
    return true;
}

} // namespace qv
