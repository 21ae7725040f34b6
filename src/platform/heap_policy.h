#pragma once
// How the C library's allocator is set up for the program's large blocks.

#include <string>

namespace qv::plat {

// Every block of 128 KiB or more gets pages of its own, given back to the system when it is
// freed. Left to itself the allocator raises that bound after each large block freed, up to
// 32 MiB, and the blocks below it then come from its heaps, which keep the pages of what was
// freed between blocks still in use: the resources' host copies and the device's memory,
// given back and made anew, would stay resident with nothing holding them.
[[nodiscard]] bool settleLargeBlocks(std::string& reason);

} // namespace qv::plat
