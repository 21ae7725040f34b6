// `renderer info terraindump DIR`: the advanced ground on the device written out resource by
// resource in a fixed order (the haze grid, its maps, lists, per-frame arrays, forest, tree
// bands, blocks, the water's wave field and the city), each file listed with its size and
// hash; `hazedump DIR` the haze grid alone.
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_ground_dump.h"
#include "render/d3d12/ground/d3d12_terrain.h"

namespace qv {

namespace {

constexpr bool kLevels = true;
constexpr bool kLayers = true;

// The rows of a per-frame array, cut to the frame's count.
void dumpRows(GroundDump& dump, const std::vector<std::array<uint8_t, 16>>& rows, size_t count, const std::string& name)
{
    dump.hostList(rows.data(), rows.size() * 16, count, name);
}

} // namespace

std::string D3D12Terrain::dumpResources(D3D12Gpu& gpu, const std::string& folder, bool hazeOnly)
{
    if (!onDevice_)
        return "the advanced ground is not on the device\n";
    GroundDump dump(gpu, folder);
    // The haze grid's two volumes, every slice one after another; none before its first frame.
    dump.texture(haze_.light, 8, "hazeL");
    dump.texture(haze_.transmittance, 8, "hazeT");
    if (hazeOnly)
        return dump.listing().empty() ? std::string("the haze grid has not been made\n") : dump.listing();
    const auto slot = [this](GroundSlot s) -> D3D12Texture& { return slots_[size_t(s)]; };
    dump.texture(slot(GroundSlot::Height), 2, "height", kLevels);
    dump.texture(slot(GroundSlot::Colour), 4, "colour", kLevels);
    dump.texture(slot(GroundSlot::Cover), 1, "cover");
    dump.texture(slot(GroundSlot::Pages), 1, "pages", false, kLayers);
    dump.texture(slot(GroundSlot::Palette), 4, "pal");
    dump.texture(slot(GroundSlot::Kinds), 2, "kind");
    dump.texture(slot(GroundSlot::Canopy), 4, "canopy", false, kLayers);
    dump.texture(slot(GroundSlot::CanopyAlbedo), 4, "canopyAlb", false, kLayers);
    dump.texture(slot(GroundSlot::Density), 4, "density");
    dump.texture(slot(GroundSlot::Water), 4, "water", kLevels);
    dump.texture(cascades_, 4, "shadow", false, kLayers);
    for (const GroundSlot s : {GroundSlot::Triangles, GroundSlot::KindTriangles, GroundSlot::BuildingVertices,
                               GroundSlot::BuildingKinds, GroundSlot::ForestClusters, GroundSlot::ForestKinds})
        static_cast<void>(dump.buffer(slot(s), groundSlot(s).name));
    dumpRows(dump, patchRows, patchCount, "patchInst");
    dumpRows(dump, buildings_.pointRows, buildings_.points.count, "bInst");
    if (forest_) {
        D3D12ForestObjects& f = *forest_;
        static_cast<void>(dump.buffer(f.mesh, "fMesh"));
        static_cast<void>(dump.buffer(f.species, "fKindTree"));
        dump.texture(f.leaf, 4, "leaf", kLevels);
        dump.texture(f.bark, 4, "bark", kLevels);
        dump.texture(f.bakedColour, 4, "treeColour", false, kLayers);
        dump.texture(f.bakedColour, 4, "treeColourChain", kLevels);
        dump.texture(f.bakedNormal, 4, "treeNormal", false, kLayers);
        dump.texture(f.bakedNormal, 4, "treeNormalChain", kLevels);
        dump.texture(f.lighting[0], 4, "treeLight0");
        dump.texture(f.lighting[1], 4, "treeLight1");
    }
    dumpRows(dump, nearForestRows, nearForestCount, "fInst");
    if (forest_) {
        const std::vector<uint8_t> counted = dump.buffer(forest_->counters, "fCount");
        static_cast<void>(dump.buffer(forest_->arguments, "fArgs"));
        for (const ForestBand& band : forestBands(counted))
            static_cast<void>(dump.buffer(forest_->culled, band.name, band.offset, band.bytes));
    }
    // The stand capture's packed array, one file a layer, once it has captured.
    if (stands_.done)
        dump.texture(stands_.result, 8, "captured", false, kLayers);
    dump.exportBlockFile(frameCopy.data(), sizeof frameCopy, "cb_frame");
    dump.exportBlockFile(&terrainCopy, sizeof terrainCopy, "cb_terrain");
    dump.exportBlockFile(&waterCopy_, sizeof waterCopy_, "cb_water");
    dumpWater(dump);
    city_.dump(dump);
    return dump.listing();
}

void D3D12Terrain::dumpWater(GroundDump& dump)
{
    if (!waves_.made())
        return;
    for (uint32_t i = 0; i < std::min<uint32_t>(waves_.cascadeCount(), kWaveCascades); ++i) {
        // The dump reads the wave field's resources back; it changes none of them.
        D3D12WaveSpectrum::Cascade& c = const_cast<D3D12WaveSpectrum::Cascade&>(waves_.cascade(i));
        const std::string n = std::to_string(i);
        dump.texture(c.amplitudes, 16, "waveH0_" + n);
        static_cast<void>(dump.buffer(c.scratch, "waveScratch_" + n));
        dump.texture(c.slope, 8, "waveSlope_" + n, kLevels);
        dump.texture(c.shape, 8, "waveShape_" + n, kLevels);
        dump.texture(c.fold, 8, "waveFold_" + n, kLevels);
        dump.exportBlockFile(waves_.lastBlocks()[i].data(), sizeof waves_.lastBlocks()[i], "cb_wave_" + n);
    }
}

} // namespace qv
