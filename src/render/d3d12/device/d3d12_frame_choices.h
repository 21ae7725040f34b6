#pragma once
// Small choices of the Direct3D 12 backend's device and frame set-up: how many frames may
// be in flight and the name of a feature level.

#include <cstdint>

namespace qv {

class BackendSettings;

// `renderer.frames_in_flight`: 1 for "1", 2 for "2", otherwise 1 when `single` (the host
// interface shows inside the picture) and 2 when not. valid, when asked, says whether the
// word was one of "auto", "1" and "2". Without settings the word is "auto".
int framesInFlight(const BackendSettings* settings, bool single, bool* valid = nullptr);

// "12_2", "12_1", "12_0", or "below 12_0".
const char* featureLevelName(uint32_t level);

} // namespace qv
