#pragma once
// The two report texts of the frame's lights: how the lamps' shadows are drawn this frame,
// and the summary of the lights' grid.

#include <cstdint>
#include <string>

namespace qv {

// debug.lamp_shadows' modes, as the shader constants number them.
enum class LampShadowMode : uint8_t { Strongest = 0, Rtxdi = 1, Every = 2, None = 3 };

struct LampShadowFacts {
    LampShadowMode inForce = LampShadowMode::Strongest;
    LampShadowMode asked = LampShadowMode::Strongest;
    uint32_t biasCorrection = 3; // debug.rtxdi_bias: 0 off to 3 ray-traced
    uint64_t reservoirBytes = 0;
    uint64_t restirFrames = 0;
    std::string rtxdiReason;
};

std::string lampShadowsText(const LampShadowFacts& facts);

// What the lights' grid holds, as its report reads it.
struct LightGridFacts {
    uint32_t cellsX = 0;
    uint32_t cellsZ = 0;
    float cellSize = 0.0f;
    uint32_t lampCells = 0;
    uint32_t lampEntries = 0;
    uint32_t longestLamps = 0;
    bool lamps = false;
    uint32_t emitters = 0;
    uint32_t emitterCells = 0;
    uint32_t emitterEntries = 0;
    uint32_t longestEmitters = 0;
    uint32_t framesOwnEmitters = 0;
    uint32_t emitterListsMade = 0;
    uint32_t emitterRows = 0;
    uint32_t bodyLamps = 0;
    uint32_t measuredTables = 0;
};

// Empty unless the grid holds lamps or emitters and has cells both ways.
std::string describeLightGrid(const LightGridFacts& grid);

} // namespace qv
