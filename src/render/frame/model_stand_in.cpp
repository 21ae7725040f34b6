#include "render/frame/model_stand_in.h"

#include "console/draw_cmd.h"
#include "render/scene/model_resolver.h"

#include <algorithm>

namespace qv {

ModelStandIn modelStandIn(const ModelResolver& resolver, const std::vector<DrawCmd>& draws)
{
    ModelStandIn out;
    if (resolver.firstDrawSlot < draws.size())
        out.order = draws[resolver.firstDrawSlot].sequence;
    const size_t count = std::min(resolver.drawnAsModel.size(), draws.size());
    for (size_t i = 0; i < count; ++i) {
        const DrawCmd& draw = draws[i];
        if (!resolver.drawnAsModel[i] || draw.vertexCount == 0)
            continue;
        std::array<int32_t, 4> box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (uint32_t v = 0; v < std::min<uint32_t>(draw.vertexCount, 4); ++v) {
            box[0] = std::min(box[0], draw.vertices[v].x);
            box[1] = std::min(box[1], draw.vertices[v].y);
            box[2] = std::max(box[2], draw.vertices[v].x + 1);
            box[3] = std::max(box[3], draw.vertices[v].y + 1);
        }
        out.boxes.push_back(box);
    }
    return out;
}

uint32_t worldStepsOrder(uint32_t worldOrder, uint32_t modelOrder)
{
    if (worldOrder == UINT32_MAX || modelOrder == UINT32_MAX)
        return std::min(worldOrder, modelOrder);
    return std::max(worldOrder, modelOrder);
}

} // namespace qv
