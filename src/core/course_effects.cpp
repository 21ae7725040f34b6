#include "core/course_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/car_record.h"
#include "cpu/bus.h"

namespace qv {
namespace {

uint16_t u16At(const uint8_t* bytes)
{
    uint16_t value;
    std::memcpy(&value, bytes, 2);
    return value;
}

int16_t s16At(const uint8_t* bytes)
{
    return int16_t(u16At(bytes));
}

uint32_t u32At(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

std::array<int16_t, 3> vertexOf(const CourseModel& model, uint16_t index)
{
    return index < model.vertices.size() ? model.vertices[index] : std::array<int16_t, 3>{};
}

// The colour, texture and depth of a sprite element of 28 or 32 bytes, with colour word c.
void paintSprite(const EffectContext& context, const uint8_t* element, uint32_t c, WorldGlow& glow)
{
    for (WorldGlow::Corner& corner : glow.corners)
        corner.setPackedColour(c);
    glow.textured = 1;
    glow.rawTexture = uint8_t((c >> 24) & 1);
    glow.palette = u16At(element + 14);
    glow.page = u16At(element + 18);
    glow.blend = (c >> 25 & 1) != 0 ? uint8_t(1 + ((glow.page >> 5) & 3)) : 0;
    const std::size_t uv[4] = {12, 16, 20, 22};
    for (int i = 0; i < 4; ++i) {
        glow.corners[i].u = element[uv[i]];
        glow.corners[i].v = element[uv[i] + 1];
    }
    glow.depthBias = context.depthUnit(2) * int8_t(element[25]);
}

// p·R + the object's position.
std::array<double, 3> turnAndPlace(const EffectContext& context, const std::array<double, 3>& p)
{
    const std::array<float, 9>& r = context.rotation;
    std::array<double, 3> out{};
    for (int j = 0; j < 3; ++j)
        out[j] = p[0] * r[j] + p[1] * r[3 + j] + p[2] * r[6 + j] + context.position[j];
    return out;
}

enum class SpriteWalk { backward, forward };

void addSprites(const EffectContext& context, const CourseModel& model, const SpriteColours& colours, uint32_t frame,
                SpriteWalk walk, std::vector<WorldGlow>& glows)
{
    const std::size_t size = walk == SpriteWalk::backward ? 32 : 28;
    const double scale = context.positionScale;
    for (std::size_t at = 0; at + size <= model.elements.size(); at += size) {
        const uint8_t* element = &model.elements[at];
        const uint32_t phase = element[24];
        const uint32_t entry = (walk == SpriteWalk::backward ? frame - phase : frame + phase) & 63;
        WorldGlow glow = courseGlow(context);
        for (int i = 0; i < 4; ++i) {
            const auto vertex = vertexOf(model, u16At(element + 2 * i));
            if (walk == SpriteWalk::backward)
                glow.corners[i].offset = {vertex[0] * 16 / scale, vertex[1] * 16 / scale, 0.0};
            else
                glow.corners[i].offset = {vertex[0] * 4 / scale, vertex[1] * 4 / scale, vertex[2] * 4 / scale};
        }
        if (walk == SpriteWalk::backward) {
            glow.shape = 2;
            glow.centre = {s16At(element + 28) * 16 / scale, s16At(element + 30) * 16 / scale,
                           s16At(element + 26) * 16 / scale};
        } else {
            glow.shape = 0;
            glow.oneSided = 1;
        }
        glow.depthFactor = 0.25f;
        glow.farLimit = context.depthUnit(4) * 448;
        paintSprite(context, element, entry < colours.size() ? colours[entry] : 0, glow);
        glows.push_back(glow);
    }
}

} // namespace

uint32_t objectVariety(uint64_t step, uint32_t index)
{
    const uint64_t n = uint64_t(index) + 1;
    uint64_t h = (step * 0x9E3779B97F4A7C15ull + 0x9E3779B97F4A7C15ull) ^ (n * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return uint32_t(h % 10);
}

void addEffectNote(EffectContext& context, const std::string& text, TitleWorld& world)
{
    world.effectNotes.push_back("course record " + std::to_string(context.record) + ": " + text);
    context.note = world.effectNotes.size() >= 65536 ? 0xFFFF : uint32_t(world.effectNotes.size());
}

WorldGlow courseGlow(const EffectContext& context)
{
    WorldGlow glow;
    glow.views = context.views;
    glow.note = context.note;
    return glow;
}

void placeLocal(const EffectContext& context, WorldGlow& glow)
{
    if (context.parent != 0) {
        glow.shape = 1;
        glow.parent = context.parent;
        return;
    }
    glow.shape = 0;
    for (WorldGlow::Corner& corner : glow.corners)
        corner.offset = turnAndPlace(context, corner.offset);
}

bool readCourseModel(const Bus& console, uint32_t tableAddress, uint32_t index, uint32_t elementSize,
                     CourseModel& model)
{
    uint32_t entry[3];
    if (!console.copyOut(tableAddress + 12 * index, entry, sizeof entry) || entry[1] > 4096 || !isRamPointer(entry[2]))
        return false;
    CourseModel read;
    read.vertices.resize(entry[1]);
    for (uint32_t i = 0; i < entry[1]; ++i)
        if (!console.copyOut(entry[0] + 8 * i, read.vertices[i].data(), 6))
            return false;
    uint16_t header[2];
    if (!console.copyOut(entry[2], header, 4) || header[1] > 1024)
        return false;
    read.type = int16_t(header[0]);
    read.count = header[1];
    read.elements.resize(std::size_t(header[1]) * elementSize);
    if (!read.elements.empty() && !console.copyOut(entry[2] + 4, read.elements.data(), read.elements.size()))
        return false;
    model = std::move(read);
    return true;
}

void addHalos(const EffectContext& context, const CourseModel& model, const std::vector<HaloPoint>& points, float roll,
              std::vector<WorldGlow>& glows)
{
    const double scale = context.positionScale;
    for (const HaloPoint& point : points) {
        for (std::size_t at = 0; at + 20 <= model.elements.size(); at += 20) {
            const uint8_t* element = &model.elements[at];
            WorldGlow glow = courseGlow(context);
            glow.shape = 2;
            glow.blend = (u32At(element + 8) >> 25 & 1) != 0 ? 2 : 0;
            glow.cornerCount = 3;
            glow.centre = {point.position[0] * 4 / scale, point.position[1] * 4 / scale, point.position[2] * 4 / scale};
            for (int i = 0; i < 3; ++i) {
                const auto vertex = vertexOf(model, u16At(element + 2 * i));
                glow.corners[i].offset = {vertex[0] * 4 / scale, vertex[1] * 4 / scale, 0.0};
                glow.corners[i].setPackedColour(u32At(element + 8 + 4 * i));
            }
            glow.roll = roll;
            glow.depthBias = context.depthUnit(2) * point.size;
            glow.farLimit = context.depthUnit(2) * 298;
            glows.push_back(glow);
        }
    }
}

void addTwinklingSprites(const EffectContext& context, const CourseModel& model, const SpriteColours& colours,
                         uint32_t frame, std::vector<WorldGlow>& glows)
{
    addSprites(context, model, colours, frame, SpriteWalk::backward, glows);
}

void addFlashingSprites(const EffectContext& context, const CourseModel& model, const SpriteColours& colours,
                        uint32_t frame, std::vector<WorldGlow>& glows)
{
    addSprites(context, model, colours, frame, SpriteWalk::forward, glows);
}

void addGlints(const EffectContext& context, const CourseModel& model, const SpriteColours& colours, uint32_t frame,
               bool animated, std::vector<WorldGlow>& glows)
{
    const double scale = context.positionScale;
    for (std::size_t at = 0; at + 32 <= model.elements.size(); at += 32) {
        const uint8_t* element = &model.elements[at];
        const uint32_t entry = animated ? (frame + element[24]) & 31 : 0;
        WorldGlow glow = courseGlow(context);
        glow.shape = 2;
        const std::array<double, 3> centre = {s16At(element + 28) * 4 / scale, s16At(element + 30) * 4 / scale,
                                              s16At(element + 26) * 4 / scale};
        glow.parent = context.parent;
        glow.centre = context.parent != 0 ? centre : turnAndPlace(context, centre);
        for (int i = 0; i < 4; ++i) {
            const auto vertex = vertexOf(model, u16At(element + 2 * i));
            glow.corners[i].offset = {vertex[0] / scale, vertex[1] / scale, 0.0};
        }
        glow.farLimit = context.depthUnit(2) * 448;
        paintSprite(context, element, entry < colours.size() ? colours[entry] : 0, glow);
        glows.push_back(glow);
    }
}

void addFirework(const EffectContext& context, const Firework& firework, uint32_t count, std::vector<WorldGlow>& glows)
{
    const std::size_t drawn = std::min<std::size_t>(count - count % 3, firework.particles.size());
    const auto sineCosine = [](int32_t angle, double& s, double& c) {
        s = std::sin(2 * std::numbers::pi * angle / 4096.0);
        c = std::cos(2 * std::numbers::pi * angle / 4096.0);
    };
    double sa, ca, sb, cb, sc, cc;
    sineCosine(firework.angles[0], sa, ca);
    sineCosine(firework.angles[1], sb, cb);
    sineCosine(firework.angles[2], sc, cc);
    const double r[9] = {cc * cb - sc * sa * sb, -cc * sa * sb - sc * cb, -ca * sb, sc * ca, cc * ca, -sa,
                         sc * sa * cb + cc * sb, cc * sa * cb - sc * sb,  ca * cb};
    const double scale = context.positionScale;
    const auto place = [&](const std::array<int16_t, 3>& p) {
        std::array<double, 3> out{};
        for (int i = 0; i < 3; ++i)
            out[i] = ((r[3 * i] * p[0] + r[3 * i + 1] * p[1] + r[3 * i + 2] * p[2]) * 16 +
                      double(firework.origin[i]) * 8) /
                     scale;
        return out;
    };
    uint32_t index = firework.colourIndex & 15;
    int32_t run = 0;
    for (std::size_t p = 0; p < drawn; ++p) {
        if (p % 3 == 0) {
            if (run < 1) {
                run = std::max(firework.colourSteps, 1);
                index = (index + 15) & 15;
            }
            --run;
        }
        const FireworkParticle& particle = firework.particles[p];
        WorldGlow glow = courseGlow(context);
        glow.shape = 3;
        glow.blend = 2;
        glow.centre = place(particle.start);
        glow.end = place(particle.end);
        glow.corners[0].setPackedColour(firework.firstColours[(index + 1) & 15]);
        glow.corners[1].setPackedColour(firework.secondColours[(index + 1) & 15]);
        glow.fixedDepth = 1;
        glow.depthBias = context.depthUnit(2) * 447;
        glows.push_back(glow);
    }
}

} // namespace qv
