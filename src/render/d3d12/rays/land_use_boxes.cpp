#include "render/d3d12/rays/land_use_boxes.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float fraction(float v)
{
    return v - std::floor(v);
}

// The ground's altitude under a world point, read bilinearly from the height grid.
float groundAt(const LandUseInputs& in, float x, float z)
{
    if (in.groundWidth == 0 || in.groundHeight == 0 || in.ground.size() < size_t(in.groundWidth) * in.groundHeight)
        return in.groundBase;
    const float perCell = float(in.samplesPerCell);
    const float gx = std::clamp((x / in.cellSize - float(in.originX)) * perCell, 0.0f, float(in.groundWidth) - 1.001f);
    const float gz = std::clamp((z / in.cellSize - float(in.originZ)) * perCell, 0.0f, float(in.groundHeight) - 1.001f);
    const uint32_t x0 = uint32_t(gx), z0 = uint32_t(gz);
    const uint32_t x1 = std::min(x0 + 1, in.groundWidth - 1), z1 = std::min(z0 + 1, in.groundHeight - 1);
    const float fx = gx - float(x0), fz = gz - float(z0);
    const auto sample = [&](uint32_t sx, uint32_t sz) {
        return float(in.ground[size_t(sz) * in.groundWidth + sx]) * in.groundScale + in.groundBase;
    };
    const float top = sample(x0, z0) + (sample(x1, z0) - sample(x0, z0)) * fx;
    const float bottom = sample(x0, z1) + (sample(x1, z1) - sample(x0, z1)) * fx;
    return top + (bottom - top) * fz;
}

} // namespace

void BuiltUpMap::read(float x, float z, float& first, float& second) const
{
    first = second = 1.0f;
    if (width == 0 || height == 0 || texels.size() < size_t(width) * height || !(texel > 0))
        return;
    const float u = (x - originX) / texel, v = (z - originZ) / texel;
    if (!(u >= 0 && v >= 0 && u <= float(width - 1) && v <= float(height - 1)))
        return;
    const uint32_t x0 = uint32_t(u), z0 = uint32_t(v);
    const uint32_t x1 = std::min(x0 + 1, width - 1), z1 = std::min(z0 + 1, height - 1);
    const float fx = u - float(x0), fz = v - float(z0);
    for (int channel = 0; channel < 2; ++channel) {
        const auto at = [&](uint32_t sx, uint32_t sz) {
            return float(texels[size_t(sz) * width + sx][channel]) / 255.0f;
        };
        const float top = at(x0, z0) + (at(x1, z0) - at(x0, z0)) * fx;
        const float bottom = at(x0, z1) + (at(x1, z1) - at(x0, z1)) * fx;
        (channel == 0 ? first : second) = top + (bottom - top) * fz;
    }
}

void landUseBoxes(const LandUseInputs& in, int32_t cellX, int32_t cellZ, uint32_t classIndex, LandUseMesh& mesh)
{
    if (classIndex >= in.classes.size())
        return;
    const LandUseClass& use = in.classes[classIndex];
    float c = 0;
    if (cellX >= 0 && cellZ >= 0 && uint32_t(cellX) < in.width && uint32_t(cellZ) < in.height &&
        in.density.size() >= size_t(in.width) * in.height)
        c = float(in.density[size_t(cellZ) * in.width + size_t(cellX)]) / 255.0f;
    if (use.boxes == 0)
        return;
    const float cx = (float(cellX + in.originX) + 0.5f) * in.cellSize;
    const float cz = (float(cellZ + in.originZ) + 0.5f) * in.cellSize;
    const float hx = cx * 0.001f * 0.1031f, hz = cz * 0.001f * 0.103f;
    const float scale = in.heightScale;
    for (uint32_t k = 0; k < use.boxes; ++k) {
        const uint32_t s = use.firstStyle + k;
        if (s >= in.styles.size())
            break;
        const LandUseStyle& style = in.styles[s];
        float floors = 1, floorHeight = 3;
        if (style.kind >= 0 && style.kind < float(in.kinds.size())) {
            const LandUseKind& kind = in.kinds[size_t(style.kind)];
            const float least = kind.leastAt0 + (kind.leastAt1 - kind.leastAt0) * c;
            const float most = kind.mostAt0 + (kind.mostAt1 - kind.mostAt0) * c;
            floors = std::max(1.0f, std::floor((most - least) * style.floorBlend + least + 0.5f));
            floorHeight = kind.floorHeight;
        }
        float height = style.height > 0   ? style.height * scale
                       : style.height < 0 ? -style.height * scale
                                          : floors * floorHeight;
        float ex = style.halfX, ez = style.halfZ;
        if (style.height == 0 && !use.onGround) {
            float b = 1, a = 1;
            in.builtUp.read(cx + style.offsetX, cz + style.offsetZ, b, a);
            const float fx = fraction(hx), fy = fraction(hz), fz = fraction(float(s) * 0.0973f);
            const float m = (fy + 33.33f) * fx + (fx + 33.33f) * fz + (fz + 33.33f) * fy;
            const float u = ((fx + m) + (fy + m)) * (fz + m);
            const float r = fraction(fraction(u) * 29.71f + 0.31f);
            if (r > (0.65f * a + 0.35f) * b) {
                ++mesh.thrownOut;
                continue;
            }
            const float w = std::clamp(a / 0.6f, 0.0f, 1.0f);
            const float shaped = std::max(1.0f, std::floor((a * 0.72f + 0.28f) * floors + 0.5f));
            height = shaped * floorHeight;
            const float grow = (3.0f - 2.0f * w) * w * w * 0.45f + 0.55f;
            ex *= grow;
            ez *= grow;
        }
        const float X = cx + style.offsetX, Z = cz + style.offsetZ;
        float corners[4][2];
        for (uint32_t i = 0; i < 4; ++i) {
            const float p = (i & 1) ? 1.0f : -1.0f, q = (i & 2) ? 1.0f : -1.0f;
            corners[i][0] = X + p * style.cosine * ex - q * style.sine * ez;
            corners[i][1] = Z + p * style.sine * ex + q * style.cosine * ez;
        }
        float bottom = use.baseHeight;
        if (use.onGround) {
            bottom = -groundAt(in, corners[0][0], corners[0][1]);
            for (uint32_t i = 1; i < 4; ++i)
                bottom = std::max(bottom, -groundAt(in, corners[i][0], corners[i][1]));
        }
        const float top = bottom - height / std::max(scale, 0.0001f);
        const uint32_t base = uint32_t(mesh.positions.size() / 3);
        for (uint32_t i = 0; i < 8; ++i)
            mesh.positions.insert(mesh.positions.end(), {corners[i & 3][0], (i & 4) ? top : bottom, corners[i & 3][1]});
        static constexpr uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces)
            mesh.indices.insert(mesh.indices.end(),
                                {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    }
}

} // namespace qv
