#include "render/hud_canvas_layout.h"

#include "render/display_plan.h"

namespace qv {

CanvasLayout hudCanvasLayout(const DisplayPlan& plan, uint32_t consoleHeight)
{
    CanvasLayout layout;
    layout.consoleHeight = consoleHeight;
    layout.leftX = plan.chosen.x;
    layout.canvasWidth = plan.chosen.width;
    layout.canvasHeight = plan.chosen.height;
    const bool rows = plan.picture.height > 0;
    layout.topY = rows ? plan.picture.y : plan.chosen.y;
    layout.pictureHeight = rows ? plan.picture.height : plan.chosen.height;
    return layout;
}

} // namespace qv
