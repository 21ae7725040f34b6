#include "render/edge_side.h"

#include "console/draw_cmd.h"

namespace qv {

float edgeSideOfPrimitive(const DrawCmd& reference, uint32_t start, float deltaX, float deltaY,
                          const DrawCmd& primitive)
{
    const uint32_t count = primitive.vertexCount == 4 ? 4 : 3;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        sumX += float(primitive.vertices[i].x);
        sumY += float(primitive.vertices[i].y);
    }
    const float centreX = sumX / float(count);
    const float centreY = sumY / float(count);
    const DrawVertex& from = reference.vertices[start % 4];
    return (centreY - float(from.y)) * deltaX - (centreX - float(from.x)) * deltaY;
}

} // namespace qv
