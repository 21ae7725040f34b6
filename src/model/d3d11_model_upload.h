#pragma once

// A model asset's geometry and pictures on a Direct3D 11 device: one vertex buffer, one
// index buffer, the morph rows as a structured buffer, one texture per prepared image use
// and one per livery sheet, made once per asset and found again in the model cache.

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_objects.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct ModelAsset;

// A picture encoded to its mip levels, largest first, ready to become a texture.
struct PreparedImage {
    enum Kind : uint8_t { Plain = 0, Bc7 = 1, Bc5 = 2 };
    uint8_t kind = Plain;
    uint8_t srgb = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint8_t>> levels;
};

// The prepared pictures of one asset: one per image use of the asset and one per livery
// sheet, by position; an empty record stands for a picture that was not made ready.
struct PreparedModelImages {
    std::vector<PreparedImage> imageUses;
    std::vector<PreparedImage> sheets;
};

// One asset as the device holds it.
struct ModelUpload {
    using View = plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> vertexBuffer; // 48 bytes a vertex
    plat::gfx::Ref<plat::gfx::D3d11Buffer> indexBuffer;  // 32-bit indices
    plat::gfx::Ref<plat::gfx::D3d11Buffer> extraBuffer;  // morph rows, when the asset has them
    View extraView;
    std::vector<View> textures; // by image use; null where nothing was prepared
    std::vector<View> sheets;   // by livery sheet
    std::vector<uint32_t> widths;
    std::vector<uint32_t> heights;
    double bufferBytes = 0;
    double textureBytes = 0;
    std::string name;
    uint64_t lastUsed = 0;
};

// The backend's model cache and the counts its report prints.
struct D3D11ModelCache {
    std::map<std::shared_ptr<const ModelAsset>, std::shared_ptr<ModelUpload>, std::owner_less<>> uploads;
    uint64_t frameCount = 0;
    uint64_t uploadCount = 0;
    double uploadMs = 0;
    double textureBytes = 0;
    uint64_t texturesByKind[3] = {};
    std::vector<std::string> reasons; // each sentence once

    // Appends the sentence unless it is there already; true when it was new.
    bool noteReason(const std::string& sentence);
};

// The cached upload of the asset, made first when the cache has none; null when the device
// would not take its geometry (the reason is noted and the next call tries again). Unless
// quiet, the call is counted and the record stamped with the cache's frame count.
std::shared_ptr<ModelUpload> uploadModelAsset(D3D11ModelCache& cache, plat::gfx::D3d11Device& device,
                                              const std::shared_ptr<const ModelAsset>& asset,
                                              const PreparedModelImages& images, bool quiet);

// An immutable texture of the prepared image with a view of it; null for an empty image,
// levels shorter than their size, or a refusal. byteTotal (when given) grows by the
// levels' bytes.
plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> makePreparedTexture(D3D11ModelCache& cache,
                                                                       plat::gfx::D3d11Device& device,
                                                                       const PreparedImage& image, uint32_t& width,
                                                                       uint32_t& height, double* byteTotal);

} // namespace qv
