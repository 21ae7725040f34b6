#pragma once
// A title whose HUD is one white square from (x0, y0) to (x1, y1) in console units, read
// from any console memory, for the backends' HUD pass tests.

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/title_module.h"

namespace qv::test {

class SquareHudTitle : public TitleModule {
public:
    // Any console memory holds its HUD: a one-byte state the square is drawn from.
    bool hudReplaced(const TitleMemory&, const std::vector<DrawCmd>&, const std::vector<uint8_t>*,
                     HudRead& read) override
    {
        read.state = {1};
        return true;
    }
    bool ownsHudRecord(const uint8_t*, std::size_t size) const override { return size == 1; }
    bool hudNumbers(const HudDraw& draw, HudCanvas& canvas) override
    {
        if (!draw.state)
            return false;
        canvas.addPath(true, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, hudStyle(0xFFFFFF, 1.0f));
        return true;
    }
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

} // namespace qv::test
