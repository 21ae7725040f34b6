#pragma once
// Files a cache writes under a passing name and then renames over the final one.

#include <cstdio>
#include <filesystem>
#include <string>

namespace qv::plat {

// Opens for writing a file this call makes: it fails when anything stands at the name, a link
// included, so the bytes never go where a link someone put there leads. Only the user may
// read it. Null with a sentence when the file cannot be made.
[[nodiscard]] std::FILE* createNewFile(const std::filesystem::path& file, std::string& reason);

} // namespace qv::plat
