#include "render/model_pass/model_studio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
// Wider boxes would wrap past the half sphere; the tangents below stay finite.
constexpr double kWidestBox = 170.0;

double halfTan(float degrees)
{
    return std::tan(std::min(double(degrees), kWidestBox) * kDegrees * 0.5);
}

} // namespace

std::array<double, 3> ModelStudio::Box::direction() const
{
    const double y = yaw * kDegrees;
    const double p = pitch * kDegrees;
    return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

double ModelStudio::Box::halfWidthTan() const
{
    return halfTan(width);
}

double ModelStudio::Box::halfHeightTan() const
{
    return halfTan(height);
}

double ModelStudio::Box::solidAngle() const
{
    const double tw = halfWidthTan();
    const double th = halfHeightTan();
    return 4.0 * std::asin(std::min(1.0, tw * th / std::sqrt((tw * tw + 1.0) * (th * th + 1.0))));
}

void ModelStudio::addBox(const std::string& boxName, float yaw, float pitch, float width, float height, float intensity,
                         bool key)
{
    Box box;
    box.name = boxName;
    box.yaw = yaw;
    box.pitch = pitch;
    box.width = width;
    box.height = height;
    box.intensity = intensity;
    box.key = key;
    boxes.push_back(std::move(box));
}

const ModelStudio::Box* ModelStudio::keyBox() const
{
    const size_t written = std::min(boxes.size(), size_t(blockBoxes));
    for (size_t i = 0; i < written; ++i)
        if (boxes[i].key)
            return &boxes[i];
    return nullptr;
}

void ModelStudio::keyDirection(const Box& box, std::array<double, 3>& direction, double& tw, double& th)
{
    direction = box.direction();
    tw = box.halfWidthTan();
    th = box.halfHeightTan();
}

const ModelStudio& defaultStudio()
{
    static const ModelStudio studio = [] {
        ModelStudio s;
        s.name = "neutral";
        s.wallSide = {0.30f, 0.30f, 0.31f};
        s.wallDepth = {0.45f, 0.46f, 0.47f};
        s.floor = {0.35f, 0.35f, 0.36f};
        s.floorValue = 0.35f;
        s.firstFlag = true;
        s.secondFlag = true;
        s.addBox("key", 40.0f, 50.0f, 30.0f, 20.0f, 17.0f, true);
        s.addBox("fill", -70.0f, 25.0f, 40.0f, 30.0f, 1.2f, false);
        s.addBox("rim", 175.0f, 18.0f, 90.0f, 6.0f, 5.0f, false);
        s.addBox("ceiling", 0.0f, 85.0f, 60.0f, 60.0f, 1.5f, false);
        return s;
    }();
    return studio;
}

void studioBoxAxes(const ModelStudio::Box& box, std::array<double, 3>& forward, std::array<double, 3>& right,
                   std::array<double, 3>& up, double& tangentX, double& tangentY)
{
    forward = box.direction();
    const double yaw = box.yaw * kDegrees;
    const double pitch = box.pitch * kDegrees;
    const double roll = box.roll * kDegrees;
    const std::array<double, 3> r0 = {std::cos(yaw), 0.0, -std::sin(yaw)};
    const std::array<double, 3> u0 = {std::sin(yaw) * std::sin(pitch), std::cos(pitch),
                                      std::cos(yaw) * std::sin(pitch)};
    for (int k = 0; k < 3; ++k) {
        right[k] = std::cos(roll) * r0[k] + std::sin(roll) * u0[k];
        up[k] = std::cos(roll) * u0[k] - std::sin(roll) * r0[k];
    }
    tangentX = box.halfWidthTan();
    tangentY = box.halfHeightTan();
}

void studioConstants(const ModelStudio& studio, ModelStudioBlock& block)
{
    block = ModelStudioBlock{};
    block.msWallH = {studio.wallSide[0], studio.wallSide[1], studio.wallSide[2], 0.0f};
    block.msWallZ = {studio.wallDepth[0], studio.wallDepth[1], studio.wallDepth[2], 0.0f};

    std::array<double, 3> floorLight{};
    for (int c = 0; c < 3; ++c)
        floorLight[c] = (double(studio.wallSide[c]) + studio.wallDepth[c]) * std::numbers::pi / 2.0;

    const size_t written = std::min(studio.boxes.size(), size_t(ModelStudio::blockBoxes));
    int firstKey = -1;
    for (size_t i = 0; i < written; ++i) {
        const ModelStudio::Box& box = studio.boxes[i];
        std::array<double, 3> d{}, right{}, up{};
        double tw = 0.0, th = 0.0;
        studioBoxAxes(box, d, right, up, tw, th);
        Float4* rows = &block.msBox[4 * i];
        rows[0] = float4Of(d[0], d[1], d[2], box.intensity);
        rows[1] = float4Of(right[0], right[1], right[2], tw);
        rows[2] = float4Of(up[0], up[1], up[2], th);
        rows[3] = float4Of(box.colour[0], box.colour[1], box.colour[2], box.key ? 1.0 : 0.0);

        const double lit = box.solidAngle() * box.intensity * std::max(0.0, -d[1]);
        for (int c = 0; c < 3; ++c)
            floorLight[c] += lit * box.colour[c];
        if (box.key && firstKey < 0)
            firstKey = int(i);
    }
    for (int c = 0; c < 3; ++c)
        block.msFloorL[c] = float(studio.floor[c] * floorLight[c] / std::numbers::pi);
    block.msHead = {float(written), float(firstKey), 0.0f, 0.0f};
}

} // namespace qv
