#pragma once
// Which level of detail a placed model's part belongs to while the model is drawn: the
// class its per-draw block carries, which the programs read to dither a cross-fade so that
// one level gives way to the next over several frames rather than at once.

#include <cstdint>

namespace qv {

// A primitive's class in the levels drawn: 0 a primitive of every level, or of the level
// drawn when no cross-fade runs; 1 the level drawn during a cross-fade; 2 the level faded
// in; -1 not drawn. The tests run in that order, so a fade level equal to the level gives 1.
int32_t primitiveRole(int32_t primitiveLevel, int32_t level, int32_t fadeLevel);

} // namespace qv
