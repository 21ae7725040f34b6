#pragma once
// The cars' models in the title's memory: the key that names a model, the textured areas its
// paint uses, the name the model registry knows a car by, and the course's light on a body.

#include <cstdint>
#include <string>
#include <vector>

#include "core/title_world.h"

namespace qv {

class Bus;

// 64-bit FNV-1a of the bytes start..end; false unless both are RAM pointers, start < end,
// and the range is at most 64 KiB and a whole number of 8-byte vertices.
[[nodiscard]] bool modelKeyOfRange(const Bus& console, uint32_t start, uint32_t end, uint64_t& key);
uint64_t fnv1a64(const uint8_t* bytes, std::size_t count);

// A model header: part count, vertex start, vertex end; the part pointers follow it.
struct ModelHeader {
    uint32_t parts = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexEnd = 0;
};

// The paint areas of the model's textured quadrilaterals, equal areas counted together.
void carPaint(const Bus& console, uint32_t headerAddress, const ModelHeader& header, uint32_t pairPalette,
              std::vector<PaintArea>& areas);

// The model name from the slot's select word and paint halfword; a pair's second car ends in "p".
std::string carModelNumber(uint32_t select, int16_t paint, bool pairSecond);

// A light record of the game, 44 bytes.
inline constexpr std::size_t lightRecordSize = 44;

// Mixes two light records by the level rows along and across the road, in the game's 4.12
// arithmetic, into the block.
void blendCourseLight(const int16_t (&sections)[2], const int16_t (&levels)[8], int32_t along, int32_t across,
                      const uint8_t* first, const uint8_t* second, uint32_t squares, uint32_t op,
                      CourseLightBlock& block);

} // namespace qv
