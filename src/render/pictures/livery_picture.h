#pragma once
#include "render/pictures/asset_textures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Appends a livery's picture to the asset undecoded: the PNG bytes (moved in) and the size
// its header announces; decoding waits for the first use. False with "PATH: not a PNG"
// for bytes that do not start as a PNG with a nonzero size, which are freed.
bool readPackageImage(AssetTextures& asset, const std::string& livery, const std::string& path,
                      std::vector<uint8_t>&& bytes, std::string* error);

// Texels one 16-bit word of video memory holds in a texture page: 4 in the 4-bit paletted
// mode (colour-mode bits 7 and 8 both clear), 2 otherwise.
int paintTexelsPerWord(uint16_t texturePage);

} // namespace qv
