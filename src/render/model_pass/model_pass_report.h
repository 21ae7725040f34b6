#pragma once

// The model pass's lines in the renderer reports.

#include "render/model_pass/model_pass_lighting.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// How the frame's models were lit, then (when there are point lights or the occlusion's
// reach is not its resting 0.5 m) the point lights and the reach. throughGrid: the lights
// were drawn through the lights' grid; anyShaded: some call was shaded by them.
std::string modelLightingText(const ModelLighting& settings, LightingKind kind, bool throughGrid, bool anyShaded);

// What a model pass drew into its target ("inset N" when the target has no name), or the
// fallback text when it drew nothing.
std::string modelPassDrewText(std::string_view targetName, int insetIndex, bool drew, size_t models, size_t quads,
                              std::string_view fallback);

} // namespace qv
