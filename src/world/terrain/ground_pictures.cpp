#include "formats/png_reader.h"
#include "platform/file_read.h"
#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/folder_name.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/land_use.h"
#include "world/terrain/land_use_layers.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A picture laid on the ground is a file of the ground folder, no larger than this.
constexpr plat::FileCap planPictureCap{"a plan picture", 64u << 20};
// Plan brick numbers fit bits 15-26 of the mark word.
constexpr uint32_t kPlanBrickLimit = 4095;
constexpr int kSurfaces = 3;
// The reference colours of concrete, asphalt and lawn.
constexpr int kSurfaceColour[kSurfaces][3] = {{190, 190, 190}, {60, 60, 60}, {70, 140, 50}};

struct Picture {
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Reads a picture of the ground folder; on failure the note's sentence, naming the file.
bool readPicture(const std::string& folder, const std::string& name, Picture& picture, std::string& failure)
{
    if (!staysInFolder(name)) {
        failure = name + ": the name leads out of the ground folder, so it is not read";
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!plat::readFileInFolder(folder, folder + "/" + name, planPictureCap, bytes, reason)) {
        failure = name + ": " + reason;
        return false;
    }
    if (!readPng(bytes, name, picture.rgba, picture.width, picture.height, &failure)) {
        if (failure.empty())
            failure = name + ": not a picture";
        return false;
    }
    if (picture.width < 2 || picture.height < 2) {
        failure = name + ": not a picture";
        return false;
    }
    return true;
}

// Per pixel its surface class, or -1 for none.
std::vector<int8_t> classify(const Picture& picture)
{
    std::vector<int8_t> classes(size_t(picture.width) * picture.height, -1);
    for (size_t i = 0; i < classes.size(); ++i) {
        const uint8_t* p = &picture.rgba[4 * i];
        if (p[3] < 128)
            continue;
        int best = -1, bestDistance = 0;
        for (int c = 0; c < kSurfaces; ++c) {
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d += (p[k] - kSurfaceColour[c][k]) * (p[k] - kSurfaceColour[c][k]);
            if (best < 0 || d < bestDistance)
                best = c, bestDistance = d;
        }
        classes[i] = int8_t(best);
    }
    return classes;
}

// The signed distance in metres to each surface, positive inside, softened twice.
std::vector<float> surfaceDistance(const std::vector<int8_t>& classes, const Picture& picture, int surface, float mpp)
{
    std::vector<uint8_t> in(classes.size()), out(classes.size());
    for (size_t i = 0; i < classes.size(); ++i) {
        in[i] = classes[i] == surface;
        out[i] = !in[i];
    }
    std::vector<float> toOut, toIn;
    distanceField(out, picture.width, picture.height, toOut);
    distanceField(in, picture.width, picture.height, toIn);
    std::vector<float> sd(classes.size());
    for (size_t i = 0; i < sd.size(); ++i)
        sd[i] = (in[i] ? toOut[i] - 0.5f : 0.5f - toIn[i]) * mpp;
    boxBlur(sd, picture.width, picture.height, 1);
    boxBlur(sd, picture.width, picture.height, 1);
    return sd;
}

void noteOnce(LandUseLayers& layers, const std::string& failure)
{
    if (layers.note.empty())
        layers.note = failure;
}

// One plan's picture and wear, ready to be sampled.
struct PlanSurfaces {
    explicit PlanSurfaces(const LandPlan& p) : plan(p) {}
    const LandPlan& plan;
    uint32_t width = 0, height = 0;
    std::vector<float> distance[kSurfaces];
    std::vector<float> wear; // empty when none
    uint32_t wearWidth = 0, wearHeight = 0;
};

// Fills the brick of one cell; true when some surface reaches into it.
bool fillBrick(const PlanSurfaces& s, const NodeGrid& grid, int64_t column, int64_t row, std::vector<uint8_t>& brick)
{
    constexpr uint32_t side = kPlanBrickSide;
    const LandPlan& plan = s.plan;
    const float w = float(s.width), h = float(s.height);
    bool matters = false;
    for (uint32_t a = 0; a < side; ++a)
        for (uint32_t k = 0; k < side; ++k) {
            const float x = float(grid.originX + column) * grid.cell + (float(k) - 0.5f) * grid.cell / 256;
            const float z = float(grid.originZ + row) * grid.cell + (float(a) - 0.5f) * grid.cell / 256;
            const float u = (x - plan.x0) / (plan.x1 - plan.x0) * w - 0.5f;
            const float v = (plan.z1 - z) / (plan.z1 - plan.z0) * h - 0.5f;
            const bool inside = u >= -0.5f && u <= w - 0.5f && v >= -0.5f && v <= h - 0.5f;
            uint8_t* texel = &brick[(size_t(a) * side + k) * 4];
            for (int c = 0; c < kSurfaces; ++c) {
                const float t = inside ? sampleBilinear(s.distance[c], s.width, s.height, u, v) : -8.0f;
                texel[c] = byteOf((double(t) * 0.0625 + 0.5) * 255);
                matters = matters || texel[c] > 64;
            }
            texel[3] = 0;
            if (inside && !s.wear.empty()) {
                const float wu = (u + 0.5f) / w * float(s.wearWidth) - 0.5f;
                const float wv = (v + 0.5f) / h * float(s.wearHeight) - 0.5f;
                const float wear = sampleBilinear(s.wear, s.wearWidth, s.wearHeight, wu, wv);
                texel[3] = byteOf(double(wear) * 255);
            }
        }
    return matters;
}

void layPlan(const PlanSurfaces& s, const NodeGrid& grid, LandUseLayers& layers, uint32_t tone)
{
    const LandPlan& plan = s.plan;
    int64_t c0, c1, r0, r1;
    cellRange(plan.x0, plan.x1, grid.cell, grid.originX, layers.cellsAcross, c0, c1);
    cellRange(plan.z0, plan.z1, grid.cell, grid.originZ, layers.cellsDown, r0, r1);
    constexpr size_t brickBytes = size_t(kPlanBrickSide) * kPlanBrickSide * 4;
    std::vector<uint8_t> brick(brickBytes);
    for (int64_t row = r0; row <= r1; ++row)
        for (int64_t column = c0; column <= c1; ++column) {
            uint32_t& mark = layers.cellMarks[size_t(row) * layers.cellsAcross + size_t(column)];
            if (plan.dust)
                mark |= kMarkDust;
            mark = (mark & ~kMarkTone) | (tone << kMarkToneShift);
            const uint32_t b = (mark & kMarkPlanBrick) >> kMarkPlanBrickShift;
            bool matters = fillBrick(s, grid, column, row, brick);
            if (b != 0) {
                uint8_t* held = &layers.planBricks[size_t(b - 1) * brickBytes];
                for (size_t i = 0; i < brickBytes; ++i)
                    held[i] = std::max(held[i], brick[i]);
                if (matters && plan.infield)
                    mark |= kMarkInfield;
                continue;
            }
            if (!matters || layers.planBrickCount + 1 >= kPlanBrickLimit)
                continue;
            mark |= ++layers.planBrickCount << kMarkPlanBrickShift;
            if (plan.infield)
                mark |= kMarkInfield;
            layers.planBricks.insert(layers.planBricks.end(), brick.begin(), brick.end());
        }
}

} // namespace

float sampleBilinear(const std::vector<float>& grid, uint32_t width, uint32_t height, float x, float y)
{
    if (width == 0 || height == 0 || grid.size() < size_t(width) * height)
        return 0;
    x = std::clamp(x, 0.0f, std::max(0.0f, float(width) - 1.001f));
    y = std::clamp(y, 0.0f, std::max(0.0f, float(height) - 1.001f));
    const uint32_t x0 = uint32_t(x), y0 = uint32_t(y);
    const uint32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const auto at = [&](uint32_t cx, uint32_t cy) { return grid[size_t(cy) * width + cx]; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

uint32_t registerPlanTone(LandUseLayers& layers, const LandPlan& plan)
{
    const float tone[4] = {plan.concrete, plan.asphalt, plan.meadow, plan.overgrown};
    if (tone[0] == 1 && tone[1] == 1 && tone[2] == 0 && tone[3] == 0)
        return 0;
    const size_t held = layers.planTones.size() / 4;
    for (size_t i = 0; i < held; ++i)
        if (std::equal(tone, tone + 4, layers.planTones.begin() + std::ptrdiff_t(4 * i)))
            return uint32_t(i + 1);
    if (held >= 3) {
        noteOnce(layers, plan.file + ": more than three plans with tones of their own, its colours left as they are");
        return 0;
    }
    layers.planTones.insert(layers.planTones.end(), tone, tone + 4);
    return uint32_t(held + 1);
}

void readGroundPictures(const LandUse& use, const std::string& folder, const NodeGrid& grid, LandUseLayers& layers,
                        float units)
{
    layers.planBricks.clear();
    layers.planTones.clear();
    layers.note.clear();
    layers.plans = layers.planBrickCount = 0;
    if (use.plans.empty() || layers.cellMarks.empty())
        return;
    for (const LandPlan& plan : use.plans) {
        Picture picture;
        std::string failure;
        if (!readPicture(folder, plan.file, picture, failure)) {
            noteOnce(layers, failure);
            continue;
        }
        PlanSurfaces s(plan);
        s.width = picture.width;
        s.height = picture.height;
        const std::vector<int8_t> classes = classify(picture);
        const float mpp = ((plan.x1 - plan.x0) / float(picture.width) + (plan.z1 - plan.z0) / float(picture.height)) *
                          0.5f * units;
        for (int c = 0; c < kSurfaces; ++c)
            s.distance[c] = surfaceDistance(classes, picture, c, mpp);
        if (!plan.wear.empty()) {
            Picture wear;
            if (readPicture(folder, plan.wear, wear, failure)) {
                s.wearWidth = wear.width;
                s.wearHeight = wear.height;
                s.wear.resize(size_t(wear.width) * wear.height);
                for (size_t i = 0; i < s.wear.size(); ++i)
                    s.wear[i] = float(wear.rgba[4 * i]) / 255;
            } else {
                noteOnce(layers, failure);
            }
        }
        ++layers.plans;
        layPlan(s, grid, layers, registerPlanTone(layers, plan));
    }
    // A store of one brick gets a second, empty one.
    if (layers.planBrickCount == 1)
        layers.planBricks.resize(layers.planBricks.size() * 2, 0);
}

} // namespace qv
