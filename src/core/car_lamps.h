#pragma once
// A car's lamps as levels for the renderers, and the glows of the cars that carry an effect
// of their own (a glowing halo, a jet's flame, glow and sparks).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/title_world.h"

namespace qv {

class Bus;

// Appends "light_head", "light_tail" and "light_brake".
void lampList(uint32_t headSwitch, uint32_t night, int32_t tail, int32_t brake, BodyControls& lamps);
// Appends "light_flare" and "light_head_cue".
void flareLamps(uint32_t headSwitch, uint32_t night, int32_t flare, int32_t ring, int32_t cue, BodyControls& lamps);

// Where and how a car's or a course object's effect is drawn.
struct EffectContext {
    double positionScale = 1.0;
    // 0..16.
    int32_t shift = 0;
    uint32_t views = 1;
    uint64_t parent = 0;
    uint64_t carId = 0;
    bool mirror = false;
    uint32_t note = 0;
    // A course object's: its record's index, its place in world units and its turn.
    std::array<double, 3> positionOffset = {};
    uint32_t record = 0;
    std::array<double, 3> position = {};
    std::array<float, 9> rotation = identityRotation;

    // 2 to the power shift + k, in world units.
    double depthUnit(int32_t k) const;
};

void addCarEffectNote(EffectContext& context, const std::string& text, TitleWorld& world);

struct EffectModel {
    std::vector<std::array<int16_t, 3>> vertices;
    // The packet's header and elements.
    std::vector<uint8_t> packet;
};
[[nodiscard]] bool readEffectModel(const Bus& console, uint32_t address, uint32_t elementSize, EffectModel& model);

// A colour word: bytes red, green, blue and a top byte.
using JetColours = std::array<uint32_t, 6>;

void haloFan(const std::array<int16_t, 36>& points, uint32_t glowWord, const EffectContext& context,
             std::vector<WorldGlow>& glows);
JetColours fadeJetColours(const JetColours& from, const JetColours& to, int32_t t);

struct Spark {
    int32_t life = 0;
    int16_t position[3] = {};
    // X, Y, Z.
    int16_t velocity[3] = {};
};
void jetGlows(const EffectModel& flame, const EffectModel& glow, const std::vector<Spark>& sparks,
              const JetColours& faded, const EffectContext& context, std::vector<WorldGlow>& glows);

} // namespace qv
