// The models' GPU copies: each asset's vertices and indices in immutable buffers with its
// primitives, made on the asset's first need and kept under its identity until it has been
// left unused long enough and the unused copies hold too much.
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/device/immutable_buffer.h"
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_material.h"
#include "render/model_pass/texture_not_ready.h"
#include "render/pictures/image_file.h"

#include <algorithm>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint64_t kTextureIdleFrames = 240;
constexpr uint64_t kTextureIdleBytes = uint64_t(1) << 28; // 256 MiB

// The texture cache's key of a copy's texture: its image's name on the first line, then the
// asset and its place in the asset's list, so that pictures of one name in two models, or
// one picture made twice (as colour and as data), stay apart; empty for no image.
std::string textureKey(const std::string& image, uint64_t serial, const char* list, size_t index)
{
    return image.empty() ? std::string()
                         : image + "\n" + std::to_string(serial) + " " + list + " " + std::to_string(index);
}

} // namespace

const D3D11ModelCopy* D3D11ModelPass::uploadModelAsset(const ModelAssetView& asset)
{
    if (const auto found = modelCopies.find(asset.serial); found != modelCopies.end()) {
        found->second.use.lastUse = frameCounter;
        return &found->second.copy;
    }
    // A buffer's size is a 32-bit count; a mesh past it is not a mesh this pass draws.
    const size_t vertexCount = asset.vertices.size() / ModelAssetView::vertexBytes;
    if (!device)
        return nullptr;
    const std::string refused = asset.name + ": the device would not take its buffers";
    if (vertexCount == 0 || asset.indices.empty() || asset.vertices.size() > UINT32_MAX ||
        asset.indices.size_bytes() > UINT32_MAX) {
        noteOnce(refused);
        return nullptr;
    }
    // An index past the vertices would have the device read past the vertex buffer.
    if (std::any_of(asset.indices.begin(), asset.indices.end(), [&](uint32_t i) { return i >= vertexCount; })) {
        noteOnce("a model's indices name vertices it does not have: " + asset.name);
        return nullptr;
    }
    CopyEntry entry;
    if (!createImmutableBuffer(*device, asset.vertices.data(), vertexCount * ModelAssetView::vertexBytes,
                               kBindVertexBuffer, entry.copy.vertices) ||
        !createImmutableBuffer(*device, asset.indices.data(), asset.indices.size_bytes(), kBindIndexBuffer,
                               entry.copy.indices)) {
        noteOnce(refused);
        return nullptr;
    }
    for (size_t p = 0; p < asset.primitives.size(); ++p) {
        const ModelPrimitiveView& view = asset.primitives[p];
        // A run past the asset's indices is left out rather than read past its buffer.
        if (uint64_t(view.firstIndex) + view.indexCount > asset.indices.size())
            continue;
        D3D11ModelCopy::Primitive& primitive = entry.copy.primitives.emplace_back();
        primitive.source = uint32_t(p);
        primitive.node = view.node;
        primitive.box = view.box;
        primitive.morphTargets = view.morphTargets;
        primitive.firstIndex = view.firstIndex;
        primitive.indexCount = view.indexCount;
        primitive.material = view.material;
        primitive.level = view.level;
        if (view.material >= 0 && size_t(view.material) < asset.materials.size()) {
            const ModelMaterialView& material = asset.materials[size_t(view.material)];
            primitive.transparent = material.glass;
            primitive.cutOut = material.masked;
            primitive.cutAway = partCutAway(asset, view.material);
            primitive.readsBehind = material.glass && material.readsBehind;
        }
    }
    // A stream the device refuses leaves the model drawn unmorphed.
    const std::span<const float> rows = asset.streamRows.first(asset.streamRows.size() / 4 * 4);
    if (!rows.empty() && !makeRowBuffer(rows, entry.copy.morph, entry.copy.morphView))
        noteOnce(asset.name + ": the device would not take its morph stream; drawn unmorphed");
    // A picture not made ready is drawn without, and said once.
    for (const ModelTextureRefView& texture : asset.textures) {
        if (!texture.prepared.ready() && !texture.image.empty())
            noteOnce(textureNotReadyNote(asset.name, "the map", texture.image));
        const std::string key = textureKey(texture.image, asset.serial, "use", entry.copy.textures.size());
        entry.copy.textures.push_back(
            Ref<D3d11ShaderResourceView>::share(materialTexture(key, texture.prepared, entry.textureBytes)));
        entry.copy.textureWidths.push_back(texture.prepared.width);
        entry.copy.textureHeights.push_back(texture.prepared.height);
    }
    for (const ModelLiveryView& livery : asset.liveries) {
        if (!livery.sheet.ready())
            noteOnce(textureNotReadyNote(asset.name, "livery " + livery.name + "'s sheet", livery.image));
        const std::string key = textureKey(livery.image, asset.serial, "sheet", entry.copy.liveries.size());
        entry.copy.liveries.push_back(
            Ref<D3d11ShaderResourceView>::share(materialTexture(key, livery.sheet, entry.textureBytes)));
    }
    entry.copy.nodeBoxes = vertexBoxesByNode(asset);
    entry.copy.levels = std::max(asset.levels, 1);
    entry.copy.name = asset.name;
    entry.use.lastUse = frameCounter;
    entry.use.firstBytes = vertexCount * ModelAssetView::vertexBytes;
    entry.use.secondBytes = asset.indices.size_bytes() + (entry.copy.morph ? rows.size_bytes() : 0);
    return &modelCopies.emplace(asset.serial, std::move(entry)).first->second.copy;
}

void D3D11ModelPass::trimModelCopies()
{
    trimModelResources(modelCopies, frameCounter);
}

void D3D11ModelPass::trimTextureCache()
{
    trimModelResources(textureCache, frameCounter, kTextureIdleFrames, kTextureIdleBytes);
    trimModelResources(paintCache.entries, frameCounter, kTextureIdleFrames, kTextureIdleBytes);
}

D3d11ShaderResourceView* D3D11ModelPass::materialTexture(const std::string& key, const ModelTextureImage& prepared,
                                                         uint64_t& bytes)
{
    if (key.empty() || !prepared.ready() || prepared.kind > 2 || !device)
        return nullptr;
    if (const auto found = textureCache.find(key); found != textureCache.end()) {
        found->second.use.lastUse = frameCounter;
        bytes += found->second.use.firstBytes;
        return found->second.view.get();
    }
    TextureEntry entry;
    entry.view = makePreparedTexture(prepared, entry.format, entry.use.firstBytes);
    if (!entry.view) {
        noteOnce("the device would not give a model's texture its picture");
        return nullptr;
    }
    entry.use.lastUse = frameCounter;
    bytes += entry.use.firstBytes;
    return textureCache.emplace(key, std::move(entry)).first->second.view.get();
}

Ref<D3d11ShaderResourceView> D3D11ModelPass::makePreparedTexture(const ModelTextureImage& prepared, Format& format,
                                                                 uint64_t& bytes)
{
    // RGBA8 by texels; BC7 and BC5 by blocks of 4 x 4 texels, 16 bytes each.
    const bool blocks = prepared.kind != 0;
    D3d11Texture2DDesc desc;
    desc.width = prepared.width;
    desc.height = prepared.height;
    static constexpr Format kFormats[3][2] = {{DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
                                              {DXGI_FORMAT_BC7_UNORM, DXGI_FORMAT_BC7_UNORM_SRGB},
                                              {DXGI_FORMAT_BC5_UNORM, DXGI_FORMAT_BC5_UNORM}};
    desc.format = kFormats[std::min<uint8_t>(prepared.kind, 2)][prepared.srgb ? 1 : 0];
    desc.bindFlags = kBindShaderResource;
    desc.usage = D3d11Usage::Immutable;
    // Every level half the one above, down to 1 x 1 or the levels given; a level shorter
    // than its rows is not read past.
    std::vector<D3d11InitialData> levels;
    bytes = 0;
    for (uint32_t w = prepared.width, h = prepared.height; levels.size() < prepared.levels.size();) {
        const std::span<const uint8_t> level = prepared.levels[levels.size()];
        const uint32_t pitch = blocks ? (w + 3) / 4 * 16 : w * 4;
        const uint64_t size = uint64_t(pitch) * (blocks ? (h + 3) / 4 : h);
        if (level.size() < size)
            break;
        levels.push_back({level.data(), pitch, 0});
        bytes += size;
        if (w == 1 && h == 1)
            break;
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    desc.mipLevels = uint32_t(levels.size());
    Ref<D3d11Texture2D> texture;
    Ref<D3d11ShaderResourceView> view;
    if (levels.empty() || failed(device->createTexture2D(desc, levels.data(), texture)) ||
        failed(device->createShaderResourceView(*texture, nullptr, view)))
        return {};
    format = desc.format;
    return view;
}

D3d11ShaderResourceView* D3D11ModelPass::photoTexture(const ImageFile& image, uint64_t identity)
{
    if (photoView && photoIdentity == identity)
        return photoView.get();
    photoView.reset();
    photoIdentity = identity;
    ImageFile scratch;
    const ImageFile* decoded = device ? decodedImage(image, scratch, nullptr) : nullptr;
    if (!decoded || decoded->width == 0 || decoded->height == 0 ||
        decoded->pixels.size() < uint64_t(decoded->width) * decoded->height * 4)
        return nullptr;
    D3d11Texture2DDesc desc;
    desc.width = decoded->width;
    desc.height = decoded->height;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.usage = D3d11Usage::Immutable;
    desc.bindFlags = kBindShaderResource;
    const D3d11InitialData initial{decoded->pixels.data(), decoded->width * 4, 0};
    Ref<D3d11Texture2D> texture;
    if (failed(device->createTexture2D(desc, &initial, texture)) ||
        failed(device->createShaderResourceView(*texture, nullptr, photoView))) {
        photoView.reset();
        return nullptr;
    }
    return photoView.get();
}

} // namespace qv
