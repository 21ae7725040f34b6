#pragma once
// The host's copy of the path programs' exact arithmetic (shaders/path_material.hlsl): the
// random numbers, the G-buffer's octahedral normals and shared-exponent emission, the
// pixels three-of-four tracing leaves out, the lobe probabilities and the grid sampler's
// strata. The host uses them to check the programs and to reason about their output.

#include <array>
#include <cstdint>

namespace qv {

uint32_t giHash(uint32_t x);
// Two numbers in [0, 1) for a pixel, a noise frame and a dimension.
std::array<float, 2> giNoise(uint32_t x, uint32_t y, uint32_t frame, uint32_t dimension);
float ptLobeDither(uint32_t x, uint32_t y, uint32_t frame);

// A unit normal in k bits a component (u low, v above), and back.
uint32_t ptOctEncode(const std::array<float, 3>& n, uint32_t bits);
std::array<float, 3> ptOctDecode(uint32_t packed, uint32_t bits);

// Emission as 9-bit channels under a shared 5-bit exponent, and back.
uint32_t ptPackEmission(const std::array<float, 3>& colour);
std::array<float, 3> ptUnpackEmission(uint32_t packed);

// Three pixels of four: thread t (0 to 127) of group (gx, gy) takes this pixel, traced
// (slots 0 to 2, weight 4/3) or the block's left-out one.
struct PathSubPixel {
    uint32_t x = 0;
    uint32_t y = 0;
    bool traced = true;
};
PathSubPixel ptSubPixel(uint32_t groupX, uint32_t groupY, uint32_t thread, uint32_t frame);

// Lobe probabilities (diffuse, specular, coat) from their weights: shares of the sum, each
// share of at least 0.000001 raised to 0.05, then shared again; all 0 without a lobe.
std::array<float, 3> ptLobeShares(const std::array<float, 3>& weights);
// The first surface's lobes with its mirror-like ones (specular, coat) split off: the
// mirror-like lobes sum to 1 among themselves and the others among themselves, and with
// both a diffuse and another lobe the diffuse share stays within 0.25 to 0.75.
std::array<float, 3> ptFirstLobes(const std::array<float, 3>& shares, bool mirrorSpecular, bool mirrorCoat);

// The grid sampler's candidate k of M over a cell's n lamps: its entry and weight factor.
struct PathLampPick {
    uint32_t entry = 0;
    float factor = 1.0f;
};
PathLampPick lampStratum(uint32_t k, float rnd, uint32_t candidates, uint32_t lamps);
// Emitter candidate e of E over a cell's n emitters: the first E / 2 always, the rest by strata.
PathLampPick emitterStratum(uint32_t e, float rnd, uint32_t candidates, uint32_t emitters);

// The firefly factor after a bounce of this pdf and lobe probability; the cone's growth.
float ptFireflyStep(float factor, float pdf, float probability);
float ptConeGrowth(float pdf);

using PathColour = std::array<float, 3>;

// A point of a lamp (rectangle, disc or centre) and the grid sampler's far irradiance
// estimate, as the programs' lampPoint and lampFarE.
PathColour lampPoint(const PathColour& centre, const PathColour& facing, const PathColour& halfU, float halfHeight,
                     float radius, float u, float v);
float lampFarE(const PathColour& toLamp, const PathColour& n, float metres, float reachFactor, const PathColour& facing,
               float radius);

} // namespace qv
