#include "console/draw_cmd.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

// Lines longer than video memory are the console's to drop.
bool lineFits(int64_t dx, int64_t dy)
{
    return std::abs(dx) <= 1023 && std::abs(dy) <= 511;
}

} // namespace

ConsoleBatch& ConsoleFrameBuilder::addBatch(BatchKind kind, const BackendTexture* texture, const DrawCmd& cmd)
{
    ConsoleBatch& batch = batches.emplace_back();
    batch.firstVertex = uint32_t(vertices.size());
    batch.batchKind = kind;
    batch.texture = texture;
    batch.sequence = cmd.sequence;
    batch.drawKind = cmd.kind;
    batch.blend = cmd.blend;
    batch.maskSet = cmd.maskSet;
    batch.maskCheck = cmd.maskCheck;
    batch.dither = cmd.dither;
    batch.raw = cmd.raw || !texture ? 1 : 0;
    // Draws always keep to the drawing area; the ground and markers do when it holds
    // anything; fills and upload pictures cover the whole of video memory.
    const bool areaHolds = cmd.areaX1 < cmd.areaX2 && cmd.areaY1 < cmd.areaY2;
    const bool takesArea = kind == BatchKind::draw ||
                           (areaHolds &&
                            (kind == BatchKind::ground || kind == BatchKind::marker || kind == BatchKind::extraMarker));
    if (takesArea) {
        batch.clip[0] = cmd.areaX1;
        batch.clip[1] = cmd.areaY1;
        batch.clip[2] = int32_t(cmd.areaX2) + 1;
        batch.clip[3] = int32_t(cmd.areaY2) + 1;
    } else {
        batch.clip[2] = 1024;
        batch.clip[3] = 512;
    }
    return batch;
}

void ConsoleFrameBuilder::closeBatch()
{
    if (!batches.empty())
        batches.back().vertexCount = uint32_t(vertices.size()) - batches.back().firstVertex;
}

void ConsoleFrameBuilder::addRect(float left, float top, float right, float bottom, float uLeft, float vTop,
                                  float uRight, float vBottom, uint32_t colour)
{
    auto corner = [&](float x, float y, float u, float v) {
        ConsoleVertex& vertex = vertices.emplace_back();
        vertex.x = x;
        vertex.y = y;
        vertex.u = u;
        vertex.v = v;
        vertex.colour = colour;
    };
    corner(left, top, uLeft, vTop);
    corner(right, top, uRight, vTop);
    corner(left, bottom, uLeft, vBottom);
    corner(left, bottom, uLeft, vBottom);
    corner(right, top, uRight, vTop);
    corner(right, bottom, uRight, vBottom);
}

void ConsoleFrameBuilder::putPixel(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, std::optional<uint32_t> fixed)
{
    const float left = float(x), top = float(y);
    addRect(left, top, left + 1.0f, top + 1.0f, 0, 0, 0, 0, fixed.value_or(packColour(r, g, b)));
}

uint32_t ConsoleFrameBuilder::addLineSteps(const DrawCmd& line, std::optional<uint32_t> colour)
{
    DrawVertex start = line.vertices[0];
    DrawVertex end = line.vertices[1];
    if (start.x > end.x || (start.x == end.x && start.y != end.y))
        std::swap(start, end);
    const int64_t dx = int64_t(end.x) - start.x;
    const int64_t dy = int64_t(end.y) - start.y;
    if (!lineFits(dx, dy))
        return 0;
    const int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) {
        putPixel(start.x, start.y, start.b, start.g, start.r, colour);
        return 1;
    }
    // 32.32 fixed point, rounded away from zero, as the console steps its lines.
    auto step = [n](int64_t d) { return (d * (int64_t(1) << 32) + (d < 0 ? 1 - n : n - 1)) / n; };
    const int64_t stepX = step(dx);
    const int64_t stepY = step(dy);
    int64_t x = int64_t(start.x) * (int64_t(1) << 32) + 0x7FFFFC00;
    int64_t y = int64_t(start.y) * (int64_t(1) << 32) + 0x80000000 - (stepY < 0 ? 1024 : 0);
    const int32_t steps[3] = {int32_t((end.r - start.r) * 4096 / n), int32_t((end.g - start.g) * 4096 / n),
                              int32_t((end.b - start.b) * 4096 / n)};
    int32_t channels[3] = {start.r * 4096 + 2048, start.g * 4096 + 2048, start.b * 4096 + 2048};
    auto held = [](int32_t accumulator) { return uint8_t(std::clamp(accumulator >> 12, 0, 255)); };
    const bool shaded = !colour && line.shaded;
    for (int64_t i = 0; i <= n; ++i) {
        const uint8_t r = shaded ? held(channels[0]) : start.r;
        const uint8_t g = shaded ? held(channels[1]) : start.g;
        const uint8_t b = shaded ? held(channels[2]) : start.b;
        putPixel(int32_t(x >> 32), int32_t(y >> 32), b, g, r, colour);
        x += stepX;
        y += stepY;
        for (int c = 0; c < 3; ++c)
            channels[c] += steps[c];
    }
    return uint32_t(n + 1);
}

void ConsoleFrameBuilder::addLineStrip(const DrawCmd& line, std::optional<uint32_t> colour)
{
    const DrawVertex& a = line.vertices[0];
    const DrawVertex& b = line.vertices[1];
    if (!lineFits(int64_t(b.x) - a.x, int64_t(b.y) - a.y))
        return;
    const float x0 = float(a.x) + 0.5f, y0 = float(a.y) + 0.5f;
    const float x1 = float(b.x) + 0.5f, y1 = float(b.y) + 0.5f;
    const float length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    float dirX = 1.0f, dirY = 0.0f;
    if (length >= 0.0001f) {
        dirX = (x1 - x0) / length;
        dirY = (y1 - y0) / length;
    }
    // Half a pixel to either side of the segment.
    const float sideX = -dirY * 0.5f, sideY = dirX * 0.5f;
    const uint32_t startColour = colour.value_or(packColour(a.r, a.g, a.b));
    const uint32_t endColour = colour ? *colour : line.shaded ? packColour(b.r, b.g, b.b) : startColour;
    auto corner = [&](float x, float y, uint32_t c) {
        ConsoleVertex& vertex = vertices.emplace_back();
        vertex.x = x;
        vertex.y = y;
        vertex.colour = c;
    };
    corner(x0 + sideX, y0 + sideY, startColour);
    corner(x1 + sideX, y1 + sideY, endColour);
    corner(x0 - sideX, y0 - sideY, startColour);
    corner(x0 - sideX, y0 - sideY, startColour);
    corner(x1 + sideX, y1 + sideY, endColour);
    corner(x1 - sideX, y1 - sideY, endColour);
}

void ConsoleFrameBuilder::finishSunBatch(uint32_t batchIndex, uint32_t firstVertex, const SceneResolve& scene,
                                         const RendererOptions* options)
{
    ConsoleBatch& batch = batches.at(batchIndex);
    const SceneResolve::FrameSun& sun = scene.sun;
    if (!sun.visible) {
        batch.vertexCount = 0;
        return;
    }
    const float core = std::max(sun.coreRadius, 1.0f);
    const float glow = std::max(sun.glowRadius * (options ? options->sunSize : 1.0f), core * 1.5f);
    const float half = glow * 1.7f;
    const ConsoleVertex corners[6] = {
        {sun.x - half, sun.y - half}, {sun.x + half, sun.y - half}, {sun.x - half, sun.y + half},
        {sun.x - half, sun.y + half}, {sun.x + half, sun.y - half}, {sun.x + half, sun.y + half},
    };
    for (uint32_t i = 0; i < 6 && firstVertex + i < vertices.size(); ++i) {
        vertices[firstVertex + i] = corners[i];
        vertices[firstVertex + i].colour = 0xFFFFFFFF;
    }
    const float sunConstants[12] = {
        sun.x,
        sun.y,
        core,
        glow,
        sun.discStrength,
        0.0f,
        sun.glowStrength,
        sun.discPicture ? 48.0f : 0.0f,
        sun.colour[0],
        sun.colour[1],
        sun.colour[2],
        sun.glowPicture ? 48.0f : 0.0f,
    };
    std::copy(sunConstants, sunConstants + 12, batch.sun);
}

float ConsoleFrameBuilder::washBeforeGround(SceneResolve& scene, const RendererOptions* options, const DrawCmd& cmd)
{
    const FogBand& band = scene.bandInForce();
    if (!band.applies() || !band.options || !band.canComposite || band.options->fogColourBlend || !options ||
        !options->depth || !scene.washSwitch)
        return 0.0f;
    const float strength = band.options->drawDistanceExtended ? band.options->extendedDrawDistance / 100.0f : 1.0f;
    if (strength <= 1.0f || scene.washHeldOff)
        return strength;
    if (!scene.groupReady[1] || !scene.groupReady[2]) {
        ++scene.washMisses;
        scene.washMissed = true;
        return strength;
    }
    if (cmd.areaX2 < cmd.areaX1 || cmd.areaY2 < cmd.areaY1)
        return strength;
    ConsoleBatch& batch = addBatch(BatchKind::draw, nullptr, cmd);
    batch.blend = 0;
    batch.raw = 1;
    batch.maskSet = 0;
    batch.maskCheck = 1;
    batch.dither = 0;
    batch.is3D = 0;
    const std::array<float, 3> haze = band.colour();
    auto channel = [](float value) { return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    addRect(float(cmd.areaX1), float(cmd.areaY1), float(cmd.areaX2 + 1), float(cmd.areaY2 + 1), 0, 0, 0, 0,
            packColour(channel(haze[0]), channel(haze[1]), channel(haze[2])));
    closeBatch();
    ++scene.washes;
    scene.washed = true;
    return strength;
}

} // namespace qv
