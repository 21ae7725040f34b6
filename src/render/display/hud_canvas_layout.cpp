#include "render/display/hud_canvas_layout.h"

#include "render/display/display_plan.h"
#include "render/movie/scan_out_plan.h"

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

CanvasLayout hudCanvasLayout(const ScanOutPlan& plan)
{
    CanvasLayout layout;
    layout.consoleHeight = plan.displayHeight;
    layout.leftX = plan.displayRect[0];
    layout.topY = plan.displayRect[1];
    layout.canvasWidth = plan.displayRect[2];
    layout.canvasHeight = layout.pictureHeight = plan.displayRect[3];
    return layout;
}

} // namespace qv
