#pragma once
// The most placed models one run of the model pass draws, on either backend; the per-model
// state lives in arrays of this size.

#include <cstddef>

namespace qv {

constexpr size_t kModelSlots = 127;

} // namespace qv
