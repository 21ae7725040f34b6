#include "render/frame/edge_neighbours.h"

#include <cstddef>

namespace qv {

uint32_t linkSeamTextures(const std::vector<EdgeRecord>& records, std::vector<EdgeOffset>& offsets,
                          const std::vector<ConsoleBatch>& batches)
{
    offsets.assign(records.size(), EdgeOffset{});
    uint32_t dropped = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const EdgeRecord& record = records[i];
        EdgeOffset& out = offsets[i];
        for (int side = 0; side < 4; ++side) {
            const EdgeSide& entry = record.sides[side];
            if (!entry.present)
                continue;
            const ConsoleBatch* own = record.batch < batches.size() ? &batches[record.batch] : nullptr;
            const ConsoleBatch* other = nullptr;
            if (entry.neighbour < records.size() && records[entry.neighbour].batch < batches.size())
                other = &batches[records[entry.neighbour].batch];
            const bool textured = own && other && own->texture && other->texture;
            const int32_t moveX = textured ? other->textureOrigin[0] + entry.move[0] : 0;
            const int32_t moveY = textured ? other->textureOrigin[1] + entry.move[1] : 0;
            if (!textured || (out.claimed && out.claimed != other->texture) || moveX < -4096 || moveX > 4095 ||
                moveY < -1024 || moveY > 1023) {
                ++dropped;
                continue;
            }
            out.claimed = other->texture;
            out.sides[side] = {1, entry.line, int16_t(moveX), int16_t(moveY)};
        }
    }
    return dropped;
}

} // namespace qv
