#pragma once

// The tile set's bake: a built TileGround kept in the ground cache under the key of its
// folder's files and build settings, read back on the next start with the same inputs.

#include "world/bake/bake_cache.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

class BakeReader;
class BakeWriter;
struct TileBuildParams;
struct TileGround;

inline constexpr BakeFormat kTileBakeFormat{{'Q', 'V', 'T', 'B'}, 4};

// "tiles-" and the ground's name ("ground" for none).
std::string tileBakeName(const std::string& groundName);
// The format, the code stamp, the build settings, the folder's six tile files and the pack.
std::string tileBakeKeyText(const std::string& folder, const TileBuildParams& params);
std::string findTileBake(const std::string& tileName, const std::string& keyText);

void writeTileBakeFields(BakeWriter& out, const TileGround& ground);
void readTileBakeFields(BakeReader& in, TileGround& ground);
// As the ground bake's reader; sound only when the tile set read was a finished build. A
// sound bake replaces `ground` whole.
[[nodiscard]] bool readTileBake(const std::filesystem::path& path, const std::string& keyText, TileGround& ground,
                                std::string* reason, const std::atomic<bool>* cancel);
[[nodiscard]] bool writeTileBake(const std::filesystem::path& path, const std::string& keyText,
                                 const TileGround& ground, std::string* error, uint64_t* bytes);

// The tile task's whole bake logic, in `folder` (the cache's, for the program the ground
// cache folder): reads the bake of the key, or builds the tile set and writes its bake.
// False when the task failed, with the reason in `error`.
[[nodiscard]] bool tileBakeLoadIn(const std::filesystem::path& cacheFolder, const std::string& folder,
                                  const std::string& groundName, const TileBuildParams& params, TileGround& ground,
                                  const std::atomic<bool>* cancel, std::string& result, std::string& error);
[[nodiscard]] bool tileBakeLoad(const std::string& folder, const std::string& groundName, const TileBuildParams& params,
                                TileGround& ground, const std::atomic<bool>* cancel, std::string& result,
                                std::string& error);

} // namespace qv
