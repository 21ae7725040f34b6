#pragma once
// Replacement maps of a model: a folder livery's PNG maps, one per image of the model and
// named like the image's file, or pictures painted for it, each prepared as a block texture
// through the model cache.

#include "model/aircraft_description.h"
#include "model/model_asset.h"
#include "render/pictures/block_texture.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ZipReaderCache;

// The textures that replace some of a model asset's image uses. Whoever makes a paint
// writes its other fields first and its state last; readers look at the rest only once the
// state is not 0.
struct ModelPaint {
    uint64_t key = 0;
    std::atomic<int32_t> state{0}; // 0 being made, 1 made, -1 not made
    std::string message;
    std::vector<int32_t> imageUseIndices;
    std::vector<BlockTexture> textures; // one per index
    uint32_t materialsPainted = 0;      // materials whose base colour is replaced
    uint32_t upscalesRecoloured = 0;
    uint32_t drawnFromTexels = 0;
};

// How a picture is made for the image use: as colour or data, a normal map, read nearest.
TextureKind imageUseKind(const ModelAsset::ImageUse& use);

// A folder livery whose path is "." or "./": the package's own maps.
bool isOwnMapsLivery(const AircraftDescription::Livery& livery);

// Reads and prepares the livery's maps into paint, going on past a bad map and keeping the
// first error at the end of the message. True when no map failed.
bool loadLiveryMaps(const ModelAsset& model, const AircraftDescription& package,
                    const AircraftDescription::Livery& livery, const std::string& cacheFolder, ZipReaderCache* archives,
                    ModelPaint& paint);

// What painted maps are added to: the model, the paint, the cache (and the readers of its
// ".maps" archives) and the first failure.
struct PaintContext {
    const ModelAsset& model;
    ModelPaint& paint;
    std::string cacheFolder;
    ZipReaderCache* archives = nullptr;
    std::string firstError;
};

// Prepares a painted width x height RGBA picture for an image use the paint does not
// replace yet; a failure becomes the context's first error when it has none.
void addPaintedMap(PaintContext& context, int32_t imageUse, std::vector<uint32_t>&& pixels, int32_t width,
                   int32_t height);

// The sentences of a model's images that were not made ready, each once.
struct TextureReport {
    std::string label;
    std::vector<std::string> sentences;
};

// Adds LABEL ": " WHAT " " NAME " was not made ready ..." for the image (its uri, else its name).
void reportTextureNotReady(TextureReport& report, const gltf::Image& image, const std::string& what);

} // namespace qv
