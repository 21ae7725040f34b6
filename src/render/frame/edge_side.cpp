#include "render/frame/edge_side.h"

#include "render/frame/frame_passes.h"

namespace qv {

float primitiveCentreAxis(bool first, const EdgeRecord& primitive)
{
    const uint32_t count = primitive.corners == 4 ? 4 : 3;
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += float(first ? primitive.x[i] : primitive.y[i]);
    return sum / float(count);
}

float edgeSideOfPrimitive(const EdgeRecord& reference, uint32_t start, float deltaX, float deltaY,
                          const EdgeRecord& primitive)
{
    const float centreX = primitiveCentreAxis(true, primitive);
    const float centreY = primitiveCentreAxis(false, primitive);
    const uint32_t from = start % 4;
    return (centreY - float(reference.y[from])) * deltaX - (centreX - float(reference.x[from])) * deltaY;
}

} // namespace qv
