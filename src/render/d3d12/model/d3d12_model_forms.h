#pragma once
// Which primitives of a placed model each of the model pass's eight primitive draws takes.
// The forms share the drawing itself and differ only in this choice: the level roles of a
// cross-fade, glass kept to its own pass, and the depth and opaque passes split into two
// sweeps by whether a primitive's material is masked.

#include "render/model_pass/part_fade_class.h"

#include <cstdint>

namespace qv {

enum class ModelDrawForm : uint8_t {
    FloorMap = 1,
    FloorReflection,
    SelfShadow,
    Motion,
    Depth,
    Opaque,
    Wire,
    Glass,
};

// What a form reads of the primitive's material.
struct PrimitiveMaterial {
    bool present = false;
    bool masked = false;  // alpha mode 1
    bool glass = false;   // drawn by the glass pass only
    bool cutAway = false; // every texel cut away: drawn by the wireframe view only
};

// The split sweeps of the depth and opaque forms.
struct FormSweep {
    bool split = false;
    bool maskAllowed = false; // the opaque form's allowance for masked materials in sweep 0
    int32_t sweep = 0;
};

// Whether the form draws the primitive of that role and material in the sweep. The glass
// form is handed its one primitive and always draws it; a part cut wholly away is drawn by
// the wireframe view alone.
bool formTakes(ModelDrawForm form, int32_t role, const PrimitiveMaterial& material, const FormSweep& sweep);

} // namespace qv
