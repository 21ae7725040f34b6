// A course object's trail or light by its effect code: the tables they read from the game's
// memory and the notes that say what was made.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/car_record.h"
#include "core/course_effects.h"
#include "core/course_objects.h"
#include "core/course_trails.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {
namespace {

bool readTrail(const Bus& console, uint32_t address, std::size_t count, std::vector<TrailPoint>& points)
{
    std::vector<int32_t> words(4 * count);
    if (!console.copyOut(address, words.data(), 4 * words.size()))
        return false;
    points.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {words[4 * i], words[4 * i + 1], words[4 * i + 2]};
    return true;
}

// The course's road sections and their grid; false when they do not read.
bool readSections(const Bus& console, const uint32_t (&addresses)[3], std::vector<RoadSection>& sections,
                  std::vector<int16_t>& grid)
{
    uint32_t table = 0;
    uint32_t count = 0;
    uint32_t gridAddress = 0;
    if (addresses[0] == 0 || !console.copyOut(addresses[0], &table, 4) || !console.copyOut(addresses[1], &count, 4) ||
        !console.copyOut(addresses[2], &gridAddress, 4) || !isRamPointer(table) || !isRamPointer(gridAddress) ||
        count < 1 || count > 4096)
        return false;
    sections.resize(count);
    for (uint32_t s = 0; s < count; ++s) {
        int16_t halves[10];
        if (!console.copyOut(table + 60 * s, halves, sizeof halves))
            return false;
        RoadSection& section = sections[s];
        section.edgeA = {halves[0], halves[1]};
        section.edgeB = {halves[2], halves[3]};
        section.originX = halves[4];
        section.originZ = halves[6];
        section.height = halves[8];
    }
    grid.resize(1024);
    return console.copyOut(gridAddress, grid.data(), 2048);
}

} // namespace

void QuilloreModule::addCourseTrail(const Bus& console, const uint8_t* objectRecord, const uint8_t* stateRecord,
                                    uint16_t row, int32_t variety, EffectContext& context, TitleWorld& world) const
{
    const CourseEffectsSource& source = courseEffects;
    const int32_t effect = fieldS32(objectRecord, 12);
    const std::array<int32_t, 3> object = {fieldS32(stateRecord, 12), fieldS32(stateRecord, 16),
                                           fieldS32(stateRecord, 20)};
    std::vector<TrailPoint> points;
    switch (effect % 10) {
    case 3: {
        const int32_t signedRow = int16_t(row);
        uint32_t colour = 0;
        if (source.ribbon == 0 || signedRow < 4 || !readTrail(console, source.trail, 40, points) ||
            !console.copyOut(source.ribbon + 4 * uint32_t(signedRow - 4), &colour, 4))
            return;
        addEffectNote(context, "a ribbon", world);
        addRibbon(points, {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)}, object, context, world.glows);
        return;
    }
    case 2:
    case 5: {
        const int32_t slot = effect / 10;
        const bool behindAll = effect % 10 == 5;
        if (slot < 0 || slot > 2 || !readTrail(console, source.trail + 320 * uint32_t(slot), 20, points))
            return;
        addEffectNote(context,
                      "a vapour trail, slot " + std::to_string(slot) +
                          (behindAll ? ", behind all" : ", at half its depth"),
                      world);
        addVapourTrail(points, uint32_t(slot), row, behindAll, context, world.glows);
        return;
    }
    default: break;
    }

    const int32_t v = variety + fieldS32(stateRecord, 4) % 100;
    if (effect % 10 == 1) {
        std::vector<RoadSection> sections;
        std::vector<int16_t> grid;
        if (!readSections(console, source.sections, sections, grid))
            return;
        const int32_t index = sectionAt(sections, grid, object[0], object[2]);
        const int32_t depth = (int32_t(sections[std::size_t(index)].height) - object[1]) >> 2;
        addEffectNote(context,
                      "a searchlight, the road " + std::to_string(depth) + " course units below (section " +
                          std::to_string(index) + ")",
                      world);
        addSearchlight(fieldS32(stateRecord, 0), v, depth, context, world.glows);
    } else if (effect % 10 == 4) {
        const double scale = camera.positionScale;
        const int64_t cx = int64_t(std::floor(scale * world.camera.eye[0] + camera.positionOffset[0]));
        const int64_t cz = int64_t(std::floor(scale * world.camera.eye[2] + camera.positionOffset[2]));
        const int64_t dx = (object[0] - cx) >> 4;
        const int64_t dz = (object[2] - cz) >> 4;
        const int64_t q = std::min<int64_t>((dx * dx + dz * dz) >> 12, 0x7FFFFFFF);
        const int32_t distance = q < 1 ? 0 : int32_t(std::sqrt(4096.0 * double(q)));
        addEffectNote(context, "sweeping beams, " + std::to_string(distance) + " sixteenths from the camera", world);
        addSweepingBeams(distance, fieldS32(stateRecord, 8), v, object, context, world.glows);
    }
}

} // namespace qv
