#include "render/display/display_plan.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

DisplayFit::Rect offset(DisplayFit::Rect rect, int32_t x, int32_t y)
{
    rect.x += x;
    rect.y += y;
    return rect;
}

// The 4:3 rectangle, its height stepped down to a whole multiple of the display's height
// when the drawn picture is shorter than it, so no row is stretched unevenly.
DisplayFit::Rect steppedFourByThree(const DisplayRequest& request, int32_t sourceHeight)
{
    const int32_t w = request.windowWidth;
    const int32_t h = request.windowHeight;
    DisplayFit::Rect rect = fourByThree(w, h);
    if (request.pictureHeight >= static_cast<uint32_t>(rect.height))
        return rect;
    int32_t height = std::min(static_cast<int32_t>((static_cast<uint32_t>(w) * 3u) >> 2), h);
    if (height / sourceHeight < 1)
        height = sourceHeight;
    else
        height -= height % sourceHeight;
    rect.width = (height * 4) / 3;
    rect.height = height;
    rect.x = (w - rect.width) / 2;
    rect.y = (h - height) / 2;
    return rect;
}

} // namespace

DisplayPlan placeDisplay(const DisplayRequest& request, const ShownSlot& shown)
{
    const LedgerRect& display = request.display;
    const int32_t u = std::max(display.x1 - display.x0, 0);
    const int32_t v = std::max(display.y1 - display.y0, 0);
    const bool slotShown = shown.slot == 0 || shown.slot == 1;

    DisplayPlan plan;
    plan.slot = shown.slot;
    plan.widened = slotShown && shown.sourceWidth > static_cast<float>(u) + 0.5f;

    const int32_t sw = u != 0 ? u : 320;
    const int32_t sh = v != 0 ? v : 240;
    const int32_t w = request.windowWidth;
    const int32_t h = request.windowHeight;
    DisplayFit& fit = plan.fit;
    if (!plan.widened && request.freeFit && !request.keepFourByThree) {
        fit = fitDisplay(w, h, u, v);
    } else {
        fit.windowWidth = w;
        fit.windowHeight = h;
        fit.sourceWidth = sw;
        fit.sourceHeight = sh;
        if (plan.widened) {
            fit.fit = fourByThree(w, h);
            fit.whole = {0, 0, w, h};
        } else {
            fit.fit = request.freeFit ? fourByThree(w, h) : steppedFourByThree(request, sh);
            fit.whole = fit.fit;
        }
        fit.scaleX = static_cast<float>(fit.fit.width) / static_cast<float>(sw);
        fit.scaleY = static_cast<float>(fit.fit.height) / static_cast<float>(sh);
    }
    fit.fit = offset(fit.fit, request.offsetX, request.offsetY);
    fit.whole = offset(fit.whole, request.offsetX, request.offsetY);

    plan.chosen = plan.widened ? fit.whole : fit.fit;
    plan.picture = plan.chosen;
    if (slotShown && v > 0 && (shown.rect.y0 != display.y0 || shown.rect.y1 != display.y1)) {
        // The slot was drawn for part of the displayed rows: its picture fills only theirs.
        const auto row = [&](int32_t y) {
            const double at = static_cast<double>(y - display.y0) * plan.chosen.height / v + plan.chosen.y;
            return static_cast<int32_t>(std::round(at)); // halves away from zero
        };
        const int32_t top = row(shown.rect.y0);
        const int32_t bottom = row(shown.rect.y1);
        plan.picture = {plan.chosen.x, top, plan.chosen.width, bottom - top};
        plan.rowsMoved = true;
    }

    if (slotShown) {
        plan.source[2] = 1024.0f;
        plan.source[3] = 512.0f;
    } else {
        plan.source[0] = static_cast<float>(display.x0);
        plan.source[1] = static_cast<float>(display.y0);
        plan.source[2] = static_cast<float>(u);
        plan.source[3] = static_cast<float>(v);
    }
    plan.passThrough = request.passThrough;
    return plan;
}

} // namespace qv
