#pragma once
// The Atmo block that describes a host atmosphere model to the programs, the sun at azimuth
// 0 (y down, as the block has it), and the model's transmittance table as a GPU table's
// texels; for the tests that check the programs against the host's model.

#include "world/atmosphere/atmo_constants.h"
#include "world/atmosphere/atmo_model.h"

#include <cmath>
#include <vector>

namespace qv::test {

inline AtmoConstants atmoBlockOf(const AtmoModel& model, float altitude, float metresPerUnit)
{
    const AtmoParams& p = model.params;
    const float e = p.sunElevation * 3.14159265358979f / 180.0f;
    AtmoConstants k;
    k.atmoSun = {0.0f, -std::sin(e), std::cos(e), 1.0f};
    k.atmoCam = {altitude, metresPerUnit, p.planetRadius, p.atmosphereHeight};
    k.atmoRay = {model.rayleigh[0], model.rayleigh[1], model.rayleigh[2], p.rayleighHeight};
    k.atmoMie = {model.mieScattering, p.mieHeight, p.mieAsymmetry, p.mieExtinctionRatio};
    k.atmoOzone = {model.ozone[0], model.ozone[1], model.ozone[2], 1.0f};
    k.atmoAmb = {p.ambient[0], p.ambient[1], p.ambient[2], 0.0f};
    k.atmoExtra = {-1000.0f, p.ozoneCentre, p.ozoneHalfWidth, 0.0f};
    k.atmoMist = {0.0f, 150.0f, 0.0f, 0.9f};
    k.atmoGrade = {1.0f, 1.0f, 1.0f, p.radianceExposure};
    k.atmoSurface = {0.0f, 0.0f, 0.0f, 0.0f};
    k.placeCamera(altitude);
    return k;
}

// Four floats a cell, as the GPU's table holds them.
inline std::vector<float> transmittanceTexels(const AtmoModel& model)
{
    std::vector<float> texels;
    const std::vector<float>& table = model.transmittanceTable;
    for (size_t i = 0; i + 2 < table.size(); i += 3)
        texels.insert(texels.end(), {table[i], table[i + 1], table[i + 2], 1.0f});
    return texels;
}

} // namespace qv::test
