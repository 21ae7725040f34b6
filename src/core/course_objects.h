#pragma once
// The course's objects as the game keeps them: the keys that name their models, their place
// and turn, the course's lit set, and the course's light on its lit objects.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/title_world.h"
#include "core/world_math.h"

namespace qv {

class Bus;
struct GameCameraSource;

inline constexpr uint32_t courseObjectRecordSize = 48;
inline constexpr uint32_t courseStateRecordSize = 44;

// Little-endian fields of a record the caller has read whole.
inline int32_t fieldS32(const uint8_t* record, std::size_t offset)
{
    int32_t value;
    std::memcpy(&value, record + offset, 4);
    return value;
}

inline int16_t fieldS16(const uint8_t* record, std::size_t offset)
{
    int16_t value;
    std::memcpy(&value, record + offset, 2);
    return value;
}

// The element size of a course model's packet type; 0 for a type that ends the chain.
uint32_t courseElementSize(int16_t type);

// The key of course model index of the model table at tableAddress: its vertex bytes and the
// shapes of its flat triangles hashed together.
[[nodiscard]] bool courseModelKey(const Bus& console, uint32_t tableAddress, uint32_t index, uint64_t& key);

// The course's lit model, one part per lit object.
struct LitSet {
    bool ready = false;
    uint32_t address = 0;
    uint32_t count = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexEnd = 0;
    std::vector<PaintArea> paint;
};
// Reads the header at address into the set; the set is ready only when it reads.
void readLitSet(const Bus& console, uint32_t address, LitSet& set);
[[nodiscard]] bool litObjectKey(const Bus& console, const LitSet& set, uint32_t index, uint64_t& key);

// Angles about X, Y and Z in 4096ths of a turn.
std::array<float, 9> rotationFromAngles(int16_t ax, int16_t ay, int16_t az);
// The state record's position in course units and its rotation.
void objectPlacement(const uint8_t* state, Vector3& position, std::array<float, 9>& rotation);

using LightMatrix = std::array<std::array<int32_t, 3>, 3>;
// The three lights' directions by their elevation and azimuth (angles[2k], angles[2k+1]),
// strengths and the sine table's words for each angle in the same order.
void lightMatrixFromAngles(const std::array<int16_t, 6>& angles, const std::array<int16_t, 3>& strengths,
                           const std::array<uint32_t, 6>& sines, LightMatrix& matrix);
// colourRow: for each light red, green, blue in 4.12 (its pad left out).
void courseLightBlock(const LightMatrix& light, const std::array<int16_t, 9>& colourRow, const uint8_t (&back)[3],
                      const std::array<float, 9>& cameraRotation, CourseLightBlock& block);

// Appends a course body; position in course units.
void addCourseBody(const GameCameraSource& camera, TitleWorld& world, uint64_t id, uint64_t key,
                   const Vector3& position, const std::array<float, 9>& rotation, std::string label,
                   const std::vector<PaintArea>* paint, const CourseLightBlock* light);

} // namespace qv
