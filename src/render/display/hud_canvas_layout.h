#pragma once
// Where the HUD lands on an output, from the display plan of the picture it is drawn over.

#include "render/hud/hud_stage.h"

#include <cstdint>

namespace qv {

struct DisplayPlan;
struct ScanOutPlan;

// The canvas is the rectangle the picture is placed in; the picture's rows are the part of
// it the shown rows fill (the whole rectangle when the plan names none). `consoleHeight` is
// the console display's height in lines.
CanvasLayout hudCanvasLayout(const DisplayPlan& plan, uint32_t consoleHeight);
// Over a film the canvas is the console display's rectangle on the output, whole.
CanvasLayout hudCanvasLayout(const ScanOutPlan& plan);

} // namespace qv
