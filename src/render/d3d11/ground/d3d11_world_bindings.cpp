// What every world pass binds: the Terrain, pass, water, capture and city blocks, the
// samplers, the ground's and the forest's resources in their registers, and the stage's
// lists of the frame as structured buffers, uploaded once per counted frame.
#include "render/d3d11/ground/d3d11_ground.h"
#include "render/pass_prep/water_block.h"
#include "world/ground/forest_threads.h"
#include "world/ground/ground_patch.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr size_t kTerrainBytes = 1312;
constexpr size_t kWaterBytes = 320;
constexpr size_t kCityBytes = 368;

// A structured buffer of `elements` zero elements of `stride` bytes, made once: what a
// program reads of a list the frame does not have.
void makeZeroList(gfx::D3d11Device& device, D3D11GroundState::List& list, uint32_t stride, uint32_t elements)
{
    if (list.view)
        return;
    const std::vector<uint8_t> zeros(size_t(stride) * elements, 0);
    const gfx::D3d11BufferDesc desc{uint32_t(zeros.size()),     gfx::D3d11Usage::Immutable,
                                    gfx::kBindShaderResource,   0,
                                    gfx::kMiscBufferStructured, stride};
    const gfx::D3d11InitialData initial{zeros.data(), 0, 0};
    gfx::D3d11ViewDesc view;
    view.dimension = gfx::D3d11ViewDimension::Buffer;
    view.elementCount = elements;
    if (gfx::failed(device.createBuffer(desc, &initial, list.buffer)) ||
        gfx::failed(device.createShaderResourceView(*list.buffer, &view, list.view)))
        list = {};
}

} // namespace

void D3D11Ground::writeDynamicBuffer(const D3D11GroundFace& face, gfx::D3d11Buffer* buffer, const void* bytes,
                                     size_t size)
{
    gfx::D3d11Mapped mapped;
    if (!buffer || gfx::failed(face.context->map(*buffer, 0, gfx::D3d11MapKind::WriteDiscard, mapped)))
        return;
    std::memcpy(mapped.data, bytes, std::min<size_t>(size, buffer->desc().byteWidth));
    face.context->unmap(*buffer, 0);
}

bool D3D11Ground::ensureStructuredBuffer(const D3D11GroundFace& face, D3D11Ground::DynamicList& list, uint32_t count)
{
    if (list.buffer && list.view && list.capacity >= count)
        return true;
    list.view = nullptr;
    list.buffer = nullptr;
    list.capacity = std::max(2 * count, 256u);
    const gfx::D3d11BufferDesc desc{list.capacity * 16, gfx::D3d11Usage::Dynamic,   gfx::kBindShaderResource,
                                    gfx::kCpuWrite,     gfx::kMiscBufferStructured, 16};
    gfx::D3d11ViewDesc view;
    view.format = DXGI_FORMAT_UNKNOWN;
    view.dimension = gfx::D3d11ViewDimension::Buffer;
    view.firstElement = 0;
    view.elementCount = list.capacity;
    if (gfx::failed(face.device->createBuffer(desc, nullptr, list.buffer)) ||
        gfx::failed(face.device->createShaderResourceView(*list.buffer, &view, list.view))) {
        list.view = nullptr;
        list.buffer = nullptr;
        list.capacity = 0;
        return false;
    }
    return true;
}

void D3D11Ground::uploadWorldLists(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    if (!face.scene.terrain || w.listsUploadedAt == face.frameCounter)
        return;
    w.listsUploadedAt = face.frameCounter;
    const TerrainStage& stage = *face.scene.terrain;
    const auto upload = [&](D3D11Ground::DynamicList& list, const std::vector<std::array<float, 4>>& rows) {
        list.count = uint32_t(rows.size());
        if (ensureStructuredBuffer(face, list, uint32_t(std::max<size_t>(rows.size(), 1))))
            writeDynamicBuffer(face, list.buffer.get(), rows.data(), rows.size() * 16);
    };
    // The patches: corner, size, and resolution and hanging skirts (patchRecordWord); a
    // world without patches still has one zero element to read.
    std::vector<std::array<float, 4>>& rows = w.listRows;
    rows.clear();
    for (const GroundPatch& patch : stage.patches)
        rows.push_back({patch.x0, patch.z0, patch.size, patchRecordWord(patch)});
    if (rows.empty())
        rows.push_back({});
    upload(w.patchList, rows);
    w.patchList.count = uint32_t(stage.patches.size());
    // The buildings in view by kind, placed from the built ground's cells.
    if (stage.ground && stage.ground->built) {
        const TerrainGround& built = *stage.ground;
        w.buildingOrder.clear();
        for (uint32_t cell : stage.buildingCellsInView)
            if (cell < built.buildingCells.size())
                w.buildingOrder.push_back(cell);
        std::stable_sort(w.buildingOrder.begin(), w.buildingOrder.end(), [&](uint32_t a, uint32_t b) {
            return built.buildingCells[a].kind < built.buildingCells[b].kind;
        });
        rows.clear();
        for (uint32_t cell : w.buildingOrder) {
            const TerrainGround::BuildingCell& c = built.buildingCells[cell];
            rows.push_back({c.x, c.z, float(c.kind), 0});
        }
        if (rows.empty())
            rows.push_back({});
        upload(w.buildingList, rows);
        w.buildingList.count = uint32_t(w.buildingOrder.size());
    }
    if (!stage.cityDraws.empty()) {
        // Each cell's draw record, copied as it stands in rows of 16 bytes.
        const size_t bytes = stage.cityDraws.size() * sizeof(CityCellDraw);
        rows.assign((bytes + 15) / 16, {});
        std::memcpy(rows.data(), stage.cityDraws.data(), bytes);
        upload(w.cityCells, rows);
    }
    writeDynamicBuffer(face, w.cityBlock.get(), &stage.cityConstants, std::min(sizeof stage.cityConstants, kCityBytes));
    if (!stage.forest.instances.empty()) {
        // The cells, then the cull's threads over them; the count is the cells'.
        rows.resize(forestCullRowCount(stage.forest));
        writeForestCullRows(stage.forest, rows.data());
        upload(w.forestCells, rows);
        w.forestCells.count = uint32_t(stage.forest.instances.size());
    }
}

D3D11Ground::WorldPassInputs D3D11Ground::atmosphereInputs(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    const uint32_t zero = 0;
    if (!w.zeroTexel.view)
        static_cast<void>(createGroundTexture(*face.device, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, &zero, 4,
                                              w.zeroTexel.texture, w.zeroTexel.view));
    const uint32_t clear = 0xFFFFFFFF;
    if (!w.clearTexel.view)
        static_cast<void>(createGroundTexture(*face.device, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, &clear, 4,
                                              w.clearTexel.texture, w.clearTexel.view));
    // The atmosphere's block, its sampler and its seven tables: a transmittance not yet made
    // reads as clear air, the later tables as a zero texel (no multiple scattering, clear
    // air, no sky).
    WorldPassInputs inputs;
    inputs.block = face.blocks[size_t(ConsoleBlock::Atmo)].get();
    inputs.sampler = face.linearSampler.get();
    gfx::D3d11ShaderResourceView* transmittance = face.atmoTables.tables[AtmoTables::transmittance].view.get();
    inputs.resources[0] = transmittance ? transmittance : w.clearTexel.view.get();
    inputs.resources[1] = face.atmoTables.tables[AtmoTables::sky].view.get();
    inputs.resources[2] = face.correctionView.get();
    const size_t later[4] = {AtmoTables::multiScattering, AtmoTables::airLight, AtmoTables::airTransmittance,
                             AtmoTables::skySurface};
    for (size_t i = 0; i < 4; ++i) {
        gfx::D3d11ShaderResourceView* table = face.atmoTables.tables[later[i]].view.get();
        inputs.resources[3 + i] = table ? table : w.zeroTexel.view.get();
    }
    return inputs;
}

std::array<gfx::D3d11ShaderResourceView*, 25> D3D11Ground::groundViews(const D3D11GroundFace& face, bool withCascades)
{
    D3D11Ground& w = *this;
    const WorldPassInputs atmosphere = atmosphereInputs(face);
    // A whole-number texel of 0: no title kind where the ground has no kind map, no track.
    const uint32_t zero = 0;
    if (!w.noMarks.view)
        static_cast<void>(
            createGroundTexture(*face.device, 1, 1, DXGI_FORMAT_R32_UINT, &zero, 4, w.noMarks.texture, w.noMarks.view));
    std::array<gfx::D3d11ShaderResourceView*, 25> views{};
    const auto at = [&](uint32_t reg, gfx::D3d11ShaderResourceView* view) { views[reg - 4] = view; };
    std::copy(atmosphere.resources.begin(), atmosphere.resources.begin() + 3, views.begin());
    at(7, w.patchList.view.get());
    at(8, w.heights.view.get());
    at(9, w.colour.view.get());
    at(10, w.cover.view.get());
    at(11, withCascades ? w.cascadeRead.get() : nullptr);
    at(12, w.pages.view.get());
    at(13, w.palette.view.get());
    at(14, w.buildingList.view.get());
    at(15, w.tileTriangles[0].view.get());
    at(16, w.kinds.view ? w.kinds.view.get() : w.noMarks.view.get());
    at(17, w.tileTriangles[1].view.get());
    at(18, w.buildings[0].view.get());
    at(19, w.buildings[1].view.get());
    at(20, w.forestMap.view ? w.forestMap.view.get() : w.zeroTexel.view.get());
    at(21, w.forestCells.view.get());
    at(22, w.fMeshView.get());
    at(23, w.placements[0].view.get());
    at(24, w.placements[1].view.get());
    at(27, w.leafView.get());
    at(28, w.treeKindView.get());
    return views;
}

void D3D11Ground::bindShared(const D3D11GroundFace& face, const WorldPassInputs& pass)
{
    D3D11Ground& w = *this;
    // Register 6 holds the foliage's own arguments, which its passes bind themselves.
    gfx::D3d11Buffer* shared[5] = {w.terrainBlock.get(), w.passBlock.get(), nullptr, w.waterBlock.get(),
                                   w.canopyBlock.get()};
    const gfx::ShaderStage ps = gfx::ShaderStage::Pixel;
    face.context->setConstantBuffers(gfx::ShaderStage::Vertex, 4, 5, shared);
    face.context->setConstantBuffers(ps, 4, 5, shared);
    if (pass.block)
        face.context->setConstantBuffers(ps, 3, 1, &pass.block);
    face.context->setShaderResources(ps, 4, 3, pass.resources.data());
    face.context->setShaderResources(ps, 50, 4, pass.resources.data() + 3);
    gfx::D3d11SamplerState* sampler = pass.sampler ? pass.sampler : face.linearSampler.get();
    face.context->setSamplers(ps, 2, 1, &sampler);
    gfx::D3d11SamplerState* waterAndShadow[2] = {w.waterSampler.get(), w.shadowSampler.get()};
    face.context->setSamplers(ps, 3, 2, waterAndShadow);
    // The materials' and the foliage's samplers; no world program reads registers 9 to 15.
    gfx::D3d11SamplerState* later[9] = {face.linearSampler.get(), face.linearSampler.get()};
    face.context->setSamplers(ps, 7, 9, later);
}

void D3D11Ground::bindWorldResources(const D3D11GroundFace& face, bool cascades)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *face.scene.terrain;
    face.context->setTopology(gfx::D3d11Topology::TriangleList);
    static_assert(sizeof(TerrainConstants) == kTerrainBytes);
    face.uploadBuffer(w.terrainBlock.get(), &stage.constants, kTerrainBytes);
    std::memcpy(w.lastTerrain.data(), &stage.constants, kTerrainBytes);
    // The water block of the frame, then its wave rows: the cascades' lengths, the finest
    // texel, the patch scale, the sky taps, the slope the cascades leave out and the smallest
    // patch cell. A ground whose water fields are not uploaded has no water map.
    WaterBlock block;
    buildWaterBlock(block, w.waterFields.view ? &stage.water : nullptr, face.options,
                    {stage.constants.tSun[0], stage.constants.tSun[1], stage.constants.tSun[2]});
    if (w.spectrumBuilt)
        applyWaveRows(block, w.waveConstants, stage.patches, 1.0f, uint32_t(face.options.skyTaps));
    std::array<float, kWaterBytes / 4> water{};
    static_assert(sizeof block == kWaterBytes);
    std::memcpy(water.data(), &block, kWaterBytes);
    if (w.waterBlock)
        face.uploadBuffer(w.waterBlock.get(), water.data(), kWaterBytes);
    w.lastWater = water;
    const std::array<float, 12> capture{w.stand.captured && face.options.canopyCapture ? 1.0f : 0.0f};
    face.uploadBuffer(w.canopyBlock.get(), capture.data(), sizeof capture);
    std::array<gfx::D3d11ShaderResourceView*, 42> views{}; // registers 4..45
    const std::array<gfx::D3d11ShaderResourceView*, 25> groundRead = groundViews(face, !cascades);
    std::copy(groundRead.begin(), groundRead.end(), views.begin());
    const auto at = [&](uint32_t reg, gfx::D3d11ShaderResourceView* view) { views[reg - 4] = view; };
    at(25, w.culledRead.get());
    at(29, w.canopyTiles.view.get());
    at(30, w.canopyAlbedo.view.get());
    at(31, w.waterFields.view ? w.waterFields.view.get() : w.zeroTexel.view.get());
    const uint32_t waveCount = std::clamp<uint32_t>(w.waveConstants.cascadeCount, 1, kWaveCascades);
    for (uint32_t i = 0; i < kWaveCascades; ++i) {
        const D3D11Ground::WaveCascadeSet& set = w.waves[i < waveCount ? i : 0];
        for (uint32_t field = 0; field < 3; ++field)
            at(32 + 3 * field + i, set.fieldReads[field].get());
    }
    at(41, w.colourViewsRead.get());
    at(42, w.normalViewsRead.get());
    at(43, w.barkView.get());
    at(44, w.light0View.get());
    at(45, w.light1View.get());
    std::array<gfx::D3d11ShaderResourceView*, 16> cityViews{};
    for (size_t i = 0; i < cityViews.size(); ++i)
        cityViews[i] = w.cityViews[i].get();
    cityViews[63 - 60] = w.cityCells.view.get();
    // The patches read the city's ground raster and meadow picture, none without a city, its
    // kinds, its title kinds' map and its cells' kinds, no kind of a cell without one, and its
    // cuts, a buffer of no site without a cut.
    for (const size_t reg : {64u, 66u})
        if (!cityViews[reg - 60])
            cityViews[reg - 60] = w.zeroTexel.view.get();
    const auto orZeros = [&](size_t reg, D3D11GroundState::List& list, uint32_t stride, uint32_t elements) {
        if (cityViews[reg - 60])
            return;
        makeZeroList(*face.device, list, stride, elements);
        cityViews[reg - 60] = list.view.get();
    };
    orZeros(61, w.noKinds, 16, 1);
    orZeros(62, w.noKindMap, 16, 1);
    orZeros(73, w.noCellKinds, 4, 1);
    orZeros(75, w.noCuts, 16, 2);
    const uint32_t none = 0;
    const auto emptyBricks = [&](D3D11Ground::Picture& bricks, gfx::Format format) {
        if (bricks.view || !createGroundTexture(*face.device, 1, 1, format, &none, 4, bricks.texture, bricks.view))
            return;
        gfx::D3d11ViewDesc slices;
        slices.format = format;
        slices.dimension = gfx::D3d11ViewDimension::Texture2DArray;
        static_cast<void>(face.device->createShaderResourceView(*bricks.texture, &slices, bricks.view));
    };
    emptyBricks(w.noTrackBricks, DXGI_FORMAT_R8G8_UNORM);
    emptyBricks(w.noPlanBricks, DXGI_FORMAT_R8G8B8A8_UNORM);
    gfx::D3d11ShaderResourceView* made[2] = {w.noMarks.view.get(), w.noTrackBricks.view.get()};
    gfx::D3d11ShaderResourceView* plans = w.noPlanBricks.view.get();
    gfx::D3d11ShaderResourceView* zero = w.zeroTexel.view.get();
    const WorldPassInputs atmosphere = atmosphereInputs(face);
    bindShared(face, atmosphere);
    gfx::D3d11ShaderResourceView* captured[2] = {w.stand.pictures[0].view.get(), w.stand.pictures[1].view.get()};
    // The frame's block, and nothing in registers 1 and 2 (the ray blocks this backend lacks).
    gfx::D3d11Buffer* frame[3] = {face.blocks[size_t(ConsoleBlock::Frame)].get(), nullptr, nullptr};
    gfx::D3d11Buffer* city = w.cityBlock.get();
    gfx::D3d11SamplerState* own[2] = {face.pointSampler.get(), face.linearSampler.get()};
    gfx::D3d11SamplerState* forest[2] = {w.barkSampler.get(), w.canopySampler.get()};
    for (gfx::ShaderStage s : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel}) {
        face.context->setConstantBuffers(s, 0, 3, frame);
        face.context->setConstantBuffers(s, 9, 1, &city);
        face.context->setSamplers(s, 0, 2, own);
        face.context->setSamplers(s, 5, 2, forest);
        // The shared binding leaves the ground's own registers to it: 7 to 45 past the
        // atmosphere's first three tables, the city's from 60, the made ground's marks and
        // bricks (which this backend does not upload: none there) and no bare map.
        face.context->setShaderResources(s, 7, uint32_t(views.size() - 3), views.data() + 3);
        face.context->setShaderResources(s, 60, uint32_t(cityViews.size()), cityViews.data());
        face.context->setShaderResources(s, 56, 1, &zero);
        face.context->setShaderResources(s, 54, 2, made);
        face.context->setShaderResources(s, 79, 1, &plans);
    }
    // The vertex programs read the atmosphere, the water's maps and the shadow as the pixel
    // programs do, so they take the same block, tables and samplers.
    const gfx::ShaderStage vs = gfx::ShaderStage::Vertex;
    face.context->setConstantBuffers(vs, 3, 1, &atmosphere.block);
    face.context->setShaderResources(vs, 4, 3, atmosphere.resources.data());
    face.context->setShaderResources(vs, 50, 4, atmosphere.resources.data() + 3);
    gfx::D3d11SamplerState* vertexShared[3] = {atmosphere.sampler, w.waterSampler.get(), w.shadowSampler.get()};
    face.context->setSamplers(vs, 2, 3, vertexShared);
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 46, 2, captured);
    face.setFrameConstants(face.frameMap);
}

} // namespace qv
