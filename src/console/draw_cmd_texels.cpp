#include "console/draw_cmd.h"

#include <algorithm>

namespace qv {

void DrawCmd::texelBounds(int& uMin, int& vMin, int& uMax, int& vMax, bool* wraps) const
{
    if ((textureWindow & 0x3FF) != 0) {
        const int maskX = int(textureWindow & 0x1F);
        const int maskY = int(textureWindow >> 5 & 0x1F);
        const int offsetX = int(textureWindow >> 10 & 0x1F);
        const int offsetY = int(textureWindow >> 15 & 0x1F);
        uMin = (maskX & offsetX) * 8;
        uMax = (~(maskX * 8) & 0xFF) | uMin;
        vMin = (maskY & offsetY) * 8;
        vMax = (~(maskY * 8) & 0xFF) | vMin;
        return;
    }
    uMin = vMin = 255;
    uMax = vMax = 0;
    if (kind == rectangle) {
        const int u = vertices[0].u;
        const int v = vertices[0].v;
        const int uEnd = width != 0 ? u + width - 1 : u;
        const int vEnd = height != 0 ? v + height - 1 : v;
        if (uEnd >= 256 || vEnd >= 256) {
            if (wraps)
                *wraps = true;
            uMin = uEnd >= 256 ? 0 : u;
            uMax = std::min(uEnd, 255);
            vMin = vEnd >= 256 ? 0 : v;
            vMax = std::min(vEnd, 255);
            return;
        }
        uMin = u, vMin = v, uMax = uEnd, vMax = vEnd;
        return;
    }
    for (int i = 0; i < std::min<int>(vertexCount, 4); ++i) {
        uMin = std::min<int>(uMin, vertices[i].u);
        uMax = std::max<int>(uMax, vertices[i].u);
        vMin = std::min<int>(vMin, vertices[i].v);
        vMax = std::max<int>(vMax, vertices[i].v);
    }
}

bool DrawCmd::clipSprite(DrawCmd& out) const
{
    if (kind != rectangle)
        return false;
    const DrawVertex& corner = vertices[0];
    int32_t x0 = corner.x, x1 = corner.x + width;
    int32_t y0 = corner.y, y1 = corner.y + height;
    if (!flipX) {
        x0 = std::max<int32_t>(x0, areaX1);
        x1 = std::min<int32_t>(x1, int32_t(areaX2) + 1);
    }
    if (!flipY) {
        y0 = std::max<int32_t>(y0, areaY1);
        y1 = std::min<int32_t>(y1, int32_t(areaY2) + 1);
    }
    if (x0 >= x1 || y0 >= y1)
        return false;
    if (x0 == corner.x && y0 == corner.y && x1 - x0 == width && y1 - y0 == height)
        return false;
    out = *this;
    DrawVertex& cut = out.vertices[0];
    cut.x = x0;
    cut.y = y0;
    cut.u = uint16_t((corner.u + x0 - corner.x) & 0xFF);
    cut.v = uint16_t((corner.v + y0 - corner.y) & 0xFF);
    out.width = uint16_t(x1 - x0);
    out.height = uint16_t(y1 - y0);
    return true;
}

} // namespace qv
