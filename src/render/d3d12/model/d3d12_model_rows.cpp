#include "render/d3d12/model/d3d12_model_rows.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_upload.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kNoSurface = 0xFFFFFFFF;

float bitsOf(uint32_t v)
{
    return std::bit_cast<float>(v);
}

float bitsOf(int32_t v)
{
    return std::bit_cast<float>(v);
}

// A texture the rows name: its place in the table and half the log2 of its texel count.
struct Named {
    int32_t index = -1;
    float size = 0;
};

} // namespace

D3D12Texture* D3D12LiveryTextures::find(int32_t slot)
{
    if (slot < 0 || size_t(slot) >= slots.size() || !slots[size_t(slot)].resource)
        return nullptr;
    return &slots[size_t(slot)];
}

void D3D12ModelRows::reset(float paintSwitch, const std::array<float, 3>& paintColour, float p, float q)
{
    rows_.clear();
    rowMap_.clear();
    table_.clear();
    tableMap_.clear();
    tableFirst_ = 0;
    tableReady_ = false;
    worldTables_ = forestTables_ = false;
    groundEntries_ = {};
    forestEntries_ = {};
    pass_.paintColour = {1, 1, 1};
    pass_.paintRoughness = 0;
    if (paintSwitch > 0.5f) {
        pass_.paintColour = paintColour;
        pass_.paintRoughness = std::pow(q * q + 0.5595f * p * p, 0.25f);
    }
}

uint32_t D3D12ModelRows::tableIndex(D3D12Texture* resource)
{
    const auto [at, added] = tableMap_.try_emplace(resource, uint32_t(table_.size()));
    if (added)
        table_.push_back(resource);
    return at->second;
}

uint32_t D3D12ModelRows::geometryRows(D3D12ModelGpu& copy, std::span<const RtPrimitive> primitives,
                                      std::span<const RtMaterial> materials, const RtPlacementLook& look, bool lampsOff,
                                      bool listsEmitters)
{
    const RowKey key{&copy, look.colourScale, look.livery, look.lampValues};
    const auto [at, added] = rowMap_.try_emplace(key, uint32_t(rows_.size()));
    if (!added)
        return at->second;
    const uint32_t first = at->second;
    const bool raw = copy.vertexView.shaderViewSlot != 0 && copy.indexView.shaderViewSlot != 0;
    const uint32_t vertices = raw ? tableIndex(&copy.vertexView) : kNoSurface;
    const uint32_t indices = raw ? tableIndex(&copy.indexView) : kNoSurface;
    const bool everyLamp = !look.lampValues.empty() && look.lampValues.size() == materials.size();

    // The livery's replacement for the slot, else the copy's own texture when it has a view.
    const auto named = [&](const RtTextureUse& use) {
        Named n;
        if (!raw || use.slot < 0)
            return n;
        const size_t s = size_t(use.slot);
        D3D12Texture* t = look.livery ? look.livery->find(use.slot) : nullptr;
        uint32_t w = 0, h = 0;
        if (t) {
            w = s < look.livery->widths.size() ? look.livery->widths[s] : t->width;
            h = s < look.livery->heights.size() ? look.livery->heights[s] : t->height;
        } else if (s < copy.materialTextures.size() && copy.materialTextures[s].shaderViewSlot != 0) {
            t = &copy.materialTextures[s];
            w = s < copy.textureWidths.size() ? copy.textureWidths[s] : t->width;
            h = s < copy.textureHeights.size() ? copy.textureHeights[s] : t->height;
        }
        if (!t)
            return n;
        n.index = int32_t(tableIndex(t));
        n.size = 0.5f * std::log2(std::max(1.0f, float(w) * float(h)));
        return n;
    };

    const RtMaterial fallback;
    for (const RtPrimitive& p : primitives) {
        const bool hasMaterial = p.material >= 0 && size_t(p.material) < materials.size();
        const RtMaterial& m = hasMaterial ? materials[size_t(p.material)] : fallback;
        const Named base = named(m.baseTexture);
        const Named metalRough = m.metalRoughTexture.sameMapping(m.baseTexture) ? named(m.metalRoughTexture) : Named{};
        const Named emissive = m.emissiveTexture.sameMapping(m.baseTexture) ? named(m.emissiveTexture) : Named{};

        std::array<float, 3> paint{1, 1, 1};
        float paintMode = p.vertexColours ? -look.colourScale : 0.0f;
        if (m.paintSwitch > 0.5f) {
            paint = m.paintColour;
            paintMode = p.vertexColours ? look.colourScale : 1.0f;
        }
        float roughness = m.roughness;
        if (m.paintable && pass_.paintRoughness > 0) {
            paintMode = 1;
            paint = pass_.paintColour;
            roughness = pass_.paintRoughness;
        }
        const std::array<float, 4>* lampValue = everyLamp ? &look.lampValues[size_t(p.material)] : nullptr;
        float lampFactor = 1;
        if (m.lamp)
            lampFactor = lampsOff ? 0.0f : (lampValue ? (*lampValue)[0] : 1.0f);
        const float emitter = m.lamp ? 1.0f : (m.listedEmitter && listsEmitters ? 2.0f : 0.0f);
        std::array<float, 4> beam{};
        if (hasMaterial) {
            beam[0] = m.beam[0];
            beam[1] = m.beam[1];
            beam[2] = m.lamp && m.beamIndex >= 0 ? float(m.beamIndex + 1) * m.side : 0.0f;
            beam[3] = m.lamp ? std::min(1.0f, (lampValue ? (*lampValue)[3] : 1.0f) * m.beamFactor) : 0.0f;
        }
        const float glow = m.emissiveStrength * lampFactor;
        const std::array<float, 6>& tx = m.baseTexture.transform;
        rows_.push_back({bitsOf(vertices), bitsOf(indices), bitsOf(p.firstIndex), bitsOf(base.index)});
        rows_.push_back(m.baseColour);
        rows_.push_back({m.metallic, roughness, m.alphaMask ? m.alphaCutoff : 0.0f, bitsOf(metalRough.index)});
        rows_.push_back({tx[0], tx[1], tx[2], float(m.baseTexture.coordinateSet) + (m.doubleSided ? 2.0f : 0.0f)});
        rows_.push_back({tx[3], tx[4], tx[5], bitsOf(emissive.index)});
        rows_.push_back({m.emissive[0] * glow, m.emissive[1] * glow, m.emissive[2] * glow, emitter});
        rows_.push_back({paint[0], paint[1], paint[2], paintMode});
        rows_.push_back(beam);
        rows_.push_back({base.size, metalRough.size, emissive.size, 0});
    }
    return first;
}

void D3D12ModelRows::makeTables(D3D12Gpu& gpu, const RtTableSources& s)
{
    const auto present = [](const D3D12Texture* t) { return t && t->resource; };
    if (s.groundLookup && s.worldListed && present(s.groundColour) && present(s.groundHeight)) {
        groundEntries_ = {tableIndex(s.groundColour), tableIndex(s.groundHeight)};
        worldTables_ = true;
    }
    if (s.forestReady && present(s.forestVertices) && present(s.forestIndices) && present(s.leafTexture)) {
        forestEntries_ = {tableIndex(s.forestVertices), tableIndex(s.forestIndices), tableIndex(s.leafTexture),
                          present(s.trunkTexture) ? tableIndex(s.trunkTexture) : 0};
        forestTables_ = true;
    }
    for (D3D12Texture* t : table_)
        if (t && !t->viewOnly)
            gpu.transition(*t, t->isBuffer ? d3d12_state::geometryRead : d3d12_state::shaderRead);
    gpu.flushBarriers();
    if (rows_.empty() || table_.empty())
        return;
    std::vector<std::array<uint8_t, 16>> items(rows_.size());
    std::memcpy(items.data(), rows_.data(), rows_.size() * 16);
    const std::vector<const D3D12Texture*> views(table_.begin(), table_.end());
    tableReady_ = gpu.stageArray(rowView_, items) &&
                  gpu.makeShaderViewTable(views.data(), uint32_t(views.size()), &tableFirst_);
}

} // namespace qv
