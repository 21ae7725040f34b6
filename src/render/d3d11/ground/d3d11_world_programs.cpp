// The advanced world's programs: the world group compiled on the shader batch's workers
// while the title runs, the forest's assets built on theirs, and once both have arrived the
// program objects, the terrain layout and blocks, the patch meshes, the forest's resources,
// the shadow cascades and the world's states, made once.
#include "render/d3d11/ground/d3d11_ground.h"

#include "world/ground/grid_patch.h"
#include "world/ground/terrain_constants.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

namespace qv {

namespace gfx = plat::gfx;

namespace {

struct ProgramRow {
    WorldProgram program;
    const char* entry;
    gfx::ShaderStage stage;
};

using gfx::ShaderStage;
constexpr ProgramRow kMainSet[] = {
    {WorldProgram::VsPatch, "vsPatch", ShaderStage::Vertex},
    {WorldProgram::VsBuilding, "vsBuilding", ShaderStage::Vertex},
    {WorldProgram::PsPatch, "psPatch", ShaderStage::Pixel},
    {WorldProgram::PsPatchShadow, "psPatchShadow", ShaderStage::Pixel},
    {WorldProgram::PsBuilding, "psBuilding", ShaderStage::Pixel},
    {WorldProgram::PsBuildingShadow, "psBuildingShadow", ShaderStage::Pixel},
    {WorldProgram::PsPatchStencil, "psPatchStencil", ShaderStage::Pixel},
    {WorldProgram::PsBuildingStencil, "psBuildingStencil", ShaderStage::Pixel},
    {WorldProgram::VsFoliage, "vsFoliage", ShaderStage::Vertex},
    {WorldProgram::PsFoliage, "psFoliage", ShaderStage::Pixel},
    {WorldProgram::PsFoliageFar, "psFoliageFar", ShaderStage::Pixel},
    {WorldProgram::PsFoliageDepth, "psFoliageDepth", ShaderStage::Pixel},
    {WorldProgram::PsFoliageShadow, "psFoliageShadow", ShaderStage::Pixel},
    {WorldProgram::PsFoliageStencil, "psFoliageStencil", ShaderStage::Pixel},
    {WorldProgram::CsFoliageCull, "csFoliageCull", ShaderStage::Compute},
    {WorldProgram::CsFoliageArgs, "csFoliageArgs", ShaderStage::Compute},
};
struct ProgramPair {
    ProgramRow vertex, pixel;
    const char* failure;
};
constexpr ProgramPair kCityPairs[] = {
    {{WorldProgram::VsCity, "vsCity", ShaderStage::Vertex},
     {WorldProgram::PsCity, "psCity", ShaderStage::Pixel},
     "the city's shaders did not compile: "},
    {{WorldProgram::VsStruct, "vsStruct", ShaderStage::Vertex},
     {WorldProgram::PsStruct, "psStruct", ShaderStage::Pixel},
     "the structures' shaders did not compile: "},
    {{WorldProgram::VsCar, "vsCar", ShaderStage::Vertex},
     {WorldProgram::PsCar, "psCar", ShaderStage::Pixel},
     "the traffic's shaders did not compile: "},
};
constexpr ProgramRow kCanopySet[] = {
    {WorldProgram::VsCanopyCapture, "vsCanopyCapture", ShaderStage::Vertex},
    {WorldProgram::PsCanopyCapture, "psCanopyCapture", ShaderStage::Pixel},
    {WorldProgram::PsCanopyCaptureShadow, "psCanopyCaptureShadow", ShaderStage::Pixel},
    {WorldProgram::VsCanopyPack, "vsCanopyPack", ShaderStage::Vertex},
    {WorldProgram::PsCanopyPack, "psCanopyPack", ShaderStage::Pixel},
};
constexpr ProgramRow kArenaSet[] = {
    {WorldProgram::CsFoliageScan, "csFoliageScan", ShaderStage::Compute},
    {WorldProgram::CsFoliageCount, "csFoliageCount", ShaderStage::Compute},
    {WorldProgram::CsFoliageWrite, "csFoliageWrite", ShaderStage::Compute},
};

gfx::Ref<gfx::D3d11Buffer> constantBlock(gfx::D3d11Device& device, uint32_t bytes)
{
    gfx::Ref<gfx::D3d11Buffer> block;
    const gfx::D3d11BufferDesc desc{bytes, gfx::D3d11Usage::Dynamic, gfx::kBindConstantBuffer, gfx::kCpuWrite, 0, 0};
    (void)device.createBuffer(desc, nullptr, block);
    return block;
}

} // namespace

uint32_t worldBatchThreads(uint32_t hardwareThreads)
{
    return std::clamp(hardwareThreads / 4, 1u, 4u);
}

uint32_t makeIndexBuffer16(gfx::D3d11Device& device, const std::vector<uint16_t>& indices,
                           gfx::Ref<gfx::D3d11Buffer>& out)
{
    out = nullptr;
    const gfx::D3d11BufferDesc desc{
        uint32_t(indices.size() * 2) & ~1u, gfx::D3d11Usage::Immutable, gfx::kBindIndexBuffer, 0, 0, 0};
    const gfx::D3d11InitialData initial{indices.data(), 0, 0};
    if (gfx::failed(device.createBuffer(desc, &initial, out)))
        out = nullptr;
    return uint32_t(indices.size());
}

bool D3D11Ground::makePatchMesh(const D3D11GroundFace& face, uint32_t level)
{
    D3D11Ground::PatchMesh& mesh = patchMeshes[level];
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    buildGridPatch(level, 0, vertices, indices);
    mesh = {};
    const gfx::D3d11BufferDesc vertexDesc{
        uint32_t(vertices.size() * 4), gfx::D3d11Usage::Immutable, gfx::kBindVertexBuffer, 0, 0, 0};
    const gfx::D3d11InitialData vertexData{vertices.data(), 0, 0};
    const gfx::D3d11BufferDesc indexDesc{
        uint32_t(indices.size() * 4), gfx::D3d11Usage::Immutable, gfx::kBindIndexBuffer, 0, 0, 0};
    const gfx::D3d11InitialData indexData{indices.data(), 0, 0};
    if (gfx::failed(face.device->createBuffer(vertexDesc, &vertexData, mesh.vertices)) ||
        gfx::failed(face.device->createBuffer(indexDesc, &indexData, mesh.indices)))
        return false;
    mesh.indexCount = uint32_t(indices.size());
    return true;
}

bool D3D11Ground::createWorldPrograms(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    if (w.programsMade)
        return true;
    if (!w.error.empty() || !face.device)
        return false;
    if (!w.batch.started())
        w.batch = D3D11ShaderBatch::start(2, worldBatchThreads(std::thread::hardware_concurrency()), face.shaders);
    const bool finished = w.batch.finished();
    if (finished && !w.summaryPrinted) {
        std::printf("d3d11: %s\n", face.shaders.summary(2).c_str());
        w.summaryPrinted = true;
    }
    if (!pollTreeAssets(w.trees, w.makeTrees)) {
        if (w.trees.failed)
            w.error = "forest assets failed: " + w.trees.failure;
        return false;
    }
    if (!finished)
        return false;

    const auto make = [&](const ProgramRow& row, const gfx::Ref<gfx::ShaderBlob>& blob) {
        (void)face.device->createShader(row.stage, blob->data(), blob->size(), w.programs[size_t(row.program)]);
    };
    // Looks a set up whole; false with the lookup's words at the first program missing.
    const auto lookUp = [&](const ProgramRow* rows, size_t count, std::vector<gfx::Ref<gfx::ShaderBlob>>& blobs,
                            std::string& error) {
        blobs.assign(count, {});
        for (size_t i = 0; i < count; ++i) {
            const char* target = rows[i].stage == ShaderStage::Vertex  ? "vs_5_0"
                                 : rows[i].stage == ShaderStage::Pixel ? "ps_5_0"
                                                                       : "cs_5_0";
            if (!w.batch.program(6, rows[i].entry, target, blobs[i], &error))
                return false;
        }
        return true;
    };
    std::vector<gfx::Ref<gfx::ShaderBlob>> blobs;
    std::string error;
    if (!lookUp(kMainSet, std::size(kMainSet), blobs, error)) {
        w.error = "the terrain shaders did not compile: " + error;
        std::printf("d3d11: %s\n", w.error.c_str());
        return false;
    }
    for (size_t i = 0; i < std::size(kMainSet); ++i)
        make(kMainSet[i], blobs[i]);
    gfx::Ref<gfx::ShaderBlob> patchBytes = blobs[0];
    for (const ProgramPair& pair : kCityPairs) {
        const ProgramRow rows[] = {pair.vertex, pair.pixel};
        if (!lookUp(rows, 2, blobs, error)) {
            w.cityError = pair.failure + error;
            std::printf("d3d11: %s\n", w.cityError.c_str());
            continue;
        }
        make(rows[0], blobs[0]);
        make(rows[1], blobs[1]);
    }
    const CityQuadIndices quads = cityQuadIndices();
    const std::vector<uint16_t>* lists[3] = {&quads.building, &quads.shortBuilding, &quads.vehicle};
    for (size_t i = 0; i < 3; ++i)
        w.cityIndexCounts[i] = makeIndexBuffer16(*face.device, *lists[i], w.cityIndices[i]);
    w.cityBlock = constantBlock(*face.device, 368);
    if (lookUp(kCanopySet, std::size(kCanopySet), blobs, error)) {
        for (size_t i = 0; i < std::size(kCanopySet); ++i)
            make(kCanopySet[i], blobs[i]);
    } else {
        w.canopyError = error;
    }
    if (lookUp(kArenaSet, std::size(kArenaSet), blobs, error)) {
        for (size_t i = 0; i < std::size(kArenaSet); ++i)
            make(kArenaSet[i], blobs[i]);
    } else {
        w.arenaError = "the deterministic arena's shaders did not compile: " + error;
        std::printf("d3d11: %s\n", w.arenaError.c_str());
    }
    const std::vector<gfx::D3d11InputElement> layout = {{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0},
                                                        {"TEXCOORD", 0, DXGI_FORMAT_R32_FLOAT, 0, 8}};
    w.terrainLayout = nullptr;
    if (gfx::failed(face.device->createInputLayout(layout, patchBytes->data(), patchBytes->size(), w.terrainLayout))) {
        w.error = "the terrain input layout was refused";
        return false;
    }
    w.terrainBlock = constantBlock(*face.device, sizeof(TerrainConstants));
    w.passBlock = constantBlock(*face.device, 64);
    w.canopyBlock = constantBlock(*face.device, 48);
    w.waterBlock = constantBlock(*face.device, 320);
    for (uint32_t level = 0; level < w.patchMeshes.size(); ++level)
        if (!makePatchMesh(face, level)) {
            w.error = "the patch meshes were refused";
            return false;
        }
    if (!createForestMeshes(face)) {
        w.error = "the cluster meshes were refused";
        return false;
    }
    releaseTreeAssetMeshes(w.trees.assets);
    w.treesHandedOver = true;
    if (!createForestCullBuffers(face)) {
        w.error = "the forest's cull buffers were refused";
        return false;
    }

    gfx::D3d11Texture2DDesc cascades;
    cascades.width = 2048;
    cascades.height = 2048;
    cascades.arraySize = 3;
    cascades.format = DXGI_FORMAT_R32_TYPELESS;
    cascades.bindFlags = gfx::kBindDepthStencil | gfx::kBindShaderResource;
    w.cascades = nullptr;
    if (gfx::failed(face.device->createTexture2D(cascades, nullptr, w.cascades))) {
        w.error = "the shadow cascades were refused";
        return false;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        gfx::D3d11ViewDesc slice;
        slice.format = DXGI_FORMAT_D32_FLOAT;
        slice.dimension = gfx::D3d11ViewDimension::Texture2DArray;
        slice.firstSlice = i;
        slice.sliceCount = 1;
        (void)face.device->createDepthStencilView(*w.cascades, &slice, w.cascadeTargets[i]);
        w.cascadeKeys[i] = 0;
    }
    gfx::D3d11ViewDesc read;
    read.format = DXGI_FORMAT_R32_FLOAT;
    read.dimension = gfx::D3d11ViewDimension::Texture2DArray;
    read.mipCount = 1;
    read.sliceCount = 3;
    (void)face.device->createShaderResourceView(*w.cascades, &read, w.cascadeRead);
    gfx::D3d11SamplerDesc shadow;
    shadow.filter = gfx::D3d11Filter::ComparisonLinear;
    shadow.addressU = shadow.addressV = shadow.addressW = gfx::D3d11Address::Border;
    shadow.comparison = gfx::D3d11Comparison::LessEqual;
    shadow.minLod = 0;
    shadow.maxLod = std::numeric_limits<float>::max();
    (void)face.device->createSamplerState(shadow, w.shadowSampler);
    gfx::D3d11RasterizerDesc raster;
    raster.cull = gfx::D3d11Cull::None;
    raster.scissor = true;
    (void)face.device->createRasterizerState(raster, w.rasterizers[0]);
    raster.depthClip = false;
    (void)face.device->createRasterizerState(raster, w.rasterizers[1]);
    raster = {};
    raster.cull = gfx::D3d11Cull::None;
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 1.5f;
    (void)face.device->createRasterizerState(raster, w.rasterizers[2]);
    gfx::D3d11DepthStencilDesc depth;
    depth.depthFunction = gfx::D3d11Comparison::LessEqual;
    (void)face.device->createDepthStencilState(depth, w.cascadeDepth);
    for (size_t b = 0; b < 2; ++b) {
        gfx::D3d11BlendDesc blend;
        blend.alphaToCoverage = true;
        blend.independentBlend = true;
        for (size_t t = 0; t < 2; ++t)
            blend.targets[t].writeMask = b == 0 ? 0xF : 0;
        (void)face.device->createBlendState(blend, w.foliageBlends[b]);
    }
    w.programsMade = true;
    return true;
}

} // namespace qv
