#pragma once

// A model's pictures prepared for the model passes: one texture a use of its images (a
// picture read as colour and as data is made twice) and one a livery sheet, each decoded
// from the package's picture and made with its whole mip chain. Shared by the views of one
// model, made once.

#include "formats/zip_reader_cache.h"
#include "render/pictures/block_texture.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

struct ModelAsset;
struct ModelTextureImage;

struct LentTextures {
    std::vector<BlockTexture> uses;                     // by image use; empty where the picture could not be made
    std::vector<BlockTexture> sheets;                   // by livery sheet, the same
    std::vector<std::array<uint32_t, 2>> sheetPictures; // each sheet's decoded size, 0 x 0 when none
    std::vector<std::string> notes;                     // the pass's statistics line, and its last failure
};

// Prepares the model's pictures through the texture cache in `cacheFolder` (none when empty)
// and its ".maps" archives, opened through `archives` (none looked into without it), by the
// package's block texture pass.
std::shared_ptr<const LentTextures> prepareModelTextures(const ModelAsset& model, const std::string& cacheFolder,
                                                         ZipReaderCache* archives);

// The prepared texture as the passes read it; its levels lent from the texture.
ModelTextureImage textureViewOf(const BlockTexture& texture);

// Each model's textures while a view of it holds them, made on the first ask.
class LentTextureStore {
public:
    explicit LentTextureStore(std::string cacheFolder) : folder(std::move(cacheFolder)) {}
    std::shared_ptr<const LentTextures> of(const ModelAsset& model);
    // The notes of the model's textures while a view holds them; none before they are made.
    std::vector<std::string> notesOf(const ModelAsset& model);

private:
    std::string folder;
    ZipReaderCache archives; // the folder's ".maps" archives, opened once
    std::mutex lock;         // the renderers' uploads may ask from their own thread
    std::map<uint64_t, std::weak_ptr<const LentTextures>> made;
};

} // namespace qv
