// `renderer info terraindump DIR`: every resource of the advanced ground on the device read
// back and written to DIR as .bin files, in a fixed order, one listing line each.
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/d3d11/ground/d3d11_ground.h"
#include "world/ground/terrain_constants.h"

#include <cstring>

namespace qv {

namespace {

constexpr bool kAllLevels = true, kTopLevel = false, kAllSlices = true, kFirstSlice = false;

} // namespace

std::string D3D11Ground::terrainDumpCommand(plat::gfx::D3d11Device* device, plat::gfx::D3d11Context* context,
                                            const std::string& folder) const
{
    const D3D11Ground& w = *this;
    if (!device || !context || !w.groundUploaded)
        return "the advanced ground is not on the device\n";
    DumpSink sink{*device, *context, {}, folder};
    const auto layer = [&sink](const D3D11Ground::Picture& picture, uint32_t bytes, const char* name, bool levels,
                               bool slices) {
        readBackGroundLayer(sink, picture.texture.get(), bytes, name, levels, slices);
    };
    layer(w.heights, 2, "height", kAllLevels, kFirstSlice);
    layer(w.colour, 4, "colour", kAllLevels, kFirstSlice);
    layer(w.cover, 1, "cover", kTopLevel, kFirstSlice);
    layer(w.pages, 1, "pages", kTopLevel, kAllSlices);
    layer(w.palette, 4, "pal", kTopLevel, kFirstSlice);
    layer(w.kinds, 2, "kind", kTopLevel, kFirstSlice);
    layer(w.canopyTiles, 4, "canopy", kTopLevel, kAllSlices);
    layer(w.canopyAlbedo, 4, "canopyAlb", kTopLevel, kAllSlices);
    layer(w.forestMap, 4, "density", kTopLevel, kFirstSlice);
    layer(w.waterFields, 4, "water", kAllLevels, kFirstSlice);
    readBackGroundLayer(sink, w.cascades.get(), 4, "shadow", kTopLevel, kAllSlices);
    const char* const lists[6] = {"tris", "kindTri", "bVb", "bKind", "fClusters", "fKind"};
    const D3D11Ground::List* const listed[6] = {&w.tileTriangles[0], &w.tileTriangles[1], &w.buildings[0],
                                                &w.buildings[1],     &w.placements[0],    &w.placements[1]};
    for (size_t i = 0; i < 6; ++i)
        readBackGroundBuffer(sink, listed[i]->buffer.get(), 0, lists[i]);
    readBackGroundBuffer(sink, w.fMesh.get(), 0, "fMesh");
    readBackGroundBuffer(sink, w.treeKind.get(), 0, "fKindTree");
    readBackGroundLayer(sink, w.leaf.get(), 4, "leaf", kAllLevels, kFirstSlice);
    readBackGroundLayer(sink, w.bark.get(), 4, "bark", kAllLevels, kFirstSlice);
    readBackGroundLayer(sink, w.colourViews.get(), 4, "treeColour", kTopLevel, kAllSlices);
    readBackGroundLayer(sink, w.colourViews.get(), 4, "treeColourChain", kAllLevels, kFirstSlice);
    readBackGroundLayer(sink, w.normalViews.get(), 4, "treeNormal", kTopLevel, kAllSlices);
    readBackGroundLayer(sink, w.normalViews.get(), 4, "treeNormalChain", kAllLevels, kFirstSlice);
    readBackGroundTexture(sink, w.light0.get(), 4, "treeLight0");
    readBackGroundTexture(sink, w.light1.get(), 4, "treeLight1");
    // The four bands of culled trees share one buffer; the counts' first words say how many
    // each holds.
    const std::vector<uint8_t> counts = readBackGroundArray(sink, w.cullCounts.get(), 0, 128, "fCount");
    readBackGroundBuffer(sink, w.arguments.get(), 320, "fArgs");
    if (counts.size() >= 16) {
        uint64_t start = 0;
        for (uint32_t band = 0; band < 4; ++band) {
            uint32_t count = 0;
            std::memcpy(&count, counts.data() + 4 * band, 4);
            const uint32_t trees = std::min(count, kBucketCap[band]);
            (void)readBackGroundArray(sink, w.culled.get(), uint32_t(64 * start), 64 * trees,
                                      "fTrees_b" + std::to_string(band));
            start += kBucketCap[band];
        }
    }
    if (w.stand.captured)
        layer(w.stand.pictures[0], 8, "captured", kTopLevel, kAllSlices);
    readBackGroundBuffer(sink, w.passBlock.get(), 48, "cb_frame");
    readBackGroundBuffer(sink, w.terrainBlock.get(), sizeof(TerrainConstants), "cb_terrain");
    readBackGroundBuffer(sink, w.waterBlock.get(), 320, "cb_water");
    for (size_t i = 0; i < w.waves.size(); ++i) {
        const D3D11Ground::WaveCascadeSet& wave = w.waves[i];
        const std::string n = std::to_string(i);
        readBackGroundLayer(sink, wave.amplitudes.get(), 16, "waveH0_" + n, kTopLevel, kFirstSlice);
        readBackGroundBuffer(sink, wave.scratch.get(), 0, "waveScratch_" + n);
        const char* const fields[3] = {"waveSlope_", "waveShape_", "waveFold_"};
        for (size_t f = 0; f < 3; ++f)
            readBackGroundLayer(sink, wave.fields[f].get(), 8, fields[f] + n, kAllLevels, kFirstSlice);
        readBackGroundBuffer(sink, w.waveBlock.get(), 48, "cb_wave_" + n);
    }
    static const char* const kCityNames[16] = {"cityBld",    "cityKinds",    "cityKindMap", "cityCells",
                                               "cityGround", "cityOpen",     "cityMeadow",  "cityCars",
                                               "cityRoads",  "cityUrban",    "cityNetSeg",  "cityNetBin",
                                               "cityNetIdx", "cityCellKind", "cityStructs", "cityTrench"};
    for (size_t i = 0; i < w.cityBuffers.size(); ++i)
        readBackGroundBuffer(sink, w.cityBuffers[i].get(), 0, kCityNames[i]);
    readBackGroundBuffer(sink, w.cityBlock.get(), 368, "cb_city");
    return sink.report;
}

} // namespace qv
