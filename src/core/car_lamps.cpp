#include "core/car_lamps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/car_record.h"
#include "cpu/bus.h"

namespace qv {
namespace {

WorldGlow glowOf(const EffectContext& context, uint8_t shape, uint8_t blend, uint8_t corners)
{
    WorldGlow glow;
    glow.shape = shape;
    glow.blend = blend;
    glow.cornerCount = corners;
    glow.parent = context.parent;
    glow.views = context.views;
    glow.note = context.note;
    glow.farLimit = 448 * context.depthUnit(2);
    return glow;
}

std::array<double, 3> vertexAt(const EffectModel& model, uint16_t index, double scale)
{
    if (index >= model.vertices.size())
        return {};
    const auto& vertex = model.vertices[index];
    return {vertex[0] / scale, vertex[1] / scale, vertex[2] / scale};
}

uint16_t u16At(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    uint16_t value;
    std::memcpy(&value, &bytes[offset], 2);
    return value;
}

} // namespace

void lampList(uint32_t headSwitch, uint32_t night, int32_t tail, int32_t brake, BodyControls& lamps)
{
    lamps.push_back({"light_head", ((headSwitch | night) & 1) != 0 ? 1.0f : 0.0f});
    lamps.push_back({"light_tail", float(std::clamp(tail, 0, 255)) / 128.0f});
    lamps.push_back({"light_brake", float(std::clamp(brake, 0, 255)) / 128.0f});
}

void flareLamps(uint32_t headSwitch, uint32_t night, int32_t flare, int32_t ring, int32_t cue, BodyControls& lamps)
{
    const bool on = ((headSwitch | night) & 1) != 0 && ring >= 1;
    lamps.push_back({"light_flare", on ? float(4096 - std::clamp(flare, 0, 4096)) / 4096.0f : 0.0f});
    lamps.push_back({"light_head_cue", on ? float(std::clamp(cue, 0, 4096)) / 4096.0f : 0.0f});
}

double EffectContext::depthUnit(int32_t k) const
{
    return std::ldexp(1.0, shift + k) / positionScale;
}

void addCarEffectNote(EffectContext& context, const std::string& text, TitleWorld& world)
{
    world.effectNotes.push_back("car " + std::to_string(context.carId) + (context.mirror ? " in the mirror" : "") +
                                ": " + text);
    context.note = world.effectNotes.size() >= 65536 ? 0xFFFF : uint32_t(world.effectNotes.size());
}

bool readEffectModel(const Bus& console, uint32_t address, uint32_t elementSize, EffectModel& model)
{
    model = EffectModel{};
    uint32_t header[3];
    if (!console.copyOut(address, header, sizeof header) || header[1] > 1024 || !isRamPointer(header[0]) ||
        !isRamPointer(header[2]))
        return false;
    std::vector<std::array<int16_t, 3>> vertices(header[1]);
    for (uint32_t i = 0; i < header[1]; ++i)
        if (!console.copyOut(header[0] + 8 * i, vertices[i].data(), 6))
            return false;
    uint32_t packetHeader = 0;
    if (!console.copyOut(header[2], &packetHeader, 4) || (packetHeader >> 16) > 256)
        return false;
    std::vector<uint8_t> packet(4 + (packetHeader >> 16) * elementSize);
    if (!console.copyOut(header[2], packet.data(), packet.size()))
        return false;
    model.vertices = std::move(vertices);
    model.packet = std::move(packet);
    return true;
}

void haloFan(const std::array<int16_t, 36>& points, uint32_t g, const EffectContext& context,
             std::vector<WorldGlow>& glows)
{
    const double scale = context.positionScale;
    for (int k = 0; k < 16; ++k) {
        WorldGlow glow = glowOf(context, 2, 2, 3);
        glow.centre = {0.0, -92.0 / scale, 152.0 / scale};
        glow.corners[1].offset = {points[2 * k] / scale, points[2 * k + 1] / scale, 0.0};
        glow.corners[2].offset = {points[2 * k + 2] / scale, points[2 * k + 3] / scale, 0.0};
        glow.corners[0].colour[0] = uint8_t(g & 0xFF);
        glow.corners[0].colour[1] = uint8_t((g | g >> 8) & 0xFF);
        glow.corners[0].colour[2] = uint8_t((g >> 8 | g >> 16) & 0xFF);
        glow.depthBias = -23 * context.depthUnit(2);
        glows.push_back(glow);
    }
}

JetColours fadeJetColours(const JetColours& from, const JetColours& to, int32_t t)
{
    JetColours out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        uint32_t colour = from[i] & 0xFF000000u;
        for (int channel = 0; channel < 3; ++channel) {
            const int32_t a = int32_t(from[i] >> (8 * channel) & 0xFF);
            const int32_t b = int32_t(to[i] >> (8 * channel) & 0xFF);
            colour |= uint32_t(std::clamp(a + ((b - a) * t >> 12), 0, 255)) << (8 * channel);
        }
        out[i] = colour;
    }
    return out;
}

void jetGlows(const EffectModel& flame, const EffectModel& glowModel, const std::vector<Spark>& sparks,
              const JetColours& faded, const EffectContext& context, std::vector<WorldGlow>& glows)
{
    const double scale = context.positionScale;
    for (std::size_t k = 0; 20 * k + 24 <= flame.packet.size(); ++k) {
        const std::size_t element = 4 + 20 * k;
        WorldGlow glow = glowOf(context, 1, 2, 4);
        for (int i = 0; i < 4; ++i) {
            glow.corners[i].offset = vertexAt(flame, u16At(flame.packet, element + 2 * i), scale);
            glow.corners[i].setPackedColour(faded[std::min<uint16_t>(u16At(flame.packet, element + 8 + 2 * i), 5)]);
        }
        glow.depthBias = -20 * context.depthUnit(2);
        glows.push_back(glow);
    }
    if (glowModel.packet.size() >= 30) {
        const std::vector<uint8_t>& bytes = glowModel.packet;
        WorldGlow glow = glowOf(context, 1, 0, 4);
        const std::size_t uv[4] = {16, 20, 24, 26};
        for (int i = 0; i < 4; ++i) {
            glow.corners[i].offset = vertexAt(glowModel, u16At(bytes, 4 + 2 * i), scale);
            glow.corners[i].u = bytes[uv[i]];
            glow.corners[i].v = bytes[uv[i] + 1];
            glow.corners[i].setPackedColour(faded[4]);
        }
        glow.textured = 1;
        glow.palette = u16At(bytes, 18);
        glow.page = u16At(bytes, 22);
        glow.blend = uint8_t(1 + ((glow.page >> 5) & 3));
        glow.depthBias = context.depthUnit(2) * int8_t(bytes[29]);
        glows.push_back(glow);
    }
    for (const Spark& spark : sparks) {
        if (spark.life <= 170)
            continue;
        WorldGlow glow = glowOf(context, 3, 2, 2);
        for (int axis = 0; axis < 3; ++axis) {
            const int32_t p = spark.position[axis];
            const int32_t v = spark.velocity[axis];
            glow.corners[0].offset[axis] = double((p - (v >> 4)) >> 4) / scale;
            glow.corners[1].offset[axis] = double((p - (v >> 4) + (v >> 3)) >> 4) / scale;
        }
        const int32_t life = std::min(spark.life, 4096);
        for (int end = 0; end < 2; ++end)
            for (int channel = 0; channel < 3; ++channel)
                glow.corners[end].colour[channel] = uint8_t(int32_t(faded[5] >> (8 * channel) & 0xFF) * life / 4096);
        glow.depthBias = -20 * context.depthUnit(2);
        glows.push_back(glow);
    }
}

} // namespace qv
