#pragma once
// A number for the calling thread that no other living thread of the process shares.

#include <cstdint>

namespace qv::plat {

uint32_t currentThreadId();

} // namespace qv::plat
