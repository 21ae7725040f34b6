#pragma once

// The cache files of the forest's two bakes, each named by and holding the key of its
// inputs, and the write through a temporary name that settles a race between two runs.

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

struct TreeImpostors;
struct TreeLighting;

// The file names of a key's caches.
std::string impostorCacheName(uint64_t key);
std::string lightingCacheName(uint64_t key);

// Reads the file into the record (false, leaving it empty, for a missing, short or other
// file), or with `write` writes the record (false, making nothing, unless it is whole).
[[nodiscard]] bool impostorCacheFile(const std::filesystem::path& path, uint64_t key, TreeImpostors& impostors,
                                     bool write);
[[nodiscard]] bool lightingCacheFile(const std::filesystem::path& path, uint64_t key, TreeLighting& lighting,
                                     bool write);

// Writes the record through a temporary name moved over the final one. A move that loses to
// another writer keeps that writer's file when it reads back whole.
template <typename Record>
using TreeCacheFile = bool (*)(const std::filesystem::path&, uint64_t, Record&, bool);
[[nodiscard]] bool writeThroughTemp(const std::filesystem::path& path, uint64_t key, TreeImpostors& record,
                                    TreeCacheFile<TreeImpostors> file);
[[nodiscard]] bool writeThroughTemp(const std::filesystem::path& path, uint64_t key, TreeLighting& record,
                                    TreeCacheFile<TreeLighting> file);

} // namespace qv
