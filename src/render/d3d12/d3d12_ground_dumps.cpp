// `renderer info terraindump DIR` and `forestrt [N]` on the advanced ground: the ground
// renderer's resources on the device read back into a folder, one file a subresource with
// its listing line, and the near forest's instances as the last frame staged them.
#include "render/d3d12/d3d12_terrain.h"

#include "base/format_text.h"
#include "render/d3d12/d3d12_forest_objects.h"
#include "render/d3d12/d3d12_ground_dump.h"
#include "render/ground_build/forest_instances.h"

#include <algorithm>

namespace qv {

namespace {

// The slots whose every layer is written: the page table and the canopy's two.
bool everyLayer(GroundSlot slot)
{
    return slot == GroundSlot::Pages || slot == GroundSlot::Canopy || slot == GroundSlot::CanopyAlbedo;
}

} // namespace

std::string D3D12Terrain::dumpGround(D3D12Gpu& gpu, const std::string& folder,
                                     const std::vector<ForestInstance>& nearTrees)
{
    if (!onDevice)
        return "the advanced ground is not on the device\n";
    GroundDump dump(gpu, folder);
    for (size_t i = 0; i < kGroundSlots; ++i) {
        const GroundSlotInfo& info = kGroundSlotTable[i];
        if (slots[i].isBuffer)
            dump.buffer(slots[i], info.name);
        else
            dump.texture(slots[i], info.bytesPerTexel, info.name, info.chain, everyLayer(GroundSlot(i)));
    }
    dump.texture(cascades, 4, "shadow", false, true);
    if (forest) {
        D3D12ForestObjects& f = *forest;
        dump.buffer(f.mesh, "fMesh");
        dump.texture(f.leaf, 4, "leaf", true);
        dump.texture(f.bark, 4, "bark", true);
        dump.texture(f.bakedColour, 4, "treeColour", false, true);
        dump.texture(f.bakedColour, 4, "treeColourChain", true);
        dump.texture(f.bakedNormal, 4, "treeNormal", false, true);
        dump.texture(f.bakedNormal, 4, "treeNormalChain", true);
        dump.texture(f.lighting[0], 4, "treeLight0");
        dump.texture(f.lighting[1], 4, "treeLight1");
        // The frame's arrays live in the upload ring, which later frames write over: the
        // near trees are written from the list they were staged from.
        if (nearForestStaged)
            dump.hostList(nearTrees.data(), nearTrees.size() * sizeof(ForestInstance), nearForestCount, "fInst");
        const std::vector<uint8_t> counts = dump.buffer(f.counters, "fCount", 0, 128);
        dump.buffer(f.arguments, "fArgs", 0, 320);
        for (const ForestBand& band : forestBands(counts))
            dump.buffer(f.culled, band.name, band.offset, band.bytes);
    }
    return dump.listing();
}

std::string D3D12Terrain::forestInstancesReport(const std::vector<ForestInstance>& nearTrees, uint32_t count) const
{
    if (!nearForestStaged || nearForestCount == 0)
        return "the near forest's instances are not made\n";
    const uint32_t shown = std::min({count, nearForestCount, uint32_t(nearTrees.size())});
    std::string text = formatText("the near forest's instances: %u, the first %u as the frame staged them\n",
                                  nearForestCount, shown);
    for (uint32_t i = 0; i < shown; ++i) {
        const ForestInstance& tree = nearTrees[i];
        text += formatText("  %u: x %.2f z %.2f, kind %.0f, share %.3f\n", i, tree.x, tree.z, tree.kind, tree.share);
    }
    return text;
}

} // namespace qv
