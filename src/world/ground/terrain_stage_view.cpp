// Following the title's view: the projection its replaced ground primitives state, the
// lighting level their colours give, the one view test everything ground-bound uses, and how
// much of the screen a box covers.
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The box's eight corners in the camera's view, x and y times the projection distance h
// (corner bit 0 picks x1, bit 1 y1, bit 2 z1).
using ViewCorners = std::array<std::array<float, 3>, 8>;
ViewCorners cornersInView(const GroundCamera& camera, float h, float bx0, float bx1, float by0, float by1, float bz0,
                          float bz1)
{
    const float* r = camera.rotation;
    const float* c = camera.position;
    ViewCorners out{};
    for (int corner = 0; corner < 8; ++corner) {
        const float dx = (corner & 1 ? bx1 : bx0) - c[0];
        const float dy = (corner & 2 ? by1 : by0) - c[1];
        const float dz = (corner & 4 ? bz1 : bz0) - c[2];
        out[size_t(corner)] = {h * (r[0] * dx + r[1] * dy + r[2] * dz), h * (r[3] * dx + r[4] * dy + r[5] * dz),
                               r[6] * dx + r[7] * dy + r[8] * dz};
    }
    return out;
}

// The view planes the box's corners lie beyond (near, left, right, top, bottom as bits 0 to 4):
// those every corner lies beyond and those any corner does, and the corners' view depths.
struct PlanesBeyond {
    unsigned all = 0x1F;
    unsigned any = 0;
    float zMin = 1e30f;
    float zMax = -1e30f;
};

PlanesBeyond planesBeyond(const TerrainStage& stage, float bx0, float bx1, float by0, float by1, float bz0, float bz1)
{
    PlanesBeyond planes;
    for (const std::array<float, 3>& corner : cornersInView(stage.camera, stage.h, bx0, bx1, by0, by1, bz0, bz1)) {
        const float x = corner[0], y = corner[1], z = corner[2];
        planes.zMin = std::min(planes.zMin, z);
        planes.zMax = std::max(planes.zMax, z);
        unsigned beyond = 0;
        if (z <= 1)
            beyond |= 1;
        if (x < (float(stage.x0) - stage.centreX) * z)
            beyond |= 2;
        if (x > (float(stage.x1) + 1 - stage.centreX) * z)
            beyond |= 4;
        if (y < (float(stage.y0) - stage.centreY) * z)
            beyond |= 8;
        if (y > (float(stage.y1) + 1 - stage.centreY) * z)
            beyond |= 16;
        planes.all &= beyond;
        planes.any |= beyond;
    }
    return planes;
}

} // namespace

void takeFrameCamera(TerrainStage& stage, const GroundProjection& projection)
{
    if (!projection.valid || stage.projectionStated)
        return;
    stage.projectionStated = true;
    // A distance the title cannot state (negative, past 16 bits or not a number) is held at
    // the nearest it can.
    stage.h = uint16_t(std::isnan(projection.h) ? 0.0f : std::clamp(projection.h, 0.0f, 65535.0f));
    stage.centreX = projection.centreX;
    stage.centreY = projection.centreY;
    stage.x0 = projection.x0;
    stage.y0 = projection.y0;
    stage.x1 = projection.x1;
    stage.y1 = projection.y1;
    stage.offsetX = projection.offsetX;
    stage.offsetY = projection.offsetY;
}

void TerrainStage::takeGroundPrimitive(const GroundProjection& projection, bool flagged, const uint8_t (*colours)[3],
                                       int count)
{
    ++groundPrimitives;
    if (flagged)
        ++flaggedPrimitives;
    takeFrameCamera(*this, projection);
    // A vertex colour of 128 grey is the console's neutral shading: a level of 1.
    for (int i = 0; i < std::min(count, 4); ++i) {
        levelSum += (colours[i][0] + colours[i][1] + colours[i][2]) / 3.0 / 128.0;
        ++levelCount;
    }
}

bool TerrainStage::boxOutsideView(float bx0, float bx1, float by0, float by1, float bz0, float bz1, float* nearest,
                                  float* farthest, bool* within) const
{
    const PlanesBeyond planes = planesBeyond(*this, bx0, bx1, by0, by1, bz0, bz1);
    if (nearest)
        *nearest = planes.zMin;
    if (farthest)
        *farthest = planes.zMax;
    if (within)
        *within = planes.any == 0;
    return planes.all != 0;
}

std::array<float, 2> TerrainStage::boxOnScreen(float bx0, float bx1, float by0, float by1, float bz0, float bz1) const
{
    const ViewCorners view = cornersInView(camera, h, bx0, bx1, by0, by1, bz0, bz1);
    // The corners in front of the near plane, and where the edges cross it.
    float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
    const auto take = [&](float x, float y, float z) {
        left = std::min(left, centreX + x / z);
        right = std::max(right, centreX + x / z);
        top = std::min(top, centreY + y / z);
        bottom = std::max(bottom, centreY + y / z);
    };
    constexpr float kNear = 1;
    for (int a = 0; a < 8; ++a) {
        const float* p = view[size_t(a)].data();
        if (p[2] >= kNear)
            take(p[0], p[1], p[2]);
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (a & bit)
                continue;
            const float* q = view[size_t(a | bit)].data();
            if ((p[2] < kNear) == (q[2] < kNear))
                continue;
            const float t = (kNear - p[2]) / (q[2] - p[2]);
            take(p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, kNear);
        }
    }
    const float width = std::min(right, float(x1) + 1) - std::max(left, float(x0));
    const float height = std::min(bottom, float(y1) + 1) - std::max(top, float(y0));
    if (!(width > 0) || !(height > 0))
        return {0, 0};
    return {width, height};
}

void TerrainStage::smoothLevel()
{
    if (levelCount == 0)
        return;
    const float mean = float(levelSum / levelCount);
    const float old = level;
    const float smoothed = old * 0.9f + mean * 0.1f;
    levelChange = std::fabs(smoothed - old) / std::max(old, 0.05f);
    levelSteady = smoothed == old ? levelSteady + 1 : 0;
    levelFrames = 0;
    level = smoothed;
}

GroundUnderside TerrainStage::groundUnderside() const
{
    if (!set || !ground || !(set->cell > 0))
        return GroundUnderside::shown;
    // The eye over the highest ground of the cells round it (a tunnel's or a cave's eye is
    // under it and may look at the ground from below).
    const float cell = set->cell;
    float low = 0, high = 0, rawHigh = 0;
    heightRange(int32_t(std::floor(camera.position[0] / cell)) - 1, int32_t(std::floor(camera.position[2] / cell)) - 1,
                3, low, high, &rawHigh);
    if (!(-camera.position[1] > rawHigh))
        return GroundUnderside::shown;
    const float* r = camera.rotation;
    const float turn = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                       r[2] * (r[3] * r[7] - r[4] * r[6]);
    if (!(turn != 0) || h == 0 || !std::isfinite(turn))
        return GroundUnderside::shown;
    return turn > 0 ? GroundUnderside::clockwise : GroundUnderside::counterClockwise;
}

TerrainView TerrainStage::terrainView() const
{
    TerrainView view;
    std::copy(std::begin(camera.rotation), std::end(camera.rotation), view.rotation);
    std::copy(std::begin(camera.position), std::end(camera.position), view.position);
    view.h = h;
    view.centreX = centreX;
    view.centreY = centreY;
    view.offsetX = offsetX;
    view.offsetY = offsetY;
    view.x0 = x0;
    view.y0 = y0;
    view.x1 = x1;
    view.y1 = y1;
    return view;
}

} // namespace qv
