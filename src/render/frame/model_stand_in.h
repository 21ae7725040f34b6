#pragma once
// Where the frame's models stand in the title's own drawing order: the order of the first of
// the console's draws a model stands for, and the box in video memory each of those draws
// covers. The console draws an object over everything it drew before it, so its model is drawn
// at its draws' place, over the title's earlier draws within their boxes, even where its body
// reaches past a wall the title drew before it.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct DrawCmd;
class ModelResolver;

struct ModelStandIn {
    uint32_t order = UINT32_MAX; // none when no model stands for a draw
    // Per draw a model stands for, x0, y0, x1, y1 (past the last pixel) of its vertices.
    std::vector<std::array<int32_t, 4>> boxes;
};

ModelStandIn modelStandIn(const ModelResolver& resolver, const std::vector<DrawCmd>& draws);

// The order past which the world's steps (its models, their trails, the world's depth and the
// picture's end) run: past the world, and past the draws the models stand for when those come
// after it. A frame without a world still draws its models at their draws' place, never after
// what the title draws over them. UINT32_MAX, none, when the frame has neither.
uint32_t worldStepsOrder(uint32_t worldOrder, uint32_t modelOrder);

} // namespace qv
