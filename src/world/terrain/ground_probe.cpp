#include "world/terrain/ground_probe.h"

#include "world/terrain/ground_queries.h"

namespace qv {

SupportClass GroundProbe::test(size_t vertex) const
{
    const float x = vertices[3 * vertex];
    const float z = vertices[3 * vertex + 1];
    const float level = vertices[3 * vertex + 2];
    const bool offGround = isWaterAt(*set, *ground, x, z);
    const float groundLevel = groundHeightAt(*set, *ground, x, z);

    if (classes.size() * 3 == vertices.size()) {
        // The design's own codes number piers, cables and banks differently.
        switch (classes[vertex]) {
        case 1: return SupportClass::Piers;
        case 2: return SupportClass::Cables;
        case 3: return SupportClass::Bank;
        case 4:
        case 5:
        case 6: return SupportClass(classes[vertex]);
        default: break;
        }
    }
    if (offGround)
        return SupportClass::Piers;
    const float rise = (groundLevel - level) * scale;
    if (rise > pierLimit)
        return SupportClass::Piers;
    if (rise > bankLimit + 0.5f)
        return SupportClass::Bank;
    return SupportClass::Ground;
}

} // namespace qv
