#pragma once

#include <filesystem>

namespace qv {

// Where a per-user cache of the program lives: "cache" beside the program, the build
// folder, LOCALAPPDATA/QUAV, XDG_CACHE_HOME/quav (named by xdgName) or the temporary
// folder, the first that applies. Creates nothing.
std::filesystem::path cacheFolder(const char* name, const char* xdgName);

} // namespace qv
