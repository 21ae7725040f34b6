#pragma once

// What a placed model's emitters give the frame: the smoke each lays into its trail, the
// glow of a smoking emitter, the flash of a light that has just come on and the lamp every
// lit emitter is, each carried from the model's own units into the world.

#include "render/model_pass/effect_flames.h"
#include "render/scene/model_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ModelPose;

// A smoking emitter's flame: its base and direction in the world, its colour, its length
// (size) and base radius in world units.
struct EmitterGlow {
    double position[3] = {};
    float direction[3] = {};
    float colour[3] = {};
    float size = 0.0f;
    float radius = 0.0f;
};

struct EmitterFlash {
    double position[3] = {};
    float colour[3] = {};
    float size = 0.0f;
};

struct EmitterLamp {
    double position[3] = {};
    float direction[3] = {};
    float intensity = 0.0f;
    float light[3] = {};
    float strength = 0.0f;
    float reach = 0.0f; // world units
};

// The frame's emitter output: its trail list, glows, flashes and lamps.
struct EmitterOutput {
    void clear();

    std::vector<TrailAsk> trails;
    std::vector<EmitterGlow> glows;
    std::vector<EmitterFlash> flashes;
    std::vector<EmitterLamp> lamps;
};

// Each smoking emitter's glow as the frame's flame: a cone at its exit along its direction,
// at full intensity, in place of what flames held.
void flamesOfGlows(const std::vector<EmitterGlow>& glows, std::vector<EffectFlame>& flames);

// A frame draws no more flashes than this.
constexpr size_t flashLimit = 32;

// Runs the emitters of the model posed at pose with the package: trails go under key with
// the emitter's index, age is the seconds since the model appeared. True when an emitter
// gave light.
bool runEmitters(const ModelPose& pose, const std::string& package, const std::vector<ModelEmitter>& emitters,
                 uint64_t key, double age, EmitterOutput& out);

} // namespace qv
