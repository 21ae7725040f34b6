// What the frame builder asks of the backend about the advanced stage: whether it can be
// drawn and why not, and the upload of a built ground that has just arrived or changed:
// its height, cover, colour, page, palette, kind, canopy, forest and water pictures and its
// triangle, building and placement lists, in that order. A refusal stops the upload with
// its message as the world's error, and the world waits until a later upload succeeds; the
// city's upload between them stops only itself.
#include "render/d3d11/ground/d3d11_ground.h"

#include "render/pass_prep/fitted_list.h"
#include "render/pass_prep/float4_buffer.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kPageSide = 256;
constexpr uint32_t kCanopySide = 256;

} // namespace

std::vector<uint8_t> paletteBytes(const std::vector<uint16_t>& colours)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(colours.size() * 4);
    for (uint16_t c : colours) {
        bytes.push_back(uint8_t((c & 31) * 8));
        bytes.push_back(uint8_t(((c >> 5) & 31) * 8));
        bytes.push_back(uint8_t(((c >> 10) & 31) * 8));
        bytes.push_back((c & 0x8000) ? 255 : 0);
    }
    return bytes;
}

bool createGroundTexture(gfx::D3d11Device& device, uint32_t width, uint32_t height, gfx::Format format,
                         const void* pixels, uint32_t rowPitch, gfx::Ref<gfx::D3d11Texture2D>& texture,
                         gfx::Ref<gfx::D3d11ShaderResourceView>& view, gfx::D3d11Usage usage)
{
    texture = nullptr;
    view = nullptr;
    gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.usage = usage;
    desc.bindFlags = gfx::kBindShaderResource;
    const gfx::D3d11InitialData initial{pixels, rowPitch, 0};
    if (gfx::failed(device.createTexture2D(desc, &initial, texture))) {
        texture = nullptr;
        return false;
    }
    return gfx::succeeded(device.createShaderResourceView(*texture, nullptr, view));
}

bool D3D11Ground::readyToDraw(const D3D11GroundFace& face, std::string& reason)
{
    if (face.options.terrainMode == TerrainMode::modern) {
        if (!createTilePrograms(face)) {
            reason = tileError;
            return false;
        }
        if (!tileSetUploaded)
            reason = "the tile set is not uploaded yet";
        return tileSetUploaded;
    }
    if (createWorldPrograms(face)) {
        if (!groundUploaded)
            reason = "the ground is not uploaded yet";
        return groundUploaded;
    }
    if (batch.started() && !batch.finished())
        reason = "the terrain shaders are compiling on a worker";
    else if (treesHandedOver || trees.failed || !trees.build.valid())
        reason = error;
    else
        reason = "forest assets are loading on a worker";
    return false;
}

void D3D11Ground::uploadGroundResources(const D3D11GroundFace& face)
{
    const auto started = std::chrono::steady_clock::now();
    uploadBuiltGround(face);
    groundUploadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void D3D11Ground::uploadBuiltGround(const D3D11GroundFace& face)
{
    const TerrainStage& stage = *face.scene.terrain;
    if (!face.device || !stage.ground || !stage.ground->built || !stage.set)
        return;
    D3D11Ground& w = *this;
    const TerrainGround& built = *stage.ground;
    const TerrainSet& set = *stage.set;
    w.groundUploaded = false;
    for (D3D11Ground::Picture* picture : {&w.heights, &w.cover, &w.colour, &w.pages, &w.palette, &w.kinds,
                                          &w.canopyTiles, &w.canopyAlbedo, &w.forestMap, &w.waterFields})
        *picture = {};
    for (auto* lists : {&w.tileTriangles, &w.buildings})
        *lists = {};
    w.buildingCount = 0;
    w.secondBuildingCount = 0;
    // A new ground's stands are counted again, and its generation makes the capture's key new.
    makeStandGround(set, built, w.standGround);
    w.standLayout.stands.clear();
    ++w.standLayout.groundGeneration;

    const auto refuse = [&](const char* message) { w.error = message; };
    // A full chain: made empty, its level 0 written, the levels below built from it.
    const auto chained = [&](D3D11Ground::Picture& picture, uint32_t width, uint32_t height, gfx::Format format,
                             const void* pixels, uint32_t rowPitch) {
        if (!makeChainedTexture(*face.device, width, height, 1, format, picture.texture, &picture.view))
            return false;
        face.context->updateSubresource(*picture.texture, 0, nullptr, pixels, rowPitch, 0);
        face.mipChain.build(face.context.get(), picture.texture.get());
        return true;
    };
    // An array of 256 x 256 slices with a full chain and its view of every level and slice.
    const auto slices = [&](D3D11Ground::Picture& picture, uint32_t count, const std::vector<uint8_t>& pixels,
                            const char* refused, const char* viewRefused) {
        if (!makeChainedTexture(*face.device, kCanopySide, kCanopySide, count, DXGI_FORMAT_R8G8B8A8_UNORM,
                                picture.texture, nullptr)) {
            refuse(refused);
            return false;
        }
        const uint32_t levels = picture.texture->desc().mipLevels;
        const std::vector<uint8_t> whole = fitted(pixels, size_t(count) * kCanopySide * kCanopySide * 4);
        for (uint32_t i = 0; i < count; ++i)
            face.context->updateSubresource(*picture.texture, i * levels, nullptr,
                                            whole.data() + size_t(i) * kCanopySide * kCanopySide * 4, kCanopySide * 4,
                                            0);
        gfx::D3d11ViewDesc view;
        view.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        view.dimension = gfx::D3d11ViewDimension::Texture2DArray;
        if (gfx::failed(face.device->createShaderResourceView(*picture.texture, &view, picture.view))) {
            refuse(viewRefused);
            return false;
        }
        face.mipChain.build(face.context.get(), picture.texture.get());
        return true;
    };

    const uint32_t nodes = built.heightsAcross * built.heightsDown;
    const std::vector<uint16_t> heights = fitted(built.heights, nodes);
    if (!chained(w.heights, built.heightsAcross, built.heightsDown, DXGI_FORMAT_R16_UNORM, heights.data(),
                 built.heightsAcross * 2))
        return refuse("the height texture was refused");
    const uint32_t texels = built.texelsAcross * built.texelsDown;
    const std::vector<uint8_t> cover = fitted(built.cover, texels);
    if (!createGroundTexture(*face.device, built.texelsAcross, built.texelsDown, DXGI_FORMAT_R8_UINT, cover.data(),
                             built.texelsAcross, w.cover.texture, w.cover.view))
        return refuse("the cover texture was refused");
    const std::vector<uint32_t> colour = fitted(built.colour, texels);
    if (!chained(w.colour, built.texelsAcross, built.texelsDown, DXGI_FORMAT_R8G8B8A8_UNORM, colour.data(),
                 built.texelsAcross * 4))
        return refuse("the colour texture was refused");
    {
        const uint32_t count = uint32_t(set.pages.size());
        const std::vector<uint8_t> pages = fitted(set.page_texels, size_t(count) * kPageSide * kPageSide);
        gfx::D3d11Texture2DDesc desc;
        desc.width = kPageSide;
        desc.height = kPageSide;
        desc.arraySize = count;
        desc.format = DXGI_FORMAT_R8_UINT;
        desc.usage = gfx::D3d11Usage::Immutable;
        desc.bindFlags = gfx::kBindShaderResource;
        std::vector<gfx::D3d11InitialData> initial(count);
        for (uint32_t j = 0; j < count; ++j)
            initial[j] = {pages.data() + size_t(j) * kPageSide * kPageSide, kPageSide, 0};
        if (gfx::failed(face.device->createTexture2D(desc, initial.data(), w.pages.texture)) ||
            gfx::failed(face.device->createShaderResourceView(*w.pages.texture, nullptr, w.pages.view)))
            return refuse("the page textures were refused");
    }
    const uint32_t rows = uint32_t(set.palettes.size() / 16);
    const std::vector<uint8_t> palette = paletteBytes(fitted(set.palettes, size_t(rows) * 16));
    if (!createGroundTexture(*face.device, 16, rows, DXGI_FORMAT_R8G8B8A8_UNORM, palette.data(), 64, w.palette.texture,
                             w.palette.view))
        return refuse("the palette texture was refused");
    const std::vector<uint16_t> kinds = fitted(built.cellKinds, size_t(set.grid_width) * set.grid_height);
    if (!createGroundTexture(*face.device, set.grid_width, set.grid_height, DXGI_FORMAT_R16_UINT, kinds.data(),
                             set.grid_width * 2, w.kinds.texture, w.kinds.view))
        return refuse("the kind map was refused");
    if (built.canopyKinds > 0) {
        if (!slices(w.canopyTiles, built.canopyKinds, built.canopyShape, "the canopy tiles were refused",
                    "the canopy tiles' view was refused") ||
            !slices(w.canopyAlbedo, built.canopyKinds, built.canopyColour, "the canopy albedo was refused",
                    "the canopy albedo's view was refused"))
            return;
    }
    if (!built.forestMap.empty()) {
        const std::vector<uint8_t> forest = fitted(built.forestMap, size_t(built.forestAcross) * built.forestDown * 4);
        if (!createGroundTexture(*face.device, built.forestAcross, built.forestDown, DXGI_FORMAT_R8G8B8A8_UNORM,
                                 forest.data(), built.forestAcross * 4, w.forestMap.texture, w.forestMap.view))
            return refuse("the forest map was refused");
    }
    const GroundWater& water = stage.water;
    if (water.waterNodes > 0 && !water.fields.empty()) {
        const std::vector<uint8_t> fields = fitted(water.fields, size_t(water.nodesAcross) * water.nodesDown * 4);
        if (!chained(w.waterFields, water.nodesAcross, water.nodesDown, DXGI_FORMAT_R8G8B8A8_UNORM, fields.data(),
                     water.nodesAcross * 4))
            return refuse("the water's fields were refused");
    }
    if (!makeStructuredFloat4Buffer(*face.device, wordsOfRecords<uint32_t>(built.kindTriangles),
                                    w.tileTriangles[0].buffer, w.tileTriangles[0].view) ||
        !makeStructuredFloat4Buffer(*face.device, wordsOfRecords<uint32_t>(built.kindSummary),
                                    w.tileTriangles[1].buffer, w.tileTriangles[1].view))
        return refuse("the tile triangles were refused");
    if (!built.buildingVertices.empty()) {
        if (!makeStructuredFloat4Buffer(*face.device, wordsOfRecords<uint32_t>(built.buildingVertices),
                                        w.buildings[0].buffer, w.buildings[0].view) ||
            !makeStructuredFloat4Buffer(*face.device, wordsOfRecords<uint32_t>(built.buildingKinds),
                                        w.buildings[1].buffer, w.buildings[1].view))
            return refuse("the building geometry was refused");
        w.buildingCount = uint32_t(built.buildingVertices.size() / 12);
        w.secondBuildingCount = uint32_t(built.buildingKinds.size());
    }
    uploadCityResources(face);
    w.placements = {};
    if (!built.placements.empty()) {
        if (!makeStructuredFloat4Buffer(*face.device, wordsOfRecords<uint32_t>(built.placements),
                                        w.placements[0].buffer, w.placements[0].view) ||
            !makeStructuredFloat4Buffer(*face.device, wordsOfRecords<uint32_t>(built.placementKinds),
                                        w.placements[1].buffer, w.placements[1].view))
            return refuse("the forest's placements were refused");
    }
    w.heightsWidth = built.heightsAcross;
    w.heightsHeight = built.heightsDown;
    w.colourWidth = built.texelsAcross;
    w.colourHeight = built.texelsDown;
    w.pageCount = uint32_t(set.pages.size());
    w.groundUploaded = true;
    ++w.groundUploads;
    w.error.clear();
}

} // namespace qv
