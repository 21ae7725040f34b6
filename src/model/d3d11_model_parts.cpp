// The part loop of the Direct3D 11 model passes: per draw item one ModelDraw block written
// by a discarding map, material textures and the blend state bound only when they change.
#include "model/d3d11_model_parts.h"

#include "base/time_units.h"

#include <algorithm>
#include <cstring>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr int32_t kNoMaterial = -2; // before the first item: any item's material differs

ModelDraw::Row matrixRow(const D3D11ModelParts::Matrix& m, int row)
{
    return {m[row], m[4 + row], m[8 + row], m[12 + row]};
}

// The class of an item's level: 0 steady, 1 the level shown while fading, 2 the level faded
// to, -1 another level.
int32_t fadeClassOf(int32_t level, int32_t lodA, int32_t lodB)
{
    if (level == -1)
        return 0;
    if (level == lodA)
        return lodB >= 0 ? 1 : 0;
    if (lodB >= 0 && level == lodB)
        return 2;
    return -1;
}

const ModelAsset::MaterialInfo* materialOf(const ModelAsset& asset, int32_t index)
{
    return index >= 0 && size_t(index) < asset.materials.size() ? &asset.materials[size_t(index)] : nullptr;
}

template <class List>
auto entryAt(const List& list, int32_t index) -> decltype(&list[0])
{
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

bool writeBlock(D3d11Context& context, D3d11Buffer& buffer, const void* data, size_t bytes)
{
    D3d11Mapped mapped;
    if (context.map(buffer, 0, D3d11MapKind::WriteDiscard, mapped) != Result::Ok)
        return false;
    std::memcpy(mapped.data, data, bytes);
    context.unmap(buffer, 0);
    return true;
}

} // namespace

bool D3D11ModelParts::start(D3d11Device& deviceIn, D3d11Context& contextIn, std::string& reason)
{
    device = &deviceIn;
    context = &contextIn;
    const D3d11BufferDesc drawDesc{sizeof(ModelDraw), D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0};
    const D3d11BufferDesc materialDesc{kMaterialRows * 16, D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0};
    if (device->createBuffer(drawDesc, nullptr, drawBuffer_) != Result::Ok ||
        device->createBuffer(materialDesc, nullptr, materialBuffer_) != Result::Ok) {
        reason = "the device would not give the model passes their constant buffers";
        return false;
    }
    D3d11BlendDesc plain;
    D3d11BlendDesc blended;
    blended.targets[0] = {true,
                          D3d11Blend::SrcAlpha,
                          D3d11Blend::InvSrcAlpha,
                          D3d11BlendOp::Add,
                          D3d11Blend::One,
                          D3d11Blend::InvSrcAlpha,
                          D3d11BlendOp::Add,
                          0xF};
    if (device->createBlendState(plain, defaultBlend_) != Result::Ok ||
        device->createBlendState(blended, consoleBlend_) != Result::Ok) {
        reason = "the device would not give the model passes their blend states";
        return false;
    }
    slotLights.fill(-1);
    return true;
}

bool D3D11ModelParts::writeNodeMatrices(uint32_t slot, const std::vector<Matrix>& nodes, std::string& reason)
{
    slot = std::min(slot, kSlots - 1);
    if (!device) {
        reason = "the model passes have no device to write node matrices to";
        return false;
    }
    if (nodes.empty() || nodes.size() > (UINT32_MAX / 16) / kNodeRows) {
        reason = "the model in slot " + std::to_string(slot) + " has " + std::to_string(nodes.size()) +
                 " node matrices, which the model passes cannot hold";
        return false;
    }
    std::vector<ModelDraw::Row> rows(nodes.size() * kNodeRows);
    for (size_t n = 0; n < nodes.size(); ++n)
        for (int r = 0; r < 3; ++r)
            rows[n * kNodeRows + size_t(r)] = matrixRow(nodes[n], r);
    const uint8_t bank = uint8_t(bank_[slot] ^ 1u);
    const D3d11BufferDesc desc{
        uint32_t(rows.size() * 16), D3d11Usage::Immutable, kBindShaderResource, 0, kMiscBufferStructured, 16};
    const D3d11InitialData initial{rows.data(), 0, 0};
    Ref<D3d11Buffer> buffer;
    Ref<D3d11ShaderResourceView> view;
    D3d11ViewDesc viewDesc;
    viewDesc.dimension = D3d11ViewDimension::Buffer;
    viewDesc.elementCount = uint32_t(rows.size());
    if (device->createBuffer(desc, &initial, buffer) != Result::Ok ||
        device->createShaderResourceView(*buffer, &viewDesc, view) != Result::Ok) {
        reason = "the device would not take the node matrices of the model in slot " + std::to_string(slot);
        return false;
    }
    nodeBuffers_[bank][slot] = buffer;
    nodeViews_[bank][slot] = view;
    bank_[slot] = bank;
    return true;
}

void D3D11ModelParts::noteOnce(const std::string& text)
{
    if (std::find(notes.begin(), notes.end(), text) == notes.end())
        notes.push_back(text);
}

bool D3D11ModelParts::drawsItem(Member member, const ModelAsset& asset, const ModelAsset::Group& group,
                                int32_t fadeClass, const PassFilter& filter) const
{
    const ModelAsset::MaterialInfo* material = materialOf(asset, group.material);
    const bool blended = material && material->blended;
    if (blended && member != Member::Wireframe)
        return false;
    const bool masked = material && material->material.alphaMode == gltf::AlphaMode::Mask;
    switch (member) {
    case Member::Depth:
        if (!filter.depthPrePass || fadeClass != 0 || (masked && !filter.masksInDepth))
            return false;
        return filter.subPass == (masked ? 1 : 0);
    case Member::Opaque: {
        const bool drewInDepth = filter.depthPrePass && fadeClass == 0 && !(masked && !filter.masksInDepth);
        return drewInDepth == (filter.subPass == 0);
    }
    default: return true;
    }
}

void D3D11ModelParts::fillConstants(const PartModel& model, const ModelUpload& upload, const ModelAsset::Group& group,
                                    int32_t fadeClass, const PartPass& pass, uint32_t slot, bool morphs,
                                    ModelDraw& draw) const
{
    const ModelAsset& asset = *model.asset;
    const int32_t lightSlot = slotLights[std::min(slot, kSlots - 1)];
    const ShadowSlot* shadow = lightSlot >= 0 && size_t(lightSlot) < shadowSlots.size()
                                   ? &shadowSlots[size_t(lightSlot)]
                                   : nullptr;
    const Matrix zero{};
    const Matrix& matrix = pass.shadowMatrix ? *pass.shadowMatrix : shadow ? shadow->matrix : zero;
    draw.mdShadow0 = matrixRow(matrix, 0);
    draw.mdShadow1 = matrixRow(matrix, 1);
    draw.mdShadow2 = matrixRow(matrix, 2);
    draw.mdShadow3 = matrixRow(matrix, 3);

    const ModelAsset::Piece* piece = entryAt(asset.pieces, group.alonePiece);
    int32_t targets = 0;
    if (piece && morphs) {
        targets = std::min(piece->targetCount, 8);
        const gltf::Mesh* mesh = entryAt(asset.gltf.meshes, piece->mesh);
        for (int32_t k = 0; k < targets; ++k) {
            const size_t at = size_t(piece->weightBase) + size_t(k);
            float weight = 0;
            if (!model.weights.empty())
                weight = at < model.weights.size() ? model.weights[at] : 0.0f;
            else if (mesh && size_t(k) < mesh->weights.size())
                weight = mesh->weights[size_t(k)];
            (k < 4 ? draw.mdMorph0 : draw.mdMorph1)[size_t(k % 4)] = weight;
        }
    }
    draw.mdInfo = {piece ? float(piece->morphBase) : 0.0f, piece ? float(piece->vertexCount) : 0.0f, float(targets),
                   group.mirrored ? -1.0f : 1.0f};
    draw.mdLod = {model.fade, float(std::max(fadeClass, 0)), float(group.level == -1 ? pass.lodA : group.level),
                  float(shadow ? lightSlot : -1)};

    const ModelAsset::MaterialInfo* material = materialOf(asset, group.material);
    const int32_t first = material ? material->slotImage[0] : -1;
    const uint32_t* width = entryAt(upload.widths, first);
    const uint32_t* height = entryAt(upload.heights, first);
    draw.mdTexel = {width ? float(*width) : 0.0f, height ? float(*height) : 0.0f, model.scale,
                    shadow ? shadow->texel : 0.0f};
    draw.mdLook[0] = group.hasColours ? model.colourScale : 1.0f;
    draw.mdLook[1] = model.baseColourOnly ? 1.0f : 0.0f;
    draw.mdCavity = model.lights;
    if (material)
        draw.mdLayer = {1.0f + float(material->depthLayer) / 16384.0f, material->depthPull * model.scale, 0, 0};
}

void D3D11ModelParts::materialTextures(const ModelUpload& upload, const ModelAsset::MaterialInfo* material,
                                       const std::vector<View>* painted, const PaintTextures* paint, bool baseOnly)
{
    std::array<ModelDraw::Row, kMaterialRows> block{};
    std::array<D3d11ShaderResourceView*, 16> views{};
    if (material) {
        std::copy(std::begin(material->material.baseColorFactor), std::end(material->material.baseColorFactor),
                  block[0].begin());
        const int slots = baseOnly ? 1 : 16;
        for (int s = 0; s < slots; ++s) {
            const int32_t use = material->slotImage[s];
            const View* view = nullptr;
            if (painted && paint) {
                const auto at = std::find(paint->imageUses.begin(), paint->imageUses.end(), use);
                if (at != paint->imageUses.end())
                    view = entryAt(*painted, int32_t(at - paint->imageUses.begin()));
                if (view && !*view)
                    view = nullptr;
            }
            if (!view)
                view = entryAt(upload.textures, use);
            views[size_t(s)] = view ? view->get() : nullptr;
            // The material rows' slot table: whether the slot's texture is bound, and its sampler.
            block[11 + size_t(s) * 2] = {views[size_t(s)] ? 1.0f : 0.0f,
                                         float(material->slotSampler[s] + (material->slotNearest[s] ? 16 : 0)), 0, 0};
        }
    }
    if (writeBlock(*context, *materialBuffer_, block.data(), sizeof block))
        context->setConstantBuffers(ShaderStage::Pixel, kMaterialRegister, 1, std::array{materialBuffer_.get()}.data());
    context->setShaderResources(ShaderStage::Pixel, kSlotRegister, 13, views.data());
    context->setShaderResources(ShaderStage::Pixel, kHighSlotRegister, 3, views.data() + 13);
}

const std::vector<D3D11ModelParts::View>* D3D11ModelParts::paintTextures(const std::shared_ptr<PaintTextures>& paint,
                                                                         uint64_t frame)
{
    if (!paint || paint->state.load(std::memory_order_acquire) != PaintTextures::Made)
        return nullptr;
    auto found = paints.entries.find(paint.get());
    if (found == paints.entries.end()) {
        const double start = monotonicMs();
        PaintEntry entry;
        entry.paint = paint;
        for (const PreparedImage& image : paint->textures) {
            uint32_t width = 0, height = 0;
            View view;
            if (device)
                view = makePreparedTexture(models, *device, image, width, height, &entry.bytes);
            entry.present.push_back(view ? 1 : 0);
            entry.views.push_back(std::move(view));
        }
        ++paints.uploaded;
        paints.ms += monotonicMs() - start;
        found = paints.entries.emplace(paint.get(), std::move(entry)).first;
    }
    found->second.lastUsed = frame;
    return &found->second.views;
}

void D3D11ModelParts::drawParts(Member member, const PartFrame& frame, const PartModel& model,
                                const ModelUpload& upload, uint32_t slot, const PartPass& pass,
                                const PassFilter* filterIn, int32_t glassItem)
{
    const PassFilter filter = filterIn ? *filterIn : PassFilter{};
    if (!context || !model.asset || !drawBuffer_)
        return;
    const ModelAsset& asset = *model.asset;
    const uint32_t lookup = std::min(slot, kSlots - 1);

    const uint32_t stride = sizeof(ModelAsset::Vertex), offset = 0;
    context->setVertexBuffers(0, 1, std::array{upload.vertexBuffer.get()}.data(), &stride, &offset);
    context->setIndexBuffer(upload.indexBuffer.get(), DXGI_FORMAT_R32_UINT, 0);
    const std::array<D3d11ShaderResourceView*, 4> vertexViews{upload.extraView.get(), nullptr, nullptr,
                                                              nodeViews_[bank_[lookup]][lookup].get()};
    context->setShaderResources(ShaderStage::Vertex, kMorphRegister, 4, vertexViews.data());
    context->setConstantBuffers(ShaderStage::Vertex, kDrawRegister, 1, std::array{drawBuffer_.get()}.data());
    context->setConstantBuffers(ShaderStage::Pixel, kDrawRegister, 1, std::array{drawBuffer_.get()}.data());

    const std::vector<View>* painted = paintTextures(model.paint, frameNumber);
    const bool morphs = bool(upload.extraView);

    int32_t boundMaterial = kNoMaterial;
    bool boundBaseOnly = false;
    bool blending = false, blendSwitched = false;
    for (size_t i = 0; i < asset.groups.size(); ++i) {
        const ModelAsset::Group& group = asset.groups[i];
        if (member == Member::Glass && int32_t(i) != glassItem)
            continue;
        const int32_t fadeClass = fadeClassOf(group.level, pass.lodA, pass.lodB);
        if (member != Member::Glass && (fadeClass < 0 || !drawsItem(member, asset, group, fadeClass, filter)))
            continue;
        const ModelAsset::Piece* piece = entryAt(asset.pieces, group.alonePiece);
        if (piece && piece->targetCount > 8)
            noteOnce(asset.name + ": a primitive has more than eight morph targets; the first eight are drawn");

        ModelDraw draw;
        fillConstants(model, upload, group, fadeClass, pass, slot, morphs, draw);
        const ModelAsset::MaterialInfo* material = materialOf(asset, group.material);

        const bool consoleLit = material && material->console != 0 && model.console.present &&
                                (!consoleRestricted || frame.consoleLighting);
        if (consoleLit) {
            draw.mdLook[3] = float(material->console);
            for (size_t r = 0; r < 3; ++r) {
                draw.mdConsole[r] = model.console.lights[r];
                draw.mdConsole[3 + r] = model.console.colours[r];
            }
            if (model.console.hasFlat)
                draw.mdConsole[6] = model.console.flat;
        }
        if (pass.consoleBlend) {
            const bool blend = draw.mdLook[3] > 0.5f && frame.consoleBlendA > 0.5f && frame.consoleBlendB > 0.5f;
            if (blend != blending) {
                const float factor[4] = {1, 1, 1, 1};
                context->setBlendState(blend ? consoleBlend_.get() : defaultBlend_.get(), factor, 0xFFFFFFFF);
                blending = blend;
                blendSwitched = true;
            }
        }

        D3d11ShaderResourceView* decal = nullptr;
        if (pass.mainPass && group.hasUV1 &&
            (asset.decalMaterial >= 0 || (asset.decalFromSheets && model.livery >= 0))) {
            const ModelAsset::MaterialInfo* decalMaterial = materialOf(asset, asset.decalMaterial);
            uint32_t width = 0, height = 0;
            if (model.livery >= 0 && size_t(model.livery) < asset.liverySheets.size()) {
                if (const View* view = entryAt(upload.sheets, model.livery); view && *view) {
                    decal = view->get();
                    width = asset.liverySheets[size_t(model.livery)].width;
                    height = asset.liverySheets[size_t(model.livery)].height;
                }
            } else if (decalMaterial) {
                const int32_t use = decalMaterial->slotImage[0];
                if (const View* view = entryAt(upload.textures, use); view && *view) {
                    decal = view->get();
                    width = upload.widths[size_t(use)];
                    height = upload.heights[size_t(use)];
                }
            }
            if (decal) {
                const gltf::TextureRef* ref = decalMaterial ? &decalMaterial->material.baseColorTexture : nullptr;
                const float identity[2][3] = {{1, 0, 0}, {0, 1, 0}};
                const float(&rows)[2][3] = ref ? ref->transform : identity;
                draw.mdDecal0 = {rows[0][0], rows[0][1], rows[0][2], float(width)};
                draw.mdDecal1 = {
                    rows[1][0], rows[1][1], rows[1][2],
                    decalMaterial ? float(decalMaterial->slotSampler[0] + 1 + (decalMaterial->slotNearest[0] ? 16 : 0))
                                  : 1.0f};
                draw.mdLook[2] = float(height);
                if (decalMaterial)
                    std::copy(std::begin(decalMaterial->material.baseColorFactor),
                              std::end(decalMaterial->material.baseColorFactor), draw.mdDecalFactor.begin());
            }
        }

        writeBlock(*context, *drawBuffer_, &draw, sizeof draw);
        if (pass.mainPass)
            context->setShaderResources(ShaderStage::Pixel, kDecalRegister, 1, &decal);

        const bool baseOnly = pass.baseOnly || (pass.consoleBlend &&
                                                (draw.mdLook[1] > 0.5f || (draw.mdLook[3] > 0.5f && frame.view == 0)));
        if (group.material != boundMaterial || baseOnly != boundBaseOnly) {
            materialTextures(upload, material, painted, model.paint.get(), baseOnly);
            boundMaterial = group.material;
            boundBaseOnly = baseOnly;
        }

        if (pass.rasterStates) {
            const bool twoSided = material && material->material.doubleSided && pass.twoSidedRasterStates;
            const RasterPair& pair = twoSided ? *pass.twoSidedRasterStates : *pass.rasterStates;
            context->setRasterizerState(pair[group.mirrored != frame.mirrored ? 1 : 0].get());
        }

        context->drawIndexed(group.indexCount, group.firstIndex, 0);
        if (pass.drawCount)
            ++*pass.drawCount;
        if (pass.mainPass)
            triangles += group.indexCount / 3;
    }
    if (blendSwitched) {
        const float factor[4] = {1, 1, 1, 1};
        context->setBlendState(defaultBlend_.get(), factor, 0xFFFFFFFF);
    }
}

} // namespace qv
