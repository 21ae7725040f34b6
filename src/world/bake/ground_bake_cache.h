#pragma once

// The ground's bakes in the cache: the key text naming everything a ground build depends on,
// the file a key is filed under, why no bake of the key is there, and the pruning after a write.

#include "world/bake/bake_cache.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

struct GroundBuild;
struct GroundLoadParams;

inline constexpr BakeFormat kGroundBakeFormat{{'Q', 'V', 'G', 'B'}, 12};
// The stamp of the code that builds grounds, in the ground and tile keys alike. It changes
// whenever a bake's records are laid out anew or the build makes other records of the same
// folder, so a bake of older code is stale by its key and built again, never read in a
// layout it was not written in nor kept with what the build no longer makes.
inline constexpr uint64_t kGroundCodeStamp = 0x2e8c5a4f17d9b064ull;

// One file's line of a key: "input NAME SIZE DIGEST", or "input NAME unreadable"; never cut.
std::string bakeInputLine(const std::filesystem::path& file);
// The format, the code stamp, the shaping settings and every regular file directly in the
// ground folder with its size and content digest, in byte order of their names.
std::string groundBakeKeyText(const GroundLoadParams& params);
// The bake of the name and key hash in the ground cache folder.
std::filesystem::path groundBakePath(const std::string& name, uint64_t keyHash);
// Why the cache holds no bake of the key text for the name.
std::string findNewestGroundBake(const std::string& name, const std::string& keyText);
// Reads the bake into a build made aside, which replaces `build`'s records (its terrain
// description kept) only when the whole bake was read and found sound; false with the
// reader's reason otherwise.
[[nodiscard]] bool readGroundBake(const std::filesystem::path& path, const std::string& keyText, GroundBuild& build,
                                  std::string* reason, const std::atomic<bool>* cancel);
// Writes the build as the bake at path through a temporary file; false with the error.
[[nodiscard]] bool writeGroundBake(const std::filesystem::path& path, const std::string& keyText,
                                   const GroundBuild& build, std::string* error, uint64_t* bytes);
// Keeps the name's three newest bakes; called after a successful write.
void pruneGroundCache(const std::string& name);

} // namespace qv
