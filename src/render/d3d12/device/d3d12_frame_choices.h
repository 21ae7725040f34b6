#pragma once
// Small choices of the Direct3D 12 backend's device and frame set-up: how many frames may
// be in flight, the name of a feature level, and the shading-rate combiners a pass sets.

#include <cstdint>

namespace qv {

class BackendSettings;
class D3D12Gpu;

// `renderer.frames_in_flight`: 1 for "1", 2 for "2", otherwise 1 when `single` (the host
// interface shows inside the picture) and 2 when not. valid, when asked, says whether the
// word was one of "auto", "1" and "2". Without settings the word is "auto".
int framesInFlight(const BackendSettings* settings, bool single, bool* valid = nullptr);

// "12_2", "12_1", "12_0", or "below 12_0".
const char* featureLevelName(uint32_t level);

// Lets the screen's shading-rate image decide the rate (on) or not, on a device whose
// variable-rate shading takes it: the combiners need tier 2, so a tier-1 device is only
// set back to one rate a pixel, and a device without the tiers is not asked at all.
void useShadingRateImage(D3D12Gpu& gpu, bool on);

} // namespace qv
