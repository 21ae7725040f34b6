// The course's objects of a game step: lit objects, animated objects, rotors and sets of
// parts as bodies of the world, and a note for each kind the game draws that is not read.

#include <array>
#include <cstdlib>
#include <cstring>

#include "core/car_record.h"
#include "core/course_objects.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {
namespace {

// The two light blocks of the course's lit objects: the lit objects' own and the rotors'.
struct CourseLights {
    CourseLightBlock lit;
    CourseLightBlock rotor;
};

CourseLights readCourseLights(const Bus& console, const CourseObjectsSource& source, uint16_t row,
                              const std::array<float, 9>& cameraRotation)
{
    CourseLights lights;
    if (source.light == 0 || source.colours == 0 || row >= 16)
        return lights;
    uint32_t address = 0;
    uint8_t light[44];
    int16_t colourRow[12];
    if (!console.copyOut(source.light, &address, 4) || !isRamPointer(address) ||
        !console.copyOut(address, light, sizeof light) ||
        !console.copyOut(source.colours + 24 * uint32_t(row), colourRow, sizeof colourRow))
        return lights;
    std::array<int16_t, 9> colours{};
    for (int j = 0; j < 3; ++j)
        for (int c = 0; c < 3; ++c)
            colours[3 * j + c] = colourRow[4 * j + c];
    const uint8_t back[3] = {light[40], light[41], light[42]};
    LightMatrix matrix{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            matrix[k][j] = fieldS16(light, 16 + 8 * std::size_t(k) + 2 * std::size_t(j));
    if (row == 2 || row == 3 || row == 7)
        for (auto& lightRow : matrix)
            lightRow[1] = -lightRow[1];
    courseLightBlock(matrix, colours, back, cameraRotation, lights.lit);

    if (source.scene[0] == 0 || source.scene[1] == 0 || source.scene[2] == 0)
        return lights;
    int16_t angleBytes[12];
    std::array<int16_t, 3> strengths{};
    if (!console.copyOut(source.scene[0], angleBytes, sizeof angleBytes) ||
        !console.copyOut(source.scene[1], strengths.data(), 6))
        return lights;
    std::array<int16_t, 6> angles{};
    std::array<uint32_t, 6> sines{};
    for (int k = 0; k < 3; ++k)
        for (int which = 0; which < 2; ++which) {
            const int16_t angle = angleBytes[4 * k + which];
            angles[2 * k + which] = angle;
            const uint32_t entry = uint32_t(std::abs(int32_t(angle))) & 0xFFF;
            if (!console.copyOut(source.scene[2] + 4 * entry, &sines[2 * k + which], 4))
                return lights;
        }
    LightMatrix turned{};
    lightMatrixFromAngles(angles, strengths, sines, turned);
    courseLightBlock(turned, colours, back, cameraRotation, lights.rotor);
    return lights;
}

struct Animation {
    std::array<int32_t, 15> frames = {};
    std::array<std::array<int32_t, 12>, 15> offsets = {};
};

// The model index of an active object of the kind; -1 when it has none.
int32_t modelIndex(int32_t kind, const uint8_t* record, const uint8_t* state, uint16_t row, const Animation& animation)
{
    const int32_t base = fieldS32(record, 0);
    if (kind == 1)
        return base;
    if (kind != 0)
        return -1;
    const int32_t selector = fieldS32(state, 8);
    if (selector >= 10 && selector <= 19) {
        const int32_t j = selector + 3 * (int16_t(row) % 4);
        if (j < 11 || j > 25)
            return -1;
        const int32_t n = animation.frames[j - 11];
        if (n < 1)
            return -1;
        const int32_t f = (fieldS32(state, 0) / 6) % n;
        if (f < 0 || f > 11)
            return -1;
        return base + animation.offsets[j - 11][f];
    }
    const int32_t variant = fieldS32(state, 4);
    const int32_t hundreds = variant / 100;
    return hundreds == 1 || hundreds == 2 ? base + variant % 100 : base;
}

// The models of a part set by the object's third word; false for a word that names none.
bool partSet(int32_t third, int32_t& first, int32_t& last, int16_t& yaw)
{
    yaw = third == 2 ? 1024 : 0;
    switch (third) {
    case 2:
    case 3: first = last = 2; return true;
    case 4:
        first = 2;
        last = 5;
        return true;
    case 7:
        first = 47;
        last = 50;
        return true;
    default: return false;
    }
}

} // namespace

bool QuilloreModule::courseEffectsGiven() const
{
    const CourseEffectsSource& e = courseEffects;
    return e.trail != 0 && e.sprites[0] != 0 && e.sprites[1] != 0 && e.sprites[2] != 0 && e.frame != 0 && e.shift != 0;
}

void QuilloreModule::addCourseObjects(const Bus& console, TitleWorld& world) const
{
    const CourseObjectsSource& source = courseObjects;
    if (source.count == 0 || source.records == 0 || source.states == 0 || source.table == 0 || source.frames[0] == 0 ||
        source.frames[1] == 0 || source.row == 0)
        return;
    int32_t count = 0;
    uint32_t records = 0;
    uint32_t states = 0;
    uint32_t table = 0;
    uint16_t row = 0;
    Animation animation;
    if (!console.copyOut(source.count, &count, 4) || !console.copyOut(source.records, &records, 4) ||
        !console.copyOut(source.states, &states, 4) || !console.copyOut(source.table, &table, 4) ||
        !console.copyOut(source.row, &row, 2) || count > 64 || !isRamPointer(records) || !isRamPointer(states) ||
        !console.copyOut(source.frames[0], animation.frames.data(), 60) ||
        !console.copyOut(source.frames[1], animation.offsets.data(), 720))
        return;

    LitSet lit;
    if (source.lit != 0) {
        uint32_t address = 0;
        if (console.copyOut(source.lit, &address, 4))
            readLitSet(console, address, lit);
    }
    const CourseLights lights = readCourseLights(console, source, row, world.camera.rotation);
    const bool effects = courseEffectsGiven();

    std::array<uint32_t, 10> notDrawn = {};
    for (int32_t i = 0; i < count; ++i) {
        uint8_t record[courseObjectRecordSize];
        uint8_t state[courseStateRecordSize];
        if (!console.copyOut(records + courseObjectRecordSize * uint32_t(i), record, sizeof record) ||
            !console.copyOut(states + courseStateRecordSize * uint32_t(i), state, sizeof state))
            return;
        const int32_t kind = fieldS32(record, 4) % 10;
        const int32_t third = fieldS32(record, 8);
        const bool active = fieldS32(state, 36) == 1;
        if (!active)
            continue;
        const int32_t model = modelIndex(kind, record, state, row, animation);
        const bool drawnByEffects = effects && kind >= 2 && kind <= 6;
        if (kind >= 0 && kind <= 9 && !drawnByEffects && (model == -1 || (kind == 1 && source.lit == 0)))
            ++notDrawn[kind];

        Vector3 position{};
        std::array<float, 9> rotation{};
        objectPlacement(state, position, rotation);
        const uint32_t index = uint32_t(i);
        bool hasBody = false;
        uint64_t key = 0;
        if (model >= 0 && kind == 1 && litObjectKey(console, lit, uint32_t(model), key)) {
            addCourseBody(camera, world, index + 300, key, position, rotation,
                          "the course's lit object " + std::to_string(model) + " (record " + std::to_string(i) + ")",
                          &lit.paint, &lights.lit);
            hasBody = true;
        } else if (model >= 0 && kind == 0 && courseModelKey(console, table, uint32_t(model), key)) {
            addCourseBody(camera, world, index + 300, key, position, rotation,
                          "course object " + std::to_string(model) + " (record " + std::to_string(i) + ")", nullptr,
                          nullptr);
            hasBody = true;
        }

        if ((third == 1 || third == 14) && litObjectKey(console, lit, 1, key)) {
            const int16_t spin = int16_t((int64_t(fieldS32(state, 0)) * 392) % 4096);
            addCourseBody(camera, world, index + 400, key, position,
                          rotationFromAngles(fieldS16(state, 28), spin, fieldS16(state, 32)),
                          "the course's lit object 1, a rotor (record " + std::to_string(i) + ")", &lit.paint,
                          lights.rotor.present != 0 ? &lights.rotor : nullptr);
        }

        int32_t first = 0;
        int32_t last = -1;
        int16_t yaw = 0;
        if (kind >= 0 && !(kind >= 2 && kind <= 5) && partSet(third, first, last, yaw)) {
            const std::array<float, 9> setRotation = rotationFromAngles(0, yaw, 0);
            for (int32_t m = first; m <= last; ++m)
                if (courseModelKey(console, table, uint32_t(m), key))
                    addCourseBody(camera, world, uint64_t(index) * 8 + 500 + uint64_t(m - first), key, position,
                                  setRotation,
                                  "course object " + std::to_string(m) + " by record " + std::to_string(i) +
                                      "'s third word " + std::to_string(third),
                                  nullptr, nullptr);
        }

        if (effects)
            addCourseEffects(console, index, record, state, row, table, position, rotation, hasBody, world);
    }

    for (int32_t k = 0; k < 10; ++k) {
        const uint32_t n = notDrawn[k];
        if (n > 0)
            world.notes.push_back(std::to_string(n) + " course object record" + (n == 1 ? "" : "s") + " of kind " +
                                  std::to_string(k) + " drawn by the game, a kind not read yet (q9_objects)");
    }
}

} // namespace qv
