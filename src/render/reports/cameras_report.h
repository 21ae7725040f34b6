#pragma once

// The frame report's cameras, one per GTE projection the title used, and the paragraph on
// the sun's standing light once a sun has been seen.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ProjectionCamera;
struct StandingLight;
struct SunBodyLens;

// The lines, each with its line feed; empty without cameras.
std::string describeCameras(const std::vector<ProjectionCamera>& cameras, uint32_t captureDepth,
                            const SunBodyLens& sunBody, const StandingLight& light);

} // namespace qv
