#pragma once
// The Direct3D 11 textures of the placed models' paints: each painted paint's pictures made
// into textures on its first use and found again by the paint's identity, with how many
// paints were made and the time their uploads took.

#include "platform/gfx/d3d11_objects.h"
#include "render/model_pass/model_resource_trim.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qv {

struct ModelPaintView;

struct D3D11PaintTextureCache {
    // One view a picture of the paint, null where its picture is not ready or the device
    // refused it, so each keeps its place.
    using Views = std::vector<plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>>;
    // A paint's textures; the entry holds its paint alive while the textures are kept.
    struct Entry {
        std::shared_ptr<const ModelPaintView> paint;
        Views views;
        ModelResourceUse use; // the frame of its last use and its bytes
    };
    uint64_t paintsMade = 0;
    double uploadMs = 0.0;
    std::map<const ModelPaintView*, Entry> entries;
};

} // namespace qv
