// The model pass's world run: the placed models' node rows, the floor's reflection, the
// floor, the depth and opaque passes, each step under its named scope.
#include "base/format_text.h"
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/model/d3d11_model_environment_key.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/part_fade_class.h"
#include "render/model_pass/placed_model_look.h"
#include "render/present/gpu_timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint32_t kVertexBytes = 48;
constexpr uint8_t kWireframeView = 7;
constexpr uint32_t kNodeRows = 7;
constexpr uint32_t kRowBytes = 16;
constexpr uint32_t kFloorMapSide = 512;

using MaterialBlock = std::array<Float4, 43>;
using DrawBlock = std::array<Float4, 28>;
static_assert(sizeof(DrawBlock) == sizeof(ModelDrawBlock), "the per-draw block is 448 bytes");

constexpr uint32_t kMorphSlot = 107;
constexpr uint32_t kDecalSlot = 109;
constexpr uint32_t kMostMorphTargets = 8; // the programs read eight weights
constexpr std::array<float, 16> kNoShadow{};

// The material of a primitive that names none: the glTF defaults.
MaterialBlock defaultMaterial()
{
    MaterialBlock m{};
    m[0] = {1, 1, 1, 1};       // mtBase
    m[2] = {1, 1, 1, 1};       // mtPbr: metallic, roughness, normal scale, occlusion
    m[3] = {0, 0, 1, 0.5f};    // mtCoat: none, cut-off 0.5
    m[4] = {0, 1.5f, 0, 1.3f}; // mtTrans
    m[5] = {100, 400, 1, 0};   // mtIrid, specular 1, one-sided
    m[6] = {1, 1, 1, 0};       // mtSpecColour
    m[7] = {0, 0, 1, 0};       // mtAniso, detail normal scale 1
    m[8] = {500, 1500, 1, 0};  // mtBlackbody off
    return m;
}

// The per-draw block's defaults: no self-shadow, texture coordinates as they are.
DrawBlock defaultDraw()
{
    DrawBlock d{};
    d[7] = {0, 0, 0, -1}; // mdLod.w: no shadow slice
    d[8] = {1, 1, 0, 0};  // mdTexel
    d[11] = {1, 1, 1, 1}; // mdDecalFactor
    d[12] = {1, 0, 0, 0}; // mdLook: vertex colours at scale 1, no console look
    d[13] = {1, 1, 1, 1}; // mdParams: the node parameters unchanged
    d[27] = {1, 0, 0, 0}; // mdLayer: depth unscaled
    return d;
}

// A model's node rows as the floats they hold, seven float4 rows a node.
std::span<const float> nodeFloats(const D3D11PlacedModel& model)
{
    return {reinterpret_cast<const float*>(model.nodeRows.data()), model.nodeRows.size() * 4};
}

// The per-draw block of a draw that receives (or casts into) a self-shadow slice.
DrawBlock shadowedDraw(const std::array<ShadowSlice, kShadowSlices>& slices, int32_t slice)
{
    DrawBlock d = defaultDraw();
    if (slice < 0 || slice >= kShadowSlices)
        return d;
    const ShadowSlice& record = slices[size_t(slice)];
    for (size_t row = 0; row < 4; ++row)
        for (size_t k = 0; k < 4; ++k)
            d[row][k] = record.rows[row * 4 + k];
    d[7][3] = float(slice);
    d[8][3] = record.texel;
    return d;
}

// The decal a part that takes the paint sheet lays over its paint, its rows written into the
// block; none (the block left alone) when the copy has no texture for it.
D3d11ShaderResourceView* chooseDecal(const ModelAssetView& asset, const PlacedModelView& placed,
                                     const D3D11ModelCopy& copy, ModelDrawBlock& block)
{
    const DecalSource source = decalSource(asset, placed, copy.liveries.size(), copy.textures.size());
    D3d11ShaderResourceView* view = source.kind == DecalSource::Kind::livery    ? copy.liveries[source.index].get()
                                    : source.kind == DecalSource::Kind::picture ? copy.textures[source.index].get()
                                                                                : nullptr;
    if (view)
        writeDecal(asset, source, copy.textureWidths, copy.textureHeights, block);
    return view;
}

bool doubleSided(const MaterialBlock& material)
{
    return material[5][3] > 0.5f;
}

} // namespace

// How one pass draws a placed model's parts: which it takes, the states it draws them with
// and where it counts them.
struct D3D11ModelPass::PartPass {
    bool glass = false;          // the see-through parts in place of the rest (the wireframe takes both)
    bool exchangedPairs = false; // the floor's mirror: the winding reversed
    bool coarse = false;         // the floor's map and mirror: the model's coarse level, no cross-fade
    bool shadow = false;         // the shadow's rasterizer, whatever the material
    bool selfShadow = false;     // a self-shadow slice: the model's shadow level
    bool wire = false;           // the wireframe pair, whatever the material
    // -1 the parts of every fade class; 0 the steady parts alone (what the depth pass lays);
    // 1 the two levels of a cross-fade alone (the opaque parts the depth pass left out).
    int32_t classes = -1;
    int32_t cutOut = -1;             // 0 only the parts that cut nothing out, 1 only those that do; -1 both
    int32_t primitive = -1;          // one part alone (a glass entry), whatever its class; -1 all of the pass's
    bool backFaces = false;          // a glass entry's back faces, drawn with the front culled
    bool baseOnly = false;           // only the base colour's texture is bound
    bool bareDepth = false;          // a part that cuts nothing out lays depth with no pixel program
    const DrawBlock* draw = nullptr; // in place of the model's own per-draw block
    int32_t* drawCount = nullptr;
    bool mainPass = false; // its calls are among the run's calls, their triangles counted
    bool decal = false;    // it shades: each part's decal is bound, or none
};

bool D3D11ModelPass::uploadNodes(NodeBuffer& slot, std::span<const Float4> rows)
{
    const uint32_t nodes = std::max<uint32_t>(1, uint32_t((rows.size() + kNodeRows - 1) / kNodeRows));
    if (!slot.buffer || slot.capacity < nodes) {
        slot = NodeBuffer{};
        const D3d11BufferDesc desc{nodes * kNodeRows * kRowBytes, D3d11Usage::Dynamic,
                                   kBindShaderResource,           kCpuWrite,
                                   kMiscBufferStructured,         kRowBytes};
        D3d11ViewDesc view;
        view.dimension = D3d11ViewDimension::Buffer;
        view.elementCount = nodes * kNodeRows;
        if (failed(device->createBuffer(desc, nullptr, slot.buffer)) ||
            failed(device->createShaderResourceView(*slot.buffer, &view, slot.view))) {
            noteOnce("the device would not give an instance its node buffer");
            slot = NodeBuffer{};
            return false;
        }
        slot.capacity = nodes;
    }
    D3d11Mapped mapped;
    if (failed(context->map(*slot.buffer, 0, D3d11MapKind::WriteDiscard, mapped)))
        return false;
    std::memcpy(mapped.data, rows.data(), rows.size() * kRowBytes);
    context->unmap(*slot.buffer, 0);
    return true;
}

void D3D11ModelPass::beginScope(const char* name)
{
    // Each stamp marks where the step it names ended; the first marks where the first began.
    if (timing)
        timing->probe(openScope ? openScope : "models start");
    openScope = name;
    if (name)
        scopes.emplace_back(name);
}

void D3D11ModelPass::drawParts(const D3D11ModelFrame& frame, size_t index, const PartPass& pass)
{
    const D3D11PlacedModel& model = (*frame.models)[index];
    const D3D11ModelCopy& copy = *model.copy;
    D3d11Buffer* vertices = copy.vertices.get();
    const uint32_t stride = kVertexBytes;
    const uint32_t offset = 0;
    context->setVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->setIndexBuffer(copy.indices.get(), DXGI_FORMAT_R32_UINT, 0);
    D3d11ShaderResourceView* nodes = nodeBuffers[useBankB[index] ? kModelSlots + index : index].view.get();
    context->setShaderResources(ShaderStage::Vertex, kNodeSlot, 1, &nodes);
    D3d11ShaderResourceView* morph = copy.morphView ? copy.morphView.get() : objects.noMorphView.get();
    context->setShaderResources(ShaderStage::Vertex, kMorphSlot, 1, &morph);
    const int32_t slice = sliceIndices[index];
    const DrawBlock draw = pass.draw ? *pass.draw : shadowedDraw(shadowSlices, slice);
    // The model's view and filler write each primitive's block (its look, its morph weights);
    // without either, or for a block of the pass's own, one block serves every primitive.
    const bool filled = (model.filler || model.view) && !pass.draw;
    if (!filled)
        uploadBlock(objects.block(ModelBlock::draw), draw.data(), sizeof draw);
    static const MaterialBlock kDefaults = defaultMaterial();
    // The floor's map and reflection draw the model's coarse level; a cross-fade draws the
    // level it leaves and the one it brings in, each through its half of the fade's dither.
    const int32_t level = pass.coarse ? model.lodLimit : pass.selfShadow ? model.shadowDrawLevel : model.level;
    const int32_t fadeLevel = pass.coarse || level != model.level ? -1 : model.fadeLevel;
    // Runs of primitives of one material keep its block and textures bound.
    int32_t boundMaterial = -2;
    for (size_t p = 0; p < copy.primitives.size(); ++p) {
        const D3D11ModelCopy::Primitive& primitive = copy.primitives[p];
        const int32_t role = primitiveRole(primitive.level, level, fadeLevel);
        const bool alone = pass.primitive >= 0;
        // A part whose material cuts every texel away leaves no depth, shadow or colour: only
        // the wire shows it.
        if ((primitive.cutAway && !pass.wire) || (primitive.transparent != pass.glass && !pass.wire) ||
            primitive.indexCount == 0 || (!alone && role < 0) || (alone && p != size_t(pass.primitive)) ||
            (pass.classes == 0 && role != 0) || (pass.classes == 1 && role <= 0) ||
            (pass.cutOut >= 0 && primitive.cutOut != (pass.cutOut == 1)))
            continue;
        D3d11ShaderResourceView* decal = nullptr;
        if (primitive.morphTargets > kMostMorphTargets)
            noteOnce(copy.name + ": a primitive has more than eight morph targets; the first eight are drawn");
        if (filled) {
            ModelDrawBlock block;
            std::memcpy(block.data(), draw.data(), sizeof block);
            if (const ModelAssetView* asset = model.view ? model.view->asset : nullptr;
                asset && primitive.source < asset->primitives.size()) {
                const int32_t m = primitive.material;
                writePlacedLook(*model.view, asset->primitives[primitive.source], block);
                writeFadeClass(*model.view, role, block);
                writeConsoleLook(m >= 0 && size_t(m) < asset->materials.size() ? &asset->materials[size_t(m)] : nullptr,
                                 *model.view, false, block);
            }
            if (model.filler) {
                ModelDrawContext filling;
                filling.primitive = primitive.source;
                filling.role = std::max(role, 0);
                filling.level = level;
                filling.shadow = slice >= 0 && slice < kShadowSlices ? &shadowSlices[size_t(slice)].rows : &kNoShadow;
                filling.shadowIndex = slice;
                filling.shadowTexel = slice >= 0 && slice < kShadowSlices ? shadowSlices[size_t(slice)].texel : 0.0f;
                filling.morphView = copy.morphView != nullptr;
                filling.widths = copy.textureWidths;
                filling.heights = copy.textureHeights;
                filling.origin = frame.eye;
                // A posed model's nozzles are always hollow; their flames burn when the frame
                // draws the exhausts.
                filling.cavities = true;
                filling.flames = frame.exhaustsAsked;
                model.filler->fillDraw(filling, block);
            }
            if (const ModelAssetView* asset = model.view ? model.view->asset : nullptr;
                pass.decal && asset && primitive.source < asset->primitives.size() &&
                asset->primitives[primitive.source].paintSheet)
                decal = chooseDecal(*asset, *model.view, copy, block);
            uploadBlock(objects.block(ModelBlock::draw), block.data(), sizeof block);
        }
        // Without a decal the programs read none (its code 0); the device still wants a
        // texture where the program declares one.
        if (pass.decal) {
            D3d11ShaderResourceView* bound = decal ? decal : objects.clearView.get();
            context->setShaderResources(ShaderStage::Pixel, kDecalSlot, 1, &bound);
        }
        const bool named = primitive.material >= 0 && size_t(primitive.material) < model.materials.size();
        const MaterialBlock& material = named ? model.materials[size_t(primitive.material)] : kDefaults;
        // Only a pixel program reads the material's block and textures: a part drawn without
        // one binds neither (and leaves the run's binding for the next part that reads it).
        const bool bare = pass.bareDepth && !primitive.cutOut;
        if (!bare && primitive.material != boundMaterial) {
            boundMaterial = primitive.material;
            uploadBlock(objects.block(ModelBlock::material), material.data(), sizeof material);
            // The material's textures: a base-only pass keeps the base colour alone, whose
            // alpha cuts texels out.
            D3D11MaterialViews slots{};
            if (named && size_t(primitive.material) < model.materialViews.size())
                slots = model.materialViews[size_t(primitive.material)];
            // An empty slot reads as white; its sampler code 0 tells the programs to take the
            // slot's neutral value instead.
            for (D3d11ShaderResourceView*& slot : slots)
                if (!slot)
                    slot = objects.whiteView.get();
            if (pass.baseOnly)
                std::fill(slots.begin() + 1, slots.end(), nullptr);
            context->setShaderResources(ShaderStage::Pixel, kMaterialSlots, 13, slots.data());
            context->setShaderResources(ShaderStage::Pixel, kMaterialSlotsAfter, 3, slots.data() + 13);
            ++worldStatus.materialBinds;
        }
        // A depth map needs a program only where texels are cut out: the rest lay their depth
        // without one, and read no texture for each of the map's many texels.
        if (pass.shadow && primitive.cutOut)
            setPixelProgram(ModelProgram::psModelShadow);
        else if (pass.shadow)
            context->setShader(ShaderStage::Pixel, nullptr);
        // A mirrored transform turns the winding over; so does the floor's mirror.
        const bool clockwise = model.mirrored != pass.exchangedPairs;
        const ModelRasterizer pair = pass.wire ? ModelRasterizer::wireCcw
                                     : alone   ? (pass.backFaces ? ModelRasterizer::frontCcw : ModelRasterizer::backCcw)
                                     : doubleSided(material) ? ModelRasterizer::noneCcw
                                                             : ModelRasterizer::backCcw;
        context->setRasterizerState(pass.shadow ? objects.rasterizers[size_t(ModelRasterizer::shadow)].get()
                                                : objects.rasterizers[size_t(pair) + (clockwise ? 1 : 0)].get());
        context->drawIndexed(primitive.indexCount, primitive.firstIndex, 0);
        if (pass.drawCount)
            ++*pass.drawCount;
        if (pass.mainPass)
            worldStatus.triangles += primitive.indexCount / 3;
        if (pass.mainPass && role > 0)
            ++worldStatus.fadeDraws;
    }
}

void D3D11ModelPass::drawFloorReflection(const D3D11ModelFrame& frame)
{
    reflectionMade = false;
    const uint32_t w = std::max(uint32_t(frame.viewport[2]) / 2, 1u);
    const uint32_t h = std::max(uint32_t(frame.viewport[3]) / 2, 1u);
    if (!ensureTarget(w, h, DXGI_FORMAT_R16G16B16A16_FLOAT, reflectionA) ||
        !ensureTarget(w, h, DXGI_FORMAT_R16G16B16A16_FLOAT, reflectionB) || !ensureDepthTarget(w, h, reflectionDepth)) {
        noteOnce("the device would not give the floor's reflection its targets");
        return;
    }
    bindPassState();
    ModelFrame mirrored = *frame.block;
    mirrored.mfTexel[2] = 1.0f;
    mirrored.mfAo[3] = std::fmod(mirrored.mfAo[3], 4.0f);
    mirrored.mfRt10[3] = 0.0f;
    mirrored.mfViewport = {0, 0, float(w), float(h)};
    mirrored.mfShow[0] = 0.0f;
    mirrored.mfShow[2] = mirrored.mfShow[3] = 0.0f;
    mirrored.mfMisc[0] = 1.0f;
    D3d11Buffer* frameBlock = objects.block(ModelBlock::frame);
    uploadBlock(frameBlock, &mirrored, sizeof mirrored);

    const float clear[4] = {0, 0, 0, 0};
    context->clearRenderTargetView(*reflectionA.targetView, clear);
    context->clearDepthStencilView(*reflectionDepth.depthView, kClearDepth, 0.0f, 0);
    D3d11RenderTargetView* target = reflectionA.targetView.get();
    context->setRenderTargets(1, &target, reflectionDepth.depthView.get());
    const D3d11Viewport viewport{0, 0, float(w), float(h), 0, 1};
    const D3d11Rect scissor{0, 0, int32_t(w), int32_t(h)};
    context->setViewports(1, &viewport);
    context->setScissorRects(1, &scissor);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::greaterEqualWrite)].get(), 0);
    context->setInputLayout(objects.layout.get());
    context->setTopology(D3d11Topology::TriangleList);
    setVertexProgram(ModelProgram::vsModel);
    setPixelProgram(ModelProgram::psModel);
    bindSharedTextures();
    PartPass pass;
    pass.exchangedPairs = true;
    pass.coarse = true;
    pass.decal = true;
    for (size_t i = 0; i < kModelSlots; ++i)
        if (drawable[i])
            drawParts(frame, i, pass);
    context->setRenderTargets(0, nullptr, nullptr);

    // Blurred across, then down, by the floor's roughness.
    D3d11ShaderResourceView* source = reflectionA.shaderView.get();
    mirrored.mfPhoto[3] = 0.0f;
    uploadBlock(frameBlock, &mirrored, sizeof mirrored);
    context->setShaderResources(ShaderStage::Pixel, kBlurSourceSlot, 1, &source);
    drawFullScreenTo(reflectionB.targetView.get(), w, h, ModelProgram::psBlur, nullptr);
    source = reflectionB.shaderView.get();
    mirrored.mfPhoto[3] = 1.0f;
    uploadBlock(frameBlock, &mirrored, sizeof mirrored);
    context->setShaderResources(ShaderStage::Pixel, kBlurSourceSlot, 1, &source);
    drawFullScreenTo(reflectionA.targetView.get(), w, h, ModelProgram::psBlur, nullptr);
    D3d11ShaderResourceView* const none = nullptr;
    context->setShaderResources(ShaderStage::Pixel, kBlurSourceSlot, 1, &none);

    uploadBlock(frameBlock, frame.block, sizeof(ModelFrame));
    reflectionMade = true;
}

void D3D11ModelPass::bindDepthMapState(uint32_t side)
{
    const D3d11Viewport viewport{0, 0, float(side), float(side), 0, 1};
    const D3d11Rect scissor{0, 0, int32_t(side), int32_t(side)};
    context->setViewports(1, &viewport);
    context->setScissorRects(1, &scissor);
    context->setInputLayout(objects.layout.get());
    context->setTopology(D3d11Topology::TriangleList);
    setVertexProgram(ModelProgram::vsModelShadow);
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::lessWrite)].get(), 0);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
}

void D3D11ModelPass::drawFloorMap(const D3D11ModelFrame& frame)
{
    floorMapMade = false;
    if (!frame.floorAsked || !frame.models || frame.models->empty() || !drawable[0])
        return;
    if (!ensureDepthTarget(kFloorMapSide, kFloorMapSide, floorMap)) {
        noteOnce("the device would not give the floor its map");
        return;
    }
    // The map covers the first model's sphere, seen from below, relative to the camera.
    const D3D11PlacedModel& model = (*frame.models)[0];
    std::array<double, 3> c = model.centre;
    if (!model.hasBounds && model.nodeRows.size() >= 3)
        c = {model.nodeRows[0][3], model.nodeRows[1][3], model.nodeRows[2][3]};
    const double r = model.hasBounds ? model.radius : 1.0;
    const double g = std::max(1.05 * r, 0.001);
    const double floorY = frame.block->mfTexel[3]; // the floor's height relative to the camera
    floorMapRows[0] = {float(1.0 / g), 0.0f, 0.0f, float(-c[0] / g)};
    floorMapRows[1] = {0.0f, 0.0f, float(1.0 / g), float(-c[2] / g)};
    DrawBlock draw = defaultDraw();
    draw[0] = floorMapRows[0];
    draw[1] = floorMapRows[1];
    draw[2] = {0.0f, float(-1.0 / (2.0 * g)), 0.0f, float(floorY / (2.0 * g))};
    draw[3] = {0.0f, 0.0f, 0.0f, 1.0f};

    bindPassState();
    context->clearDepthStencilView(*floorMap.depthView, kClearDepth, 1.0f, 0);
    context->setRenderTargets(0, nullptr, floorMap.depthView.get());
    bindDepthMapState(kFloorMapSide);
    PartPass pass;
    pass.shadow = true;
    pass.coarse = true;
    pass.baseOnly = true;
    pass.bareDepth = true;
    pass.draw = &draw;
    drawParts(frame, 0, pass);
    context->setRenderTargets(0, nullptr, nullptr);
    floorMapMade = true;
    worldStatus.floor = strprintf("at %f (world y), its map from below %u square", double(frame.floorHeight),
                                  unsigned(kFloorMapSide));
}

void D3D11ModelPass::drawFloor()
{
    // The floor takes the first model's shadow, and reads the floor map by its two rows.
    DrawBlock draw = shadowedDraw(shadowSlices, sliceIndices[0]);
    if (floorMapMade) {
        draw[4] = floorMapRows[0]; // mdMorph0
        draw[5] = floorMapRows[1]; // mdMorph1
    }
    uploadBlock(objects.block(ModelBlock::draw), draw.data(), sizeof draw);
    D3d11ShaderResourceView* reflection = reflectionMade ? reflectionA.shaderView.get() : objects.clearView.get();
    context->setShaderResources(ShaderStage::Pixel, kReflectSlot, 1, &reflection);
    D3d11ShaderResourceView* map = floorMapMade ? floorMap.shaderView.get() : objects.farDepthView.get();
    context->setShaderResources(ShaderStage::Pixel, kFloorMapSlot, 1, &map);
    drawFullScreen(ModelProgram::psFloor, ModelDepth::greaterEqualWrite, ModelProgram::vsModelFull);
    ++worldStatus.totalDraws;
    ++worldStatus.triangles; // one triangle over the screen
    D3d11ShaderResourceView* const none[2] = {};
    context->setShaderResources(ShaderStage::Pixel, kReflectSlot, 2, none);
}

void D3D11ModelPass::drawModelSequence(const D3D11ModelFrame& frame, size_t count)
{
    surveyModels(frame, count);
    samples = std::max(frame.samples, 1u);
    beginScope("models backdrop");
    occlusionMade = false;
    bindPassState();
    bindSharedTextures();
    D3d11RenderTargetView* const targets[2] = {frame.colour, frame.layer};
    context->setRenderTargets(frame.layer ? 2 : 1, targets, frame.depth);
    setViewport(frame);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    context->setTopology(D3d11Topology::TriangleList);
    if (frame.photo) {
        context->setShaderResources(ShaderStage::Pixel, kPhotoSlot, 1, &frame.photo);
        drawFullScreen(ModelProgram::psPhotoBackdrop, ModelDepth::alwaysWrite, ModelProgram::vsModelBackdrop);
        worldStatus.backdrop = frame.photoName + " behind";
        if (frame.photoBlend < 1.0f)
            worldStatus.backdrop += strprintf(", over the model at %f", double(1.0f - frame.photoBlend));
        if (frame.edgesAsked)
            worldStatus.backdrop += ", edges drawn";
    } else if (frame.backdropAsked) {
        drawFullScreen(ModelProgram::psModelBackdrop, ModelDepth::alwaysWrite, ModelProgram::vsModelBackdrop);
    }
    if (frame.floorAsked)
        drawFloor();

    // The depth first, so the shading runs once a pixel: when the survey found something
    // opaque to shade (or a debug view).
    beginScope("models depth");
    context->setRenderTargets(0, nullptr, frame.depth);
    context->setInputLayout(objects.layout.get());
    setVertexProgram(ModelProgram::vsModel);
    context->setShader(ShaderStage::Pixel, nullptr);
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::greaterEqualWrite)].get(), 0);
    if (depthPrepass) {
        // Pass 0 lays the depth of what cuts nothing out; pass 1, when some model cuts texels
        // out, lays the rest through the program that discards them.
        PartPass depthPass;
        depthPass.baseOnly = true;
        depthPass.bareDepth = true;
        depthPass.drawCount = &worldStatus.depthDraws;
        depthPass.mainPass = true;
        depthPass.classes = 0;
        depthPass.cutOut = 0;
        for (size_t i = 0; i < count; ++i)
            if (drawable[i])
                drawParts(frame, i, depthPass);
        if (anyCutOut(frame, count)) {
            setPixelProgram(ModelProgram::psModelDepthCut);
            depthPass.cutOut = 1;
            for (size_t i = 0; i < count; ++i)
                if (drawable[i])
                    drawParts(frame, i, depthPass);
        }
    }
    beginScope("models depth resolve");
    context->setRenderTargets(0, nullptr, nullptr);
    // Without the depth laid first the occlusion has nothing of the models to read.
    const uint32_t wanted = frame.viewMode == kWireframeView || !depthPrepass ? 0u
                                                                              : uint32_t(frame.block->mfAo[3]) & 3u;
    if (wanted != 0 && drawModelOcclusion(frame)) {
        // Bit 2 tells the programs that the occlusion texture holds a result.
        ModelFrame withOcclusion = *frame.block;
        withOcclusion.mfAo[3] = float(wanted + 4);
        uploadBlock(objects.block(ModelBlock::frame), &withOcclusion, sizeof withOcclusion);
        occlusionMade = true;
        D3d11ShaderResourceView* made = occlusion.shaderView.get();
        context->setShaderResources(ShaderStage::Pixel, kOcclusionSlot, 1, &made);
        worldStatus.occlusion = strprintf("%s%s%s over %ldx%ld", (wanted & 1u) ? "occlusion (GTAO) " : "",
                                          wanted == 3u ? "and " : "", (wanted & 2u) ? "contact shadows" : "",
                                          long(occlusionRect[2] - occlusionRect[0]),
                                          long(occlusionRect[3] - occlusionRect[1]));
    } else if (wanted != 0) {
        worldStatus.occlusion = "wanted, not made";
    }
    beginScope("models opaque barriers");
    context->setRenderTargets(frame.layer ? 2 : 1, targets, frame.depth);
    setViewport(frame);
    bindSharedTextures();
    if (frame.photo)
        context->setShaderResources(ShaderStage::Pixel, kPhotoSlot, 1, &frame.photo);
    context->setInputLayout(objects.layout.get());
    context->setTopology(D3d11Topology::TriangleList);
    setVertexProgram(ModelProgram::vsModel);
    setPixelProgram(ModelProgram::psModel);

    beginScope("models opaque");
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::greaterEqual)].get(), 0);
    // What the depth pass laid is shaded where its depth equals; the two levels of a
    // cross-fade, which the depth pass leaves out, lay their own depth as they shade.
    PartPass opaque;
    opaque.drawCount = &worldStatus.opaqueDraws;
    opaque.mainPass = true;
    opaque.decal = true;
    opaque.classes = depthPrepass ? 0 : -1;
    for (size_t i = 0; i < count; ++i)
        if (drawable[i]) {
            drawParts(frame, i, opaque);
            ++worldStatus.modelsDrawn;
        }
    if (depthPrepass) {
        context->setDepthStencilState(objects.depths[size_t(ModelDepth::greaterEqualWrite)].get(), 0);
        opaque.classes = 1;
        for (size_t i = 0; i < count; ++i)
            if (drawable[i])
                drawParts(frame, i, opaque);
    }
    worldStatus.totalDraws += worldStatus.opaqueDraws + worldStatus.depthDraws;
    if (frame.viewMode == kWireframeView) {
        beginScope("models wireframe");
        context->setDepthStencilState(objects.depths[size_t(ModelDepth::greaterEqual)].get(), 0);
        setPixelProgram(ModelProgram::psModelWire);
        PartPass wire;
        wire.wire = true;
        wire.drawCount = &worldStatus.wireframeDraws;
        for (size_t i = 0; i < count; ++i)
            if (drawable[i])
                drawParts(frame, i, wire);
    }
    beginScope("models glass");
    drawGlass(frame, count);
    beginScope("models exhausts");
    if (frame.exhaustsAsked && frame.viewMode == 0)
        drawExhausts(frame);
    beginScope("models over");
    if ((frame.edgesAsked || frame.lensAsked || (frame.photoOverAsked && frame.photo)) && frame.depth)
        drawOver(frame);
    if (frame.lensAsked)
        worldStatus.depthOfField = strprintf("f/%.1f focused at %.2f m, circles to %.0f pixels", double(frame.fNumber),
                                             frame.metresPerUnit * frame.block->mfLens[1],
                                             double(frame.block->mfLens[2]));
}

void D3D11ModelPass::drawOver(const D3D11ModelFrame& frame)
{
    context->setRenderTargets(0, nullptr, nullptr);
    const bool depthReady = screenDepthByHaze ? screenDepthReady : bindScreenDepth(frame);
    bindPassState();
    D3d11ShaderResourceView* depthView = screenDepth.shaderView.get();
    if (frame.photoOverAsked && frame.photo) {
        // The photo cross-faded over what the models drew, by 1 - blend.
        context->setRenderTargets(1, &frame.colour, frame.depth);
        setViewport(frame);
        const float keep = std::clamp(frame.photoBlend, 0.0f, 1.0f);
        const float factor[4] = {keep, keep, keep, keep};
        context->setShaderResources(ShaderStage::Pixel, kPhotoSlot, 1, &frame.photo);
        context->setBlendState(objects.blends[size_t(ModelBlend::crossfade)].get(), factor, 0xFFFFFFFF);
        drawFullScreen(ModelProgram::psPhotoOver, ModelDepth::less, ModelProgram::vsModelFull);
        context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    }
    if (frame.edgesAsked && depthReady) {
        context->setRenderTargets(1, &frame.colour, nullptr);
        setViewport(frame);
        context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &depthView);
        context->setBlendState(objects.blends[size_t(ModelBlend::alpha)].get(), nullptr, 0xFFFFFFFF);
        drawFullScreen(ModelProgram::psEdges, ModelDepth::off, ModelProgram::vsModelFull);
        context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    }
    if (frame.lensAsked && depthReady && frame.picture && copyPicture(frame)) {
        context->setRenderTargets(1, &frame.colour, nullptr);
        setViewport(frame);
        D3d11ShaderResourceView* const read[2] = {depthView, pictureCopyView.get()};
        context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 2, read);
        context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
        drawFullScreen(ModelProgram::psDof, ModelDepth::off, ModelProgram::vsModelFull);
    }
    D3d11ShaderResourceView* const none[2] = {};
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 2, none);
}

bool D3D11ModelPass::anyCutOut(const D3D11ModelFrame& frame, size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        if (drawable[i])
            for (const D3D11ModelCopy::Primitive& primitive : (*frame.models)[i].copy->primitives)
                if (primitive.cutOut && !primitive.transparent && !primitive.cutAway)
                    return true;
    return false;
}

std::vector<D3D11ModelPass::GlassEntry> D3D11ModelPass::sortGlass(const D3D11ModelFrame& frame, size_t count) const
{
    // Far parts first, so that nearer glass lies over farther; a part's distance is its
    // bounds' centre from the eye, else its model's sphere centre or first node's place.
    struct Part {
        double distance = 0.0;
        GlassEntry entry;
    };
    std::vector<Part> parts;
    for (size_t i = 0; i < count; ++i) {
        if (!drawable[i])
            continue;
        const D3D11PlacedModel& model = (*frame.models)[i];
        std::array<double, 3> whole = model.centre;
        if (!model.hasBounds && model.nodeRows.size() >= 3)
            whole = {model.nodeRows[0][3], model.nodeRows[1][3], model.nodeRows[2][3]};
        for (size_t p = 0; p < model.copy->primitives.size(); ++p) {
            const D3D11ModelCopy::Primitive& primitive = model.copy->primitives[p];
            if (!primitive.transparent || primitive.indexCount == 0 ||
                (primitive.level >= 0 && primitive.level != model.level))
                continue;
            const std::array<double, 3>& at = p < model.partCentres.size() ? model.partCentres[p] : whole;
            const double distance = at[0] * at[0] + at[1] * at[1] + at[2] * at[2];
            const bool named = primitive.material >= 0 && size_t(primitive.material) < model.materials.size();
            // A double-sided glass shows its far side through its near one.
            if (named && doubleSided(model.materials[size_t(primitive.material)]))
                parts.push_back({distance, {uint32_t(i), uint32_t(p), true}});
            parts.push_back({distance, {uint32_t(i), uint32_t(p), false}});
        }
    }
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.distance > b.distance; });
    std::vector<GlassEntry> entries;
    entries.reserve(parts.size());
    for (const Part& part : parts)
        entries.push_back(part.entry);
    return entries;
}

void D3D11ModelPass::drawGlass(const D3D11ModelFrame& frame, size_t count)
{
    glassList = sortGlass(frame, count);
    const std::vector<GlassEntry>& entries = glassList;
    if (entries.empty())
        return;
    bool copied = false;
    for (const GlassEntry& entry : entries)
        if ((*frame.models)[entry.model].copy->primitives[entry.primitive].readsBehind) {
            copied = frame.picture && copyPicture(frame);
            break;
        }
    context->setRenderTargets(1, &frame.colour, frame.depth);
    setViewport(frame);
    bindSharedTextures();
    D3d11ShaderResourceView* behind = copied ? pictureCopyView.get() : nullptr;
    context->setShaderResources(ShaderStage::Pixel, kPictureSlot, 1, &behind);
    context->setBlendState(objects.blends[size_t(ModelBlend::glass)].get(), nullptr, 0xFFFFFFFF);
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::greaterEqual)].get(), 0);
    context->setInputLayout(objects.layout.get());
    context->setTopology(D3d11Topology::TriangleList);
    setVertexProgram(ModelProgram::vsModel);
    setPixelProgram(ModelProgram::psModelTransparent);
    for (const GlassEntry& entry : entries) {
        PartPass pass;
        pass.glass = true;
        pass.decal = true;
        pass.primitive = int32_t(entry.primitive);
        pass.backFaces = entry.backFaces;
        pass.drawCount = entry.backFaces ? nullptr : &worldStatus.glassDraws;
        drawParts(frame, entry.model, pass);
    }
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    D3d11ShaderResourceView* const none = nullptr;
    context->setShaderResources(ShaderStage::Pixel, kPictureSlot, 1, &none);
}

bool D3D11ModelPass::ensureShadowMap(int32_t slices, uint32_t side)
{
    const int32_t n = std::clamp(slices, 1, kShadowSlices);
    if (shadowMap && shadowSlicesMade >= n && shadowSideMade == side)
        return true;
    shadowMap.reset();
    shadowView.reset();
    for (auto& view : shadowSliceViews)
        view.reset();
    shadowSlicesMade = 0;
    shadowSideMade = 0;
    D3d11Texture2DDesc desc;
    desc.width = desc.height = side;
    desc.arraySize = uint32_t(n);
    desc.format = DXGI_FORMAT_R32_TYPELESS;
    desc.bindFlags = kBindDepthStencil | kBindShaderResource;
    D3d11ViewDesc array;
    array.format = DXGI_FORMAT_R32_FLOAT;
    array.dimension = D3d11ViewDimension::Texture2DArray;
    if (failed(device->createTexture2D(desc, nullptr, shadowMap)) ||
        failed(device->createShaderResourceView(*shadowMap, &array, shadowView)))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        D3d11ViewDesc one;
        one.format = DXGI_FORMAT_D32_FLOAT;
        one.dimension = D3d11ViewDimension::Texture2DArray;
        one.firstSlice = uint32_t(i);
        one.sliceCount = 1;
        if (failed(device->createDepthStencilView(*shadowMap, &one, shadowSliceViews[size_t(i)])))
            return false;
    }
    shadowSlicesMade = n;
    shadowSideMade = side;
    shadowMarks.madeAgain();
    shadowKeep.madeAgain();
    return true;
}

void D3D11ModelPass::drawSelfShadows(const D3D11ModelFrame& frame)
{
    std::vector<ShadowCaster> casters;
    std::vector<ShadowSphere> spheres;
    const size_t count = std::min(frame.models->size(), kModelSlots);
    for (size_t i = 0; i < count; ++i) {
        const D3D11PlacedModel& model = (*frame.models)[i];
        casters.push_back({drawable[i] != 0, model.sharesShadowWith});
        spheres.push_back({model.centre, model.radius, model.view && model.view->asset});
    }
    const int32_t slices = assignShadowSlices(casters, sliceIndices);
    if (slices == 0)
        return;
    const uint32_t side = std::max<uint32_t>(frame.shadowSide, 1);
    if (!ensureShadowMap(slices, side)) {
        noteOnce("the device would not give the self-shadow its map");
        sliceIndices.fill(-1);
        return;
    }
    const Float4& sun = frame.block->mfSun;
    const ShadowBasis basis = shadowBasis({sun[0], sun[1], sun[2]});
    bindPassState();
    bindDepthMapState(side);
    D3d11ShaderResourceView* const none = nullptr;
    context->setShaderResources(ShaderStage::Pixel, 106, 1, &none);
    PartPass pass;
    pass.shadow = true;
    pass.selfShadow = true;
    pass.baseOnly = true;
    pass.bareDepth = true;
    pass.drawCount = &worldStatus.shadowDraws;
    const std::array<double, 3> eye{}; // the rows and bounds are relative to the camera
    // The floor reads the first model's slice anywhere, and while it is drawn (its mirrored
    // models too) each slice is cleared whole; else only around where its models' shading
    // reads it.
    const bool wholeClear = frame.floorAsked;
    // Each slice is fitted and drawn once, from the first model that holds it.
    std::array<bool, kShadowSlices> drawn{};
    for (size_t owner = 0; owner < count; ++owner) {
        const int32_t slice = sliceIndices[owner];
        if (!drawable[owner] || slice < 0 || drawn[size_t(slice)])
            continue;
        drawn[size_t(slice)] = true;
        shadowSlices[size_t(slice)] = fitShadowSlice(spheres, owner, sliceIndices, eye, basis, side);
        const std::array<float, 16>& sliceRows = shadowSlices[size_t(slice)].rows;
        // A slice drawn from the same inputs as the last time holds what they would draw.
        ShadowSliceInputs inputs;
        for (size_t j = 0; j < count; ++j)
            if (drawable[j] && sliceIndices[j] == slice) {
                const D3D11PlacedModel& model = (*frame.models)[j];
                inputs.add(model.view, model.copy, model.shadowDrawLevel, nodeFloats(model), sliceRows);
                if (j == 0 && model.view)
                    worldStatus.selfShadow = shadowLevelNote(*model.view);
            }
        if (shadowKeep.holds(size_t(slice), inputs) && shadowMarks.keptServes(size_t(slice), wholeClear)) {
            ++worldStatus.shadowsKept;
            continue;
        }
        D3d11DepthStencilView* target = shadowSliceViews[size_t(slice)].get();
        SliceReach reach = shadingReach(side);
        for (size_t j = 0; j < count; ++j)
            if (drawable[j] && sliceIndices[j] == slice)
                reach.add((*frame.models)[j].copy->nodeBoxes, nodeFloats((*frame.models)[j]), sliceRows);
        const bool reached = !reach.empty();
        // A slice that no draw reached since its last clear holds the far depth already.
        // Read around its draws' reach alone, it is cleared there by a draw of the far depth:
        // the device clears no depth by rectangles, and a whole clear writes the whole slice.
        context->setRenderTargets(0, nullptr, target);
        if (shadowMarks.clearsBefore(size_t(slice), wholeClear, reached)) {
            if (wholeClear) {
                context->clearDepthStencilView(*target, kClearDepth, 1.0f, 0);
            } else {
                drawFarDepth(reach.rects(), side);
                bindDepthMapState(side);
            }
            ++worldStatus.shadowClears;
        }
        for (size_t j = 0; j < count; ++j)
            if (drawable[j] && sliceIndices[j] == slice)
                drawParts(frame, j, pass);
        shadowMarks.drawn(size_t(slice), reached, wholeClear);
        shadowKeep.drawn(size_t(slice), std::move(inputs), true);
    }
    context->setRenderTargets(0, nullptr, nullptr);
}

bool D3D11ModelPass::drawModelOcclusion(const D3D11ModelFrame& frame)
{
    if (!bindScreenDepth(frame))
        return false;
    beginScope("models occlusion");
    if (!ensureTarget(screenDepth.width, screenDepth.height, DXGI_FORMAT_R8G8_UNORM, rawOcclusion) ||
        !ensureTarget(screenDepth.width, screenDepth.height, DXGI_FORMAT_R8G8_UNORM, occlusion)) {
        noteOnce("the device would not give the occlusion its targets");
        return false;
    }
    const D3d11Rect rect{occlusionRect[0], occlusionRect[1], occlusionRect[2], occlusionRect[3]};
    D3d11ShaderResourceView* depthView = screenDepth.shaderView.get();
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &depthView);
    drawFullScreenTo(rawOcclusion.targetView.get(), screenDepth.width, screenDepth.height, ModelProgram::psAo, &rect);
    beginScope("models occlusion blur");
    D3d11ShaderResourceView* raw = rawOcclusion.shaderView.get();
    context->setShaderResources(ShaderStage::Pixel, kRawOcclusionSlot, 1, &raw);
    drawFullScreenTo(occlusion.targetView.get(), screenDepth.width, screenDepth.height, ModelProgram::psAoBlur, &rect);
    D3d11ShaderResourceView* const none[5] = {};
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 5, none);
    return true;
}

void D3D11ModelPass::unbindModelSlots()
{
    D3d11ShaderResourceView* const none[34] = {};
    context->setShaderResources(ShaderStage::Pixel, 90, 34, none);
    context->setShaderResources(ShaderStage::Vertex, 107, 4, none);
    context->setRenderTargets(0, nullptr, nullptr);
}

void D3D11ModelPass::drawModels(D3d11Device* lentDevice, D3d11Context* lentContext, const D3D11ModelFrame& frame)
{
    device = lentDevice;
    context = lentContext;
    timing = frame.timing;
    ++frameCounter;
    worldStatus = Status{};
    glassList.clear();
    screenDepthReady = false;
    screenDepthByHaze = false;
    scopes.clear();
    if (!ensureResources()) {
        worldStatus.reason = error;
        return;
    }
    if (!frame.block) {
        worldStatus.reason = "the frame has no block to draw by";
        return;
    }
    const size_t handed = frame.models ? frame.models->size() : 0;
    noteModelsHanded(handed);
    trimModelCopies();
    trimTextureCache();
    const size_t count = std::min(handed, kModelSlots);
    worldFrameBlock = *frame.block;
    uploadBlock(objects.block(ModelBlock::frame), frame.block, sizeof(ModelFrame));

    if (frame.studio.size() >= kModelStudioBytes)
        uploadBlock(objects.block(ModelBlock::studio), frame.studio.data(), kModelStudioBytes);

    beginScope("models environment");
    drawEnvironment(frame);
    beginScope("models shadows");
    drawable.fill(0);
    for (size_t i = 0; i < count; ++i) {
        const D3D11PlacedModel& model = (*frame.models)[i];
        drawable[i] = model.copy && model.copy->vertices && model.copy->indices &&
                      uploadNodes(nodeBuffers[i], model.nodeRows);
    }
    drawSelfShadows(frame);
    beginScope("models floor map");
    drawFloorMap(frame);
    beginScope("models reflection");
    if (frame.floorAsked && frame.reflectionAsked && frame.viewMode == 0)
        drawFloorReflection(frame);

    drawModelSequence(frame, count);
    beginScope(nullptr);

    unbindModelSlots();
    worldStatus.drawn = true;
    lastWorldFrame = frameCounter;
}

} // namespace qv
