// The effects of one course object read from the game's memory: the entry that builds the
// effect's context and picks the effect by the object's kind and effect code.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/car_record.h"
#include "core/course_effects.h"
#include "core/course_objects.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {
namespace {

bool readColours(const Bus& console, uint32_t address, std::size_t count, SpriteColours& colours)
{
    colours.assign(count, 0);
    return console.copyOut(address, colours.data(), 4 * count);
}

} // namespace

void QuilloreModule::addCourseEffects(const Bus& console, uint32_t index, const uint8_t* objectRecord,
                                      const uint8_t* stateRecord, uint16_t row, uint32_t tableAddress,
                                      const Vector3& position, const std::array<float, 9>& rotation, bool hasBody,
                                      TitleWorld& world) const
{
    const CourseEffectsSource& source = courseEffects;
    uint32_t frame = 0;
    int32_t shift = 0;
    uint8_t paused = 0;
    if (!console.copyOut(source.frame, &frame, 4) || !console.copyOut(source.shift, &shift, 4) ||
        (source.paused != 0 && !console.copyOut(source.paused, &paused, 1)))
        return;
    const int32_t kindCode = fieldS32(objectRecord, 4);
    const int32_t base = fieldS32(objectRecord, 0);
    const int32_t third = fieldS32(objectRecord, 8);
    EffectContext context;
    context.positionScale = camera.positionScale;
    std::copy(std::begin(camera.positionOffset), std::end(camera.positionOffset), context.positionOffset.begin());
    context.shift = std::clamp(shift, 0, 16);
    context.views = kindCode / 10 == 1 && !world.mirrorViews.empty() ? 3 : 1;
    context.note = world.effectNotes.size() >= 65536 ? 0xFFFF : uint32_t(world.effectNotes.size());
    context.record = index;
    context.parent = hasBody ? uint64_t(index) + 300 : 0;
    context.position = camera.toWorld(position);
    context.rotation = rotation;
    const int32_t variety = paused != 0 ? 0 : int32_t(objectVariety(world.step, index));
    const std::string baseText = std::to_string(base);

    CourseModel model;
    SpriteColours colours;
    switch (kindCode % 10) {
    case 2: {
        uint32_t entry[3];
        uint16_t header[2];
        if (!readCourseModel(console, tableAddress, uint32_t(base), 20, model) ||
            !console.copyOut(tableAddress + 12 * uint32_t(third), entry, sizeof entry) || !isRamPointer(entry[2]) ||
            !console.copyOut(entry[2], header, 4) || header[1] > 1024)
            return;
        std::vector<HaloPoint> points(header[1]);
        for (uint32_t p = 0; p < header[1]; ++p) {
            uint8_t bytes[8];
            if (!console.copyOut(entry[2] + 4 + 8 * p, bytes, sizeof bytes))
                return;
            std::memcpy(points[p].position.data(), bytes, 6);
            points[p].size = int8_t(bytes[7]);
        }
        addEffectNote(context,
                      "halos, model " + baseText + " at entry " + std::to_string(third) + "'s " +
                          std::to_string(points.size()) + " points",
                      world);
        const std::array<float, 9>& m = world.camera.rotation;
        addHalos(context, model, points, float(std::atan2(-double(m[1]), double(m[4]))), world.glows);
        return;
    }
    case 3:
    case 4: {
        const bool twinkling = kindCode % 10 == 3;
        if (!readCourseModel(console, tableAddress, uint32_t(base), twinkling ? 32 : 28, model) ||
            !readColours(console, source.sprites[twinkling ? 0 : 1], 64, colours))
            return;
        addEffectNote(context,
                      std::string(twinkling ? "twinkling sprites" : "flashing sprites") + ", model " + baseText, world);
        if (twinkling)
            addTwinklingSprites(context, model, colours, frame, world.glows);
        else
            addFlashingSprites(context, model, colours, frame, world.glows);
        return;
    }
    case 5: addCourseFirework(console, stateRecord, base, paused != 0, context, world); return;
    default: break;
    }

    if ((third == 5 || third == 6) && readColours(console, source.sprites[2], 32, colours)) {
        for (int32_t j = 1; j <= 2; ++j) {
            if (!readCourseModel(console, tableAddress, uint32_t(base + j), 32, model))
                continue;
            addEffectNote(context, "glints, model " + std::to_string(base + j) + (j == 1 ? " (animated)" : ""), world);
            addGlints(context, model, colours, frame, j == 1, world.glows);
        }
    }
    if (fieldS32(stateRecord, 4) % 100 != 0)
        addCourseTrail(console, objectRecord, stateRecord, row, variety, context, world);
}

void QuilloreModule::addCourseFirework(const Bus& console, const uint8_t* stateRecord, int32_t recordIndex, bool paused,
                                       EffectContext& context, TitleWorld& world) const
{
    const CourseEffectsSource& source = courseEffects;
    if (source.fireworksWhen[0] != 0) {
        uint32_t when = 0;
        uint16_t first = 0;
        uint16_t second = 0;
        if (!console.copyOut(source.fireworksWhen[0], &when, 4) ||
            !console.copyOut(source.fireworksWhen[1], &first, 2) ||
            !console.copyOut(source.fireworksWhen[2], &second, 2))
            return;
        if (when == 2 && first == 1 && int16_t(second) < 6)
            return;
    }
    uint32_t table = 0;
    uint8_t record[248];
    if (fieldS32(stateRecord, 8) == 0 || source.fireworks == 0 || !console.copyOut(source.fireworks, &table, 4) ||
        !isRamPointer(table) || !console.copyOut(table + 248 * uint32_t(recordIndex), record, sizeof record))
        return;
    const uint32_t particles = uint32_t(fieldS32(record, 0));
    const int32_t count = std::clamp(fieldS32(record, 8), 0, 255);
    const int32_t capacity = fieldS32(record, 16);
    // The title counts in wrapping 32-bit words.
    const int32_t step = int32_t(uint32_t(fieldS32(record, 20)) - (paused ? 0u : 1u));
    const int32_t fuse = fieldS32(record, 40);
    const int32_t end = fieldS32(record, 44);
    if (!isRamPointer(particles) || count < 1 || count > capacity || step < fuse || step > end)
        return;
    Firework firework;
    firework.colourSteps = fieldS32(record, 12);
    firework.colourIndex = (uint32_t(step) - uint32_t(fuse)) & 15;
    for (int axis = 0; axis < 3; ++axis) {
        firework.origin[axis] = fieldS32(record, 200 + 4 * std::size_t(axis));
        firework.angles[axis] = fieldS32(record, 216 + 4 * std::size_t(axis));
    }
    std::memcpy(firework.firstColours.data(), record + 72, 64);
    std::memcpy(firework.secondColours.data(), record + 136, 64);
    firework.particles.resize(std::size_t(count));
    for (int32_t p = 0; p < count; ++p) {
        int16_t words[8];
        if (!console.copyOut(particles + 36 * uint32_t(p), words, sizeof words))
            return;
        firework.particles[p].start = {words[0], words[1], words[2]};
        firework.particles[p].end = {words[4], words[5], words[6]};
    }
    addEffectNote(context,
                  "a firework, its record " + std::to_string(recordIndex) + " (" + std::to_string(count) +
                      " particles, step " + std::to_string(int64_t(step) - fuse) + " past its fuse)",
                  world);
    addFirework(context, firework, uint32_t(count), world.glows);
}

} // namespace qv
