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
// The first camera in use of that lens H whose offsets lie within half a pixel of the given
// ones (pixels); null when none.
const ProjectionCamera* cameraForLens(const std::vector<ProjectionCamera>& cameras, float lensH, float offsetX,
                                      float offsetY);

} // namespace qv
