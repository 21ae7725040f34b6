#pragma once
// How the model pass's frame finds its view: which picture the current view draws into,
// the view block its programs read at b0, the display map the path tracer needs exact,
// and the few settings the frame hands on in a form of its own.

#include "render/display/display_map.h"
#include "render/model_pass/model_frame_views.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qv {

// The backend's bytes that decide the current view's targets.
struct ModelViewChoice {
    bool renderScale = false;    // the world is drawn at the upscaler's render scale
    bool advancedWorld = false;  // the frame draws the advanced world
    bool perViewTargets = false; // the frame draws into the per-view targets
    int32_t worldSamples = 1;    // the upscaled world target's sample count
    int32_t msaa = 1;            // modern.msaa
};

enum class ModelViewPicture : uint8_t {
    UpscaledSingle,
    UpscaledMulti,
    PerViewMulti,
    PerViewRecord,
    AdvancedMulti,
    AdvancedRecord,
    SceneMulti,
    Scene,
};

// The picture the frame's world is drawn in, by the first rule that holds: the upscaled
// world's, the per-view targets', the advanced world's, else the scene's.
ModelViewPicture currentView(const ModelViewChoice& choice);
// Whether the world is drawn at the render scale into a target of its own, which is when
// the jitter and the upscaler's mip bias apply.
bool drawsUpscaledWorld(const ModelViewChoice& choice);

// The programs' 48-byte view block: vramSize, viewOrigin, viewShift.
using ModelViewBlock = std::array<float, 12>;
// The jitter (target pixels) is taken off the origin only when it applies and is not 0, 0.
ModelViewBlock viewportFor(const DisplayMap& map, bool jitterApplies, float jitterX, float jitterY);

// The map unchanged, except while the path tracer is on and the map is not exact: then it
// covers what the target shows, with no offsets.
DisplayMap viewDisplayMap(const DisplayMap& map, bool pathTracing);

// The lamp debug.lamp_off removes: -1 none; -2 the nearest the eye (the first of equals);
// else that index (negative meaning 0) when it is in the list. -1 for an empty list.
int32_t lampToRemove(int32_t setting, std::span<const std::array<double, 3>> lamps, const std::array<double, 3>& eye);

// debug.pt_lamps past 4 is 0; debug.rtxdi_bias past 3 is 3.
int32_t pathLampsSetting(int32_t value);
int32_t rtxdiBiasSetting(int32_t value);

} // namespace qv
