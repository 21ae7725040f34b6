// The forest on the device: the tree meshes, pictures, impostor views and light volumes
// uploaded from the forest's assets, the buffers the cull fills with the kept trees and the
// draw arguments, and the draw of one of the sixteen forest parts from them.
#include "render/d3d11/ground/d3d11_ground.h"

#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kViewSide = 128;

gfx::D3d11ViewDesc bufferView(uint32_t elements, bool raw)
{
    gfx::D3d11ViewDesc view;
    view.dimension = gfx::D3d11ViewDimension::Buffer;
    view.elementCount = elements;
    view.raw = raw;
    if (raw)
        view.format = DXGI_FORMAT_R32_TYPELESS;
    return view;
}

} // namespace

ForestMeshTable forestMeshTable(const TreeAssets& assets)
{
    ForestMeshTable table{};
    for (uint32_t m = 0; m < kTreeLevels; ++m) {
        table[0][m] = assets.baseVertex[m];
        table[1][m] = assets.modelVertices[m];
        table[2][m] = assets.barkIndices[m];
        table[3][m] = assets.leafIndices[m];
        table[4][m] = assets.twigsFrom[m];
        table[5][m] = uint32_t(assets.levelIndices[m].size());
        const float cards = float(std::max(assets.modelCards[m], 1u));
        std::memcpy(&table[6][m], &cards, 4);
    }
    table[7] = {kTreeLevelTable[0].cards, assets.models, uint32_t(assets.vertices.size()), 0};
    return table;
}

std::array<std::array<uint32_t, 8>, 16> foliageArgTemplates(const ForestMeshTable& table)
{
    std::array<std::array<uint32_t, 8>, 16> rows{};
    for (size_t i = 0; i < kForestSubsets.size(); ++i) {
        const ForestSubset& s = kForestSubsets[i];
        const uint32_t wood = table[2][s.mesh];
        const uint32_t count = s.part == 0 ? wood : table[3][s.mesh];
        rows[i] = {s.bucket, count, s.part == 0 ? 0 : wood, 0, count};
    }
    return rows;
}

bool D3D11Ground::makeForestViewArray(const D3D11GroundFace& face, const std::vector<uint32_t>& pictures,
                                      uint32_t count, gfx::Format format, gfx::Ref<gfx::D3d11Texture2D>& texture,
                                      gfx::Ref<gfx::D3d11ShaderResourceView>& view)
{
    if (pictures.size() < size_t(count) * kViewSide * kViewSide ||
        !makeChainedTexture(*face.device, kViewSide, kViewSide, count, format, texture, &view))
        return false;
    const uint32_t levels = texture->desc().mipLevels;
    for (uint32_t i = 0; i < count; ++i)
        face.context->updateSubresource(*texture, i * levels, nullptr,
                                        pictures.data() + size_t(i) * kViewSide * kViewSide, kViewSide * 4, 0);
    face.mipChain.build(face.context.get(), texture.get());
    return true;
}

bool D3D11Ground::createForestMeshes(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    const TreeAssets& assets = w.trees.assets;
    w.meshTable = forestMeshTable(assets);

    constexpr int kOrder[16] = {0, 1, 2, 6, 3, 4, 5, 7, 8, 9, 13, 14, 10, 11, 12, -1};
    std::vector<uint32_t> records(assets.vertices.size() * 16);
    for (size_t v = 0; v < assets.vertices.size(); ++v) {
        uint32_t source[15];
        std::memcpy(source, &assets.vertices[v], sizeof source);
        for (size_t i = 0; i < 16; ++i)
            records[v * 16 + i] = kOrder[i] < 0 ? 0 : source[kOrder[i]];
    }
    const uint32_t elements = uint32_t(assets.vertices.size() * 4);
    const gfx::D3d11BufferDesc meshDesc{
        elements * 16, gfx::D3d11Usage::Immutable, gfx::kBindShaderResource, 0, gfx::kMiscBufferStructured, 16};
    const gfx::D3d11InitialData meshData{records.data(), 0, 0};
    const gfx::D3d11ViewDesc meshView = bufferView(elements, false);
    w.fMesh = nullptr;
    w.fMeshView = nullptr;
    if (elements == 0 || gfx::failed(face.device->createBuffer(meshDesc, &meshData, w.fMesh)) ||
        gfx::failed(face.device->createShaderResourceView(*w.fMesh, &meshView, w.fMeshView)))
        return false;

    for (uint32_t m = 0; m < kTreeLevels; ++m) {
        if (m % 2 == 1) {
            w.treeIndices[m] = w.treeIndices[m - 1];
            continue;
        }
        makeIndexBuffer16(*face.device, assets.levelIndices[m], w.treeIndices[m]);
        if (!w.treeIndices[m])
            return false;
    }

    std::vector<float> kinds;
    for (const TreeSpecies& species : kTreeSpecies) {
        const std::array<float, 8> values = speciesConstants(species);
        kinds.insert(kinds.end(), values.begin(), values.end());
    }
    const gfx::D3d11BufferDesc kindDesc{uint32_t(kinds.size() * 4), gfx::D3d11Usage::Immutable,
                                        gfx::kBindShaderResource,   0,
                                        gfx::kMiscBufferStructured, 16};
    const gfx::D3d11InitialData kindData{kinds.data(), 0, 0};
    const gfx::D3d11ViewDesc kindView = bufferView(uint32_t(kinds.size() / 4), false);
    w.treeKind = nullptr;
    w.treeKindView = nullptr;
    if (gfx::failed(face.device->createBuffer(kindDesc, &kindData, w.treeKind)) ||
        gfx::failed(face.device->createShaderResourceView(*w.treeKind, &kindView, w.treeKindView)))
        return false;
    if (!assets.status.empty())
        w.forestText = assets.status;

    const auto picture = [&](const std::vector<uint32_t>& texels, uint32_t side, gfx::Ref<gfx::D3d11Texture2D>& out,
                             gfx::Ref<gfx::D3d11ShaderResourceView>& view) {
        if (texels.size() < size_t(side) * side ||
            !makeChainedTexture(*face.device, side, side, 1, DXGI_FORMAT_B8G8R8A8_UNORM, out, &view))
            return false;
        face.context->updateSubresource(*out, 0, nullptr, texels.data(), side * 4, 0);
        face.mipChain.build(face.context.get(), out.get());
        return true;
    };
    if (!picture(assets.branchesTexels, kBranchesSide, w.leaf, w.leafView) ||
        !picture(assets.barkTexels, kBarkSide, w.bark, w.barkView))
        return false;

    w.barkSampler = anisotropicSampler(*face.device, gfx::D3d11Address::Wrap);
    w.canopySampler = anisotropicSampler(*face.device, gfx::D3d11Address::Clamp);
    if (!w.barkSampler || !w.canopySampler)
        return false;

    const uint32_t views = assets.impostors.frames;
    if (!makeForestViewArray(face, assets.impostors.colourTexels, views, DXGI_FORMAT_B8G8R8A8_UNORM, w.colourViews,
                             w.colourViewsRead) ||
        !makeForestViewArray(face, assets.impostors.normalTexels, views, DXGI_FORMAT_R8G8B8A8_UNORM, w.normalViews,
                             w.normalViewsRead))
        return false;

    const uint32_t lights = assets.lighting.models;
    const size_t lightWords = size_t(lights) * kLightX * kLightY * kLightZ;
    const auto volume = [&](const std::vector<uint32_t>& words, gfx::Ref<gfx::D3d11Texture3D>& out,
                            gfx::Ref<gfx::D3d11ShaderResourceView>& view) {
        out = nullptr;
        view = nullptr;
        gfx::D3d11Texture3DDesc desc;
        desc.width = kLightX;
        desc.height = kLightY;
        desc.depth = lights * kLightZ;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.usage = gfx::D3d11Usage::Immutable;
        desc.bindFlags = gfx::kBindShaderResource;
        const gfx::D3d11InitialData data{words.data(), kLightX * 4, kLightX * kLightY * 4};
        return words.size() >= lightWords && gfx::succeeded(face.device->createTexture3D(desc, &data, out)) &&
               gfx::succeeded(face.device->createShaderResourceView(*out, nullptr, view));
    };
    return volume(assets.lighting.planeA, w.light0, w.light0View) &&
           volume(assets.lighting.planeB, w.light1, w.light1View);
}

bool D3D11Ground::createForestCullBuffers(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    const gfx::D3d11BufferDesc trees{kCulledTrees * 64,
                                     gfx::D3d11Usage::Default,
                                     gfx::kBindShaderResource | gfx::kBindUnorderedAccess,
                                     0,
                                     gfx::kMiscBufferStructured,
                                     16};
    const gfx::D3d11ViewDesc treeView = bufferView(kCulledTrees * 4, false);
    w.culled = nullptr;
    if (gfx::failed(face.device->createBuffer(trees, nullptr, w.culled)) ||
        gfx::failed(face.device->createShaderResourceView(*w.culled, &treeView, w.culledRead)) ||
        gfx::failed(face.device->createUnorderedAccessView(*w.culled, &treeView, w.culledWrite)))
        return false;
    const gfx::D3d11BufferDesc counts{
        128, gfx::D3d11Usage::Default,      gfx::kBindShaderResource | gfx::kBindUnorderedAccess,
        0,   gfx::kMiscBufferAllowRawViews, 0};
    const gfx::D3d11ViewDesc countView = bufferView(32, true);
    w.cullCounts = nullptr;
    if (gfx::failed(face.device->createBuffer(counts, nullptr, w.cullCounts)) ||
        gfx::failed(face.device->createUnorderedAccessView(*w.cullCounts, &countView, w.countsWrite)) ||
        gfx::failed(face.device->createShaderResourceView(*w.cullCounts, &countView, w.countsRead)))
        return false;
    const gfx::D3d11BufferDesc copy{128, gfx::D3d11Usage::Staging, 0, gfx::kCpuRead, 0, 0};
    for (auto& buffer : w.countCopies) {
        buffer = nullptr;
        if (gfx::failed(face.device->createBuffer(copy, nullptr, buffer)))
            return false;
    }
    const gfx::D3d11BufferDesc arguments{320,
                                         gfx::D3d11Usage::Default,
                                         gfx::kBindUnorderedAccess,
                                         0,
                                         gfx::kMiscDrawIndirectArgs | gfx::kMiscBufferAllowRawViews,
                                         0};
    const gfx::D3d11ViewDesc argumentView = bufferView(80, true);
    w.arguments = nullptr;
    if (gfx::failed(face.device->createBuffer(arguments, nullptr, w.arguments)) ||
        gfx::failed(face.device->createUnorderedAccessView(*w.arguments, &argumentView, w.argumentsWrite)))
        return false;
    const std::array<std::array<uint32_t, 8>, 16> templates = foliageArgTemplates(w.meshTable);
    const gfx::D3d11BufferDesc slots{
        uint32_t(sizeof templates), gfx::D3d11Usage::Immutable, gfx::kBindConstantBuffer, 0, 0, 0};
    const gfx::D3d11InitialData slotData{templates.data(), 0, 0};
    w.foliageArgs = nullptr;
    return gfx::succeeded(face.device->createBuffer(slots, &slotData, w.foliageArgs));
}

void D3D11Ground::bindForestResources(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    for (gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel}) {
        gfx::D3d11Buffer* blocks[2] = {w.terrainBlock.get(), w.passBlock.get()};
        face.context->setConstantBuffers(stage, 4, 2, blocks);
        gfx::D3d11ShaderResourceView* meshes[] = {w.fMeshView.get()};
        face.context->setShaderResources(stage, 22, 1, meshes);
        gfx::D3d11ShaderResourceView* trees[] = {w.culledRead.get()};
        face.context->setShaderResources(stage, 25, 1, trees);
        gfx::D3d11ShaderResourceView* pictures[] = {w.leafView.get(), w.treeKindView.get()};
        face.context->setShaderResources(stage, 27, 2, pictures);
        gfx::D3d11ShaderResourceView* views[] = {w.colourViewsRead.get(), w.normalViewsRead.get(), w.barkView.get(),
                                                 w.light0View.get(), w.light1View.get()};
        face.context->setShaderResources(stage, 41, 5, views);
        gfx::D3d11SamplerState* samplers[] = {w.barkSampler.get(), w.canopySampler.get()};
        face.context->setSamplers(stage, 5, 2, samplers);
    }
    face.context->setInputLayout(nullptr);
    face.context->setTopology(gfx::D3d11Topology::TriangleList);
}

void D3D11Ground::drawForestPart(const D3D11GroundFace& face, uint32_t part, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    if (part >= kForestSubsets.size() || !w.arguments)
        return;
    const ForestSubset& subset = kForestSubsets[part];
    if (w.meshTable[2 + subset.part][subset.mesh] == 0 || !w.treeIndices[subset.mesh])
        return;
    face.context->setIndexBuffer(w.treeIndices[subset.mesh].get(), DXGI_FORMAT_R16_UINT, 0);
    float cards = 0;
    std::memcpy(&cards, &w.meshTable[6][subset.mesh], 4);
    const std::array<float, 16> block = {pass.shadow ? 2.0f : 0.0f,
                                         pass.shadow ? float(pass.cascade) : 0.0f,
                                         0.0f,
                                         float(treeBucketBase(subset.bucket)),
                                         float(w.meshTable[1][subset.mesh]),
                                         float(subset.mesh),
                                         0.34f,
                                         float(w.meshTable[7][0]),
                                         cards,
                                         1.0f,
                                         0.0f,
                                         float(w.meshTable[0][subset.mesh]),
                                         0.0f,
                                         0.0f,
                                         0.0f,
                                         0.0f};
    face.uploadBuffer(w.passBlock.get(), block.data(), sizeof block);
    face.context->drawIndexedInstancedIndirect(w.arguments.get(), part * 20);
}

} // namespace qv
