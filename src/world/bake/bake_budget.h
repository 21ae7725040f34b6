#pragma once
#include <cstdint>

namespace qv {

// What a bake's reader may allocate beyond twice the bytes left in the file: 64 MiB, so that
// a damaged or hostile file is refused before it sizes anything large.
inline constexpr uint64_t kBakeBudgetExtra = 0x4000000;

// The least bytes one of the bakes' largest records (a city design line, 248 bytes in memory)
// takes in a bake with every list in it empty: a count of them must find that many bytes left
// for each before the list is sized.
constexpr uint64_t bakeRecordMinSize()
{
    return 183;
}

} // namespace qv
