#pragma once
#include "render/pictures/block_texture.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace qv {

// The texture cache's file: "QVBC", version 2, format, sRGB flag, two reserved bytes,
// width, height, the level count and each level as a byte count and its bytes, all
// little-endian. A file is taken only when every level has exactly the size its format
// and the header's size give.

// The key's mixing step over 8-byte little-endian words, then a byte at a time for the rest.
uint64_t hashBytes64(const uint8_t* bytes, size_t length, uint64_t seed);

bool readTextureCacheFile(const std::string& path, BlockTexture& out);
bool readTextureCacheStream(std::FILE* file, BlockTexture& out);
// Reads from `position` on and advances it; never reads past the span.
bool readTextureCacheBytes(std::span<const uint8_t> bytes, size_t& position, BlockTexture& out);
// Written under the name with ".part" appended and moved over the path once whole.
bool writeTextureCacheFile(const std::string& path, const BlockTexture& texture);

} // namespace qv
