#pragma once
// Whether another program is writing to a file.

#include <filesystem>

namespace qv::plat {

// True when the file is held open for writing, by this process or another. Linux tells
// this through a read lease; where the file system or the file's owner allows no lease
// it cannot tell, and the answer is false.
bool heldOpenForWriting(const std::filesystem::path& file);

} // namespace qv::plat
