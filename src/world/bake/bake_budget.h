#pragma once
#include <cstdint>

namespace qv {

// What a bake's reader may allocate beyond twice the bytes left in the file: 64 MiB, so that
// a damaged or hostile file is refused before it sizes anything large.
inline constexpr uint64_t kBakeBudgetExtra = 0x4000000;

} // namespace qv
