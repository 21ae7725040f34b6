#pragma once

// The defaults a device that draws on the CPU takes in place of the settings' own, for the
// settings the user left to the program. On such a device (lavapipe) the water's wave
// cascades are the dearest work of an advanced picture: each is a fast Fourier transform of
// 256 × 256 and nine mip levels of three fields, every frame. One cascade keeps the sea's
// large waves, with the finer bands' slope taken into the surface's roughness as a smaller
// `modern.water_cascades` always does. A cascade count the settings name is kept as given.
// The models' self-shadow filters each shadowed pixel through 64 taps of its map and seeks
// the blockers at 32 more: a CPU device takes a quarter of them, the same disk more sparsely.

#include <string>

namespace qv {

struct RendererOptions;

class SoftwareDefaults {
public:
    // The wave cascades a CPU device draws when the settings leave the count to the program.
    static constexpr int kWaterCascades = 1;
    // The self-shadow filter's taps a pixel on a CPU device.
    static constexpr int kShadowTaps = 16;

    // Applies the device's defaults to options just read from the settings.
    void apply(RendererOptions& options, bool cpuDevice);
    // The choices in words, "; " between them, once they changed since the last call ("" when
    // they did not): for the log.
    std::string takeNote();
    // The choice in force in words, for the renderer's report; "" when none applies.
    const std::string& line() const { return line_; }

private:
    std::string line_;
    bool changed_ = false;
};

} // namespace qv
