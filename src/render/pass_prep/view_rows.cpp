#include "render/pass_prep/view_rows.h"

namespace qv {

ViewRows makeViewRows(const ViewRowsInput& input)
{
    const ViewMapping& view = input.view;
    ViewRows rows{};
    for (int i = 0; i < 3; ++i)
        rows[i] = {input.rotation[i * 3], input.rotation[i * 3 + 1], input.rotation[i * 3 + 2], 0.0f};
    rows[3] = {input.translation[0], input.translation[1], input.translation[2], input.depth};
    rows[4] = {input.projectionDistance * view.scaleY, (input.centreX - view.originX) * view.scaleX,
               (input.centreY - view.originY) * view.scaleY, 0.0625f};
    const auto across = [&](int32_t x) { return (static_cast<float>(x) - view.originX) * view.scaleX; };
    const auto down = [&](int32_t y) { return (static_cast<float>(y) - view.originY) * view.scaleY; };
    rows[5] = {across(input.depthRect[0]), down(input.depthRect[1]), across(input.depthRect[2]),
               down(input.depthRect[3])};
    rows[6] = {input.flag ? 1.0f : 0.0f, static_cast<float>(input.sampleCount), 0.0f,
               static_cast<float>(input.internalScale)};
    rows[7] = {view.originX, view.originY, view.scaleX, view.scaleY};
    return rows;
}

} // namespace qv
