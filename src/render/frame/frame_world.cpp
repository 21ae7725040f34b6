#include "render/frame/frame_world.h"

#include "world/atmosphere/atmo_stage.h"

namespace qv {

bool FrameWorld::copyIrradiance(std::array<float, 27>& out) const
{
    if (!irradiance.valid)
        return false;
    out = irradiance.coefficients;
    return true;
}

void FrameWorld::updateIrradiance(const AtmoStage& atmosphere)
{
    std::array<float, 27> sky{};
    if (!atmosphere.ready() || !atmosphere.skyIrradiance(sky)) {
        irradiance.valid = false;
        return;
    }
    if (irradiance.valid && irradiance.coefficients == sky)
        return;
    irradiance.coefficients = sky;
    irradiance.valid = true;
    ++irradiance.updates;
}

double FrameWorld::metresPerUnit() const
{
    if (unitsAreMetres)
        return 1.0;
    if (unitShift >= 1 && unitShift <= 16)
        return 1.0 / double(1 << unitShift);
    return 1.0;
}

bool irradianceByColour(const FrameWorld& world, std::array<std::array<float, 9>, 3>& rows)
{
    std::array<float, 27> sky{};
    if (!world.copyIrradiance(sky))
        return false;
    for (size_t b = 0; b < 9; ++b)
        for (size_t c = 0; c < 3; ++c)
            rows[c][b] = sky[b * 3 + c];
    return true;
}

} // namespace qv
