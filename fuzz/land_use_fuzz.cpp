// landuse.txt: the input read as the file, then rastered and laid as the land-use layers
// over one cell when it holds few features.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "input_file.h"
#include "world/terrain/feature_distance.h"
#include "world/terrain/land_use.h"
#include "world/terrain/land_use_layers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const qv::fuzz::InputFolder& files = qv::fuzz::inputFolder();
    const std::string folder = std::filesystem::path(files.write("landuse.txt", data, size)).parent_path().string();
    qv::LandUse use;
    if (!qv::readLandUse(folder, use))
        return 0;
    // Cells of 256 units a side at 0.25 m a unit, eight nodes a cell.
    const qv::RasterFrame frame{16, 16, 8, 256, -1, -1, 0.25f};
    std::vector<uint8_t> roads, towns, water;
    use.rasterise(frame, &roads, &towns, &water);
    for (const qv::LandSite& site : use.sites)
        (void)site.distanceTo(0, 0);
    // Every brick is 258 x 258 texels worked out over every feature: a few keep a run short.
    const size_t features = use.sites.size() + use.tracks.size() + use.plans.size() + use.ways.size();
    if (features > 3)
        return 0;
    const qv::NodeGrid grid{8, 8, 8, 256, 0, 0};
    qv::LandUseLayers layers;
    qv::buildSiteZones(use, grid, layers, 0.25f);
    qv::buildTracks(use, grid, layers, 0.25f, 320, std::vector<uint8_t>(8 * 8, 64));
    qv::readGroundPictures(use, folder, grid, layers, 0.25f);
    qv::listPlanWays(use, grid, layers, 0.25f);
    return 0;
}
