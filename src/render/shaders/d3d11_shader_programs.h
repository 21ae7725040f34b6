#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

// One program the Direct3D 11 backend compiles: the batch that compiles it (0 at device
// creation, 1 for the overlay, 2 on the advanced ground's worker, 3 when a model is first
// drawn), its program group, entry point and target.
struct ShaderProgramSpec {
    uint8_t batch;
    uint8_t group;
    const char* entry;
    const char* target;
};

constexpr size_t kShaderProgramCount = 115;
extern const std::array<ShaderProgramSpec, kShaderProgramCount> kShaderPrograms;

constexpr uint8_t kShaderBatches = 4;
const char* shaderBatchLabel(uint8_t batch);
// The row of the list with this group, entry and target, or null.
const ShaderProgramSpec* findShaderProgram(uint8_t group, const char* entry, const char* target);

} // namespace qv
