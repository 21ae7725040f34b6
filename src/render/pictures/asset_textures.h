#pragma once
#include "render/pictures/block_texture.h"
#include "render/pictures/image_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class ZipReaderCache;

// The texture side of a model asset, as the package reader hands it over: its images,
// the references its materials make to them, the block textures made for those
// references, and the package's livery pictures.

struct TextureReference {
    uint32_t image = 0;
    bool colour = false;
    bool normalMap = false;
    bool otherUse = false;
    bool nearest = false;
    int32_t normalPair = -1; // the reference whose image is this one's normal map
};

struct LiveryPicture {
    std::string livery;
    std::string path;
    ImageFile image;
    BlockTexture texture;
};

struct AssetTextures {
    std::vector<ImageFile> images;
    std::vector<TextureReference> references;
    std::vector<BlockTexture> blockTextures; // one per reference, in the same order
    std::vector<LiveryPicture> liveries;
};

// A package's asset and its notes, the lines its report shows.
struct PackageTextures {
    std::shared_ptr<AssetTextures> asset;
    std::vector<std::string> notes;
};

TextureKind textureKindOf(const TextureReference& reference);

// Makes every reference's and livery picture's block texture through the cache in
// `folder` (its ".maps" archives opened through `archives`, none looked into without it),
// releases the pixels and file bytes nothing needs any more, and gives the statistics line
// (with the last failure's sentence on a second line).
std::string makeAssetBlockTextures(AssetTextures& asset, const std::string& folder, ZipReaderCache* archives);
// Runs the pass on the package's asset and adds its line, trailing blanks removed, to the notes.
void prepareBlockTextures(PackageTextures& package, const std::string& folder, ZipReaderCache* archives);

} // namespace qv
