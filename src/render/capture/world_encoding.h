#pragma once

// The title's world answer as the 32-bit words a scene trace keeps of it, so that a replay
// can hand the recorded answer to the renderers in place of the live title's.

#include <cstdint>
#include <vector>

namespace qv {

struct TitleWorld;

// The words begin with 9; then 0 alone for no answer (null). With a previous answer, a
// body whose paint areas equal those of the previous answer's body with the same id has
// them written as the single word 0xFFFFFFFF.
void encodeWorld(const TitleWorld* world, std::vector<uint32_t>& words, const TitleWorld* previous);

// The first word of every encoding.
inline constexpr uint32_t worldMarker = 9;
// A body's paint areas as the previous answer had them.
inline constexpr uint32_t samePaint = 0xFFFFFFFF;

} // namespace qv
