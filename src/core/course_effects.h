#pragma once
// The course objects' effects that the game draws as flat primitives, made into the world's
// glows: halos, twinkling and flashing sprites, glints and fireworks.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/car_lamps.h"
#include "core/title_world.h"

namespace qv {

class Bus;

// The variety 0..9 of the object at index in the world's step: a mix of the two that
// changes every step and differs between objects.
uint32_t objectVariety(uint64_t step, uint32_t index);

// Appends "course record " i ": " text and makes its number the context's note.
void addEffectNote(EffectContext& context, const std::string& text, TitleWorld& world);

// A new glow of the context: its views and note, all else plain.
WorldGlow courseGlow(const EffectContext& context);

// A point of the object's own frame, already in world units: kept for the object's body when
// the context has one (shape 1), else turned and placed into the world (shape 0).
void placeLocal(const EffectContext& context, WorldGlow& glow);

struct CourseModel {
    std::vector<std::array<int16_t, 3>> vertices;
    int16_t type = 0;
    uint16_t count = 0;
    // count elements of the size asked for.
    std::vector<uint8_t> elements;
};
[[nodiscard]] bool readCourseModel(const Bus& console, uint32_t tableAddress, uint32_t index, uint32_t elementSize,
                                   CourseModel& model);

// A halo's point: its place and the size byte that sets its depth.
struct HaloPoint {
    std::array<int16_t, 3> position = {};
    int8_t size = 0;
};
void addHalos(const EffectContext& context, const CourseModel& model, const std::vector<HaloPoint>& points, float roll,
              std::vector<WorldGlow>& glows);

using SpriteColours = std::vector<uint32_t>;
void addTwinklingSprites(const EffectContext& context, const CourseModel& model, const SpriteColours& colours,
                         uint32_t frame, std::vector<WorldGlow>& glows);
void addFlashingSprites(const EffectContext& context, const CourseModel& model, const SpriteColours& colours,
                        uint32_t frame, std::vector<WorldGlow>& glows);
// Animated glints walk the colour table with the frame; the others keep its first entry.
void addGlints(const EffectContext& context, const CourseModel& model, const SpriteColours& colours, uint32_t frame,
               bool animated, std::vector<WorldGlow>& glows);

struct FireworkParticle {
    std::array<int16_t, 3> start = {};
    std::array<int16_t, 3> end = {};
};
struct Firework {
    int32_t colourSteps = 0;
    // (step - fuse) & 15.
    uint32_t colourIndex = 0;
    std::array<int32_t, 3> origin = {};
    std::array<int32_t, 3> angles = {};
    std::array<uint32_t, 16> firstColours = {};
    std::array<uint32_t, 16> secondColours = {};
    std::vector<FireworkParticle> particles;
};
// Draws the particles in whole threes, up to count.
void addFirework(const EffectContext& context, const Firework& firework, uint32_t count, std::vector<WorldGlow>& glows);

} // namespace qv
