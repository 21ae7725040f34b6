#pragma once

// The modern water's waves: an ocean spectrum in three cascades of 256 x 256 frequency
// samples (or a smaller side: the same sea's longer waves, its shortest left to the shading's
// roughness), built on the processor from the wind, the fetch, an optional swell and the
// ground's mean water depth, for the backends to upload and animate.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct RendererOptions;
class TerrainStage;

inline constexpr uint32_t kWaveSide = 256; // the spectrum's side, and the largest
inline constexpr uint32_t kLeastWaveSide = 32;
inline constexpr uint32_t kWaveCascades = 3;

struct WaveCascade {
    float size = 0;     // metres: the square tile the spectrum covers
    float shortest = 0; // metres: the band of wavelengths it holds, shortest included
    float longest = 0;
    // side x side texels of four floats, row z by column x: h0(k) as real and imaginary
    // part, then the conjugate of h0(-k).
    std::vector<float> spectrum;
    float slopeVariance = 0;
};

struct WaveField {
    std::array<WaveCascade, kWaveCascades> cascades; // largest first
    uint32_t side = kWaveSide;                       // each spectrum's side
    float slope =
        0; // on entry the sea's slope; on return the root of the larger of its square and the resolved variance
    float swellSlope = 0;      // root of the swell's slope variance
    float unresolvedSlope = 0; // slope variance left to the shading's roughness
    float resolvedSlope = 0;   // slope variance carried by the three spectra
    float windDirection = 0;   // radians
    float windSpeed = 0;       // metres per second
    float peakWavelength = 0;  // metres
    float significantHeight = 0;
    bool built = false;
};

struct WaveSwell {
    float height = 0;     // metres
    float wavelength = 0; // metres
    float direction = 0;  // radians, the way it runs towards
    float spread = 1;
    float band = 0.5f; // relative wavenumber band
};

// What a build of the field is made from.
struct WaveInputs {
    float windSpeed = 0;
    float windDirection = 0; // radians, the way the wind blows towards
    float slope = 0;         // the sea's mean-square-slope root
    uint32_t seed = 0;
    WaveSwell swell;
    float smallest = 0.06f; // shortest wavelength put in, metres
    float spread = 4;       // directional spreading exponent
    bool jonswap = true;    // else the Phillips spectrum
    float fetch = 1000;     // metres
    float depth = 0;        // metres; 0 for deep water
    // The spectra's side: a power of two from kLeastWaveSide to kWaveSide. A smaller side
    // keeps the middle of the full spectrum, the same waves at the same wavenumbers with the
    // same phases, and the sea's scale is measured over the full one, so only the shortest
    // waves of each cascade go: their slope goes to the shading's roughness.
    uint32_t side = kWaveSide;
};

// The sums one pass over the three spectra gives.
struct SpectrumSums {
    double windSlope = 0;
    double swellSlope = 0;
    double windHeight = 0;
    double swellHeight = 0;
    double droppedSlope = 0;
};

// The figures of the field the water's shading needs, as the backends' water blocks hold them.
struct WaveConstants {
    std::array<float, kWaveCascades> cascadeSizes{}; // 0 for cascades beyond the count in use
    float roughnessVariance = 0;
    uint32_t cascadeCount = 0;
    float peakWavelength = 0;
    float significantHeight = 0;
    float resolvedSlope = 0;
};

// The height variance of a JONSWAP sea of peak frequency `peak`, integrated numerically.
double jonswapVariance(double peak, double alpha, double g, double depth);
// The finite-depth (TMA) factor of a frequency in water of the given depth.
double tmaFactor(double omega, double depth, double g);

// One walk over the middle `side` x `side` of the field's three spectra, scaling the wind and
// swell energies; with `write` the amplitudes are written into the spectra's first two
// floats (the spectra then are of that side).
SpectrumSums spectrumPass(WaveField& field, const WaveInputs& inputs, double windScale, double swellScale, bool write,
                          uint32_t side = kWaveSide);

// Builds the whole field; the same inputs always give the same sea.
void buildWaveField(WaveField& field, const WaveInputs& inputs);

// The key of the settings the wave spectrum is built from: each keyed value as a 32-bit
// float, folded in as a 64-bit word. Only compared with the key of the last build.
uint64_t waveSettingsKey(const RendererOptions& options);

// The spectrum's side the options ask for (RendererOptions::waveSide) where it is a power of
// two from kLeastWaveSide to kWaveSide, else kWaveSide.
uint32_t waveSpectrumSide(const RendererOptions& options);

// A cascade's 48-byte `cbuffer Wave` block for its transforms at a time: wfA (the options' side,
// the patch length, the time, the cascade), wfB (1 / side, gravity, the slopes' scale 1,
// the drift), wfC (the chop, 0, 0, 0); drift and chop held to at least 0.
std::array<float, 12> waveBlock(float patchLength, float time, uint32_t cascade, const RendererOptions& options);

struct WaterWaves {
    // Derives the wave inputs from the settings and the stage's mean water depth, builds
    // the field and writes the shading's figures.
    static void prepare(const RendererOptions& options, const TerrainStage& stage, WaveField& field,
                        WaveConstants& constants);
};

} // namespace qv
