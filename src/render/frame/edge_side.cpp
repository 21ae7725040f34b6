#include "render/frame/edge_side.h"

#include "console/draw_cmd.h"

namespace qv {

float primitiveCentreAxis(bool first, const DrawCmd& primitive)
{
    const uint32_t count = primitive.vertexCount == 4 ? 4 : 3;
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += float(first ? primitive.vertices[i].x : primitive.vertices[i].y);
    return sum / float(count);
}

float edgeSideOfPrimitive(const DrawCmd& reference, uint32_t start, float deltaX, float deltaY,
                          const DrawCmd& primitive)
{
    const float centreX = primitiveCentreAxis(true, primitive);
    const float centreY = primitiveCentreAxis(false, primitive);
    const DrawVertex& from = reference.vertices[start % 4];
    return (centreY - float(from.y)) * deltaX - (centreX - float(from.x)) * deltaY;
}

} // namespace qv
