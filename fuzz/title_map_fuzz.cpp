// A title's map of its ground handed to the ground's follower: a ground folder from the
// input's first three parts (terrain.txt, kinds.bin, align.txt; its data files sized as
// terrain.txt names them, its relief left out) is built when small, then the last part's
// words are followed as the title's map, and the folder's own map after them, which puts
// every cell back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "input_file.h"
#include "input_parts.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/ground_layers.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/title_map_follow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<std::string> piece = qv::fuzz::inputParts(
        std::string_view(reinterpret_cast<const char*>(data), size), 4);
    const qv::fuzz::InputFolder& files = qv::fuzz::inputFolder();
    const std::string folder = std::filesystem::path(files.write("terrain.txt", piece[0])).parent_path().string();

    qv::TerrainSet shape;
    std::string reason;
    if (!qv::parseTerrainText(shape, folder, piece[0], reason) || !shape.relief.empty())
        return 0;
    if (shape.pages.size() > 4 || shape.palette_rows > 64 || uint64_t(shape.grid_width) * shape.grid_height > 64)
        return 0;
    files.write("pages.bin", std::string(shape.pages.size() * 65536, '\x01'));
    files.write("palettes.bin", std::string(size_t(shape.palette_rows) * 32, '\x11'));
    std::string map(size_t(shape.grid_width) * shape.grid_height * 2, '\0');
    for (size_t i = 0; i < map.size(); i += 2)
        map[i] = char(1 + i / 2 % 3);
    files.write("map.u16", map);
    files.write("kinds.bin", piece[1]);
    files.write("align.txt", piece[2]);

    qv::TerrainSet set;
    if (!qv::readTerrainTxt(set, folder, &reason) || set.kinds.size() > 8 || set.cell < 512)
        return 0;
    qv::TerrainGround ground;
    qv::terrainBuild(set, 2, 4, ground, nullptr, 1);
    if (!ground.built)
        return 0;

    std::vector<uint16_t> title(piece[3].size() / 2);
    for (size_t i = 0; i < title.size(); ++i)
        title[i] = uint16_t(uint8_t(piece[3][2 * i]) | uint8_t(piece[3][2 * i + 1]) << 8);
    const std::vector<uint16_t> folderMap = set.map;
    qv::TitleMapFollow follow;
    qv::CellBox heights, texels, cells;
    (void)qv::followTitleMap(follow, set, ground, title, {heights, texels, cells});
    (void)qv::followTitleMap(follow, set, ground, folderMap, {heights, texels, cells});
    if (set.map != folderMap || !follow.overrides.empty() || !follow.savedCells.empty())
        __builtin_trap(); // the folder's own map puts every cell back
    return 0;
}
