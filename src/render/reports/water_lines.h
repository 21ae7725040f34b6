#pragma once
// The water fields' line and the sea waves' paragraph of the ground reports.

#include "world/ground/water_waves.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct GroundWater;
struct RendererOptions;

// The sea spectrum a backend's ground renderer keeps; not built where it draws none.
struct SeaSpectrum {
    bool built = false;
    std::string note;
    double buildSeconds = 0;
    float tiles[3] = {};
    uint32_t cascades = 0;
    uint32_t side = 0; // each cascade's frequency samples a side
    uint32_t frozen = 0;
    float metresPerPixel = 0;
    float still[3] = {};
    float peakWavelength = 0;
    float significantHeight = 0;
    float slopeVariance = 0;
};

// The spectrum as a backend keeps it: whether it was made and why not, its build's seconds,
// its constants, which of its cascades were advanced this frame (the others are frozen) and
// its field's side. The view's metres a pixel and the bands' still distances are not kept.
SeaSpectrum seaSpectrumState(bool built, const std::string& note, double buildSeconds, const WaveConstants& waves,
                             const std::array<bool, kWaveCascades>& advanced, uint32_t side);

// "water fields: ..." without a line feed: why they were not built, or their measures.
std::string describeWaterFields(const GroundWater& water);
// "    the sea's waves: ..." and, with a spectrum built, its two lines: the cascades it was
// built in and their side, and the tiles of those in use.
std::string seaWavesReport(const RendererOptions& options, const SeaSpectrum& sea);

} // namespace qv
