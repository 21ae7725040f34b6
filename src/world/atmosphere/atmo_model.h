#pragma once

// The physical sky on the host: a planet wrapped in Rayleigh air, Mie aerosol, an ozone
// layer and an optional mist resting on a floor. The same model runs in the shaders; here
// it is fitted to the title's sky, compared with the drawn sky and baked into tables.
// Lengths are metres, angles degrees; the planet's centre is the origin and +y is up at the
// viewer, the sun lying in the y-z plane at azimuth 0.

#include "world/stage/atmo_params.h"

#include <array>
#include <vector>

namespace qv {

struct SkySample;

using Rgb = std::array<float, 3>;

// Distance along the unit direction v from o to the near crossing of the sphere of radius r
// about the origin when it lies ahead, else -1.
float raySphereEnter(const float o[3], const float v[3], float r);
// Distance to the far crossing (its sign is not tested), or -1 when the ray misses.
float raySphereExit(const float o[3], const float v[3], float r);

struct AtmoModel {
    static constexpr int transmittanceRows = 128;
    static constexpr int transmittanceColumns = 256;
    static constexpr int scatteringRows = 32;
    static constexpr int scatteringColumns = 32;

    AtmoModel() : AtmoModel(AtmoParams{}) {}
    explicit AtmoModel(const AtmoParams& from);

    // Recomputes the coefficients below from params; whoever changes params calls it.
    void derive();

    // Relative densities (rayleigh, mie, ozone, mist) at an altitude above the ground.
    std::array<float, 4> densities(float altitude) const;
    // Extinction and scattering per channel at an altitude.
    Rgb extinctionAt(float altitude) const;

    // The radiance seen from a viewer at an altitude looking at an elevation and an azimuth
    // from the sun, and the transmittance of the path; maxDistance <= 0 is no limit.
    void skyRadiance(float altitude, float elevation, float azimuth, float maxDistance, int steps,
                     int transmittanceSteps, Rgb& radiance, Rgb& transmittance) const;
    // The optical depth per channel from a point to the top of the air; 1e9 toward the ground.
    void opticalDepth(const float origin[3], const float direction[3], int steps, Rgb& depth) const;
    // The transmittance table's bilinear value for an altitude and a cosine to the zenith.
    Rgb transmittanceAt(float altitude, float cosine) const;
    // The multiply scattered radiance per unit scattering; 0 without a table or weight.
    Rgb multiScatteringAt(float altitude, float sunCosine) const;

    // Radiance to display levels 0..255 (exposure, the shoulder above 0.8, then gamma).
    Rgb displayLevels(const Rgb& radiance) const;
    // The model's levels for each fit sample: display levels of the sky's radiance, or for a
    // haze sample its opacity in levels. metresPerUnit converts the samples' altitudes.
    void sampleLevels(const std::vector<SkySample>& samples, float metresPerUnit, std::vector<Rgb>& out) const;

    // Fills the transmittance table (128 rows of altitude by 256 cosines, 3 floats a cell).
    void buildTransmittance();
    // Fills the multiple-scattering rows first, first + stride, ... below 32 from n
    // directions; reads the finished transmittance table.
    void multiScatteringRows(int first, int stride, int directions);

    AtmoParams params;
    float rayleigh[3] = {};
    float ozone[3] = {};
    float mieScattering = 0.0f;
    float mieExtinction = 0.0f;
    float sunDirection[3] = {};
    std::vector<float> transmittanceTable;
    std::vector<float> multiScatteringTable;
};

// The worker count of the multiple-scattering table for a hardware thread count.
int atmoWorkerCount(unsigned hardwareThreads);
// Builds the whole multiple-scattering table over the given worker count (the calling
// thread being one of them); the table is 4,096 floats of 0 when the weight is 0.
void parallelRows(AtmoModel& model, int directions, int workers);
// The same over the hardware's thread count.
void parallelRows(AtmoModel& model, int directions);

} // namespace qv
