#pragma once
// One nozzle of a placed model as its exhaust is drawn: where it sits relative to the
// camera, its state this frame, and the "ModelExhaust" block (b9) the exhaust programs
// march: the jet's temperatures, speed, potential core, shock cells, flame and soot.

#include "render/shaders/float4.h"

#include <array>
#include <cstdint>

namespace qv {

// The ten rows of the "ModelExhaust" block, in the programs' order.
struct ModelExhaustBlock {
    Float4 meExit{}, meAxis{}, meU{}, meV{}, meFlame{}, meJet{}, meGas{}, meHaze{}, mePlume{}, meHolder{};
};
static_assert(sizeof(ModelExhaustBlock) == 160, "the ModelExhaust block is ten registers");

// A nozzle's state this frame; lengths in metres, temperatures in kelvin.
struct ExhaustNozzleState {
    float exitRadius = 0.0f;
    float nozzleRadius = 0.0f;
    float holdersDepth = 0.0f; // how far upstream of the exit the flame holders sit
    float afterburner = 0.0f;  // 0..1 when read
    float throttle = 0.0f;     // 0..1 when read
    float dryGasKelvin = 0.0f; // at full throttle without afterburner
    float hazeStrength = 0.0f;
    int32_t gutters = 0;
    float gutterPhaseDegrees = 0.0f;
    float ringRadii[2] = {};
};

struct ExhaustPlacement {
    std::array<float, 3> exit{}; // relative to the camera, world units
    std::array<float, 3> axis{}; // downstream, unit length
    std::array<float, 3> u{};    // across the jet, unit length
    std::array<float, 3> v{};
    float unitsPerMetre = 1.0f;
    float pixelScale = 0.0f; // half the viewport's width times the projection's x scale

    // Fills the block from the nozzle's state; the clock is the frame's seconds modulo 3600.
    void makeBlock(const ExhaustNozzleState& state, float clockSeconds, ModelExhaustBlock& block) const;
};

} // namespace qv
