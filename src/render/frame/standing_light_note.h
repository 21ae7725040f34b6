#pragma once

// The sun's standing light kept from frame to frame: the frame's sun body as the cameras
// report reads it, and the light's direction measured from the body through the camera of
// its lens, with how far it drifted and how well the last direction foretold the body.

#include "render/frame/projection_camera.h"
#include "world/sun/standing_light.h"

#include <cstdint>
#include <vector>

namespace qv {

struct SunDrawTally;

// The frame's sun body: drawn when the frame drew one, its lens known when a linked vertex
// gave its projection; its place in the lens's own screen (the drawing area's origin taken
// off the middle of its box) and its GTE offset.
SunBodyLens sunBodyLensOf(const SunDrawTally& tally);

// One frame built from the title's draws, numbered `frame`. Without a sun body the frame is
// counted as one with none (and with a ghost chain, when it drew one); a body through a lens
// no camera describes is counted and left unmeasured. Otherwise the standing direction, once
// there is one, is projected through the camera and its miss of the body is the prediction's
// error (or the frame counts the light behind the camera), and the body's ray, turned into
// world axes, is the new direction, its angle from the last the drift.
void noteStandingLight(StandingLight& light, const SunBodyLens& body, const std::vector<ProjectionCamera>& cameras,
                       uint32_t frame, bool ghostChain);

} // namespace qv
