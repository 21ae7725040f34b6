// A ground folder: terrain.txt, kinds.bin, align.txt and the relief file from the input's
// parts, the other data files sized as terrain.txt names them; a folder that reads is built
// and its relief laid when it is small and its cells are not; its tile set is built.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "input_file.h"
#include "input_parts.h"
#include "world/terrain/ground_layers.h"
#include "world/terrain/relief.h"
#include "world/terrain/relief_file.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/tile_ground.h"
#include "world/terrain/tile_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<std::string> piece = qv::fuzz::inputParts(
        std::string_view(reinterpret_cast<const char*>(data), size), 4);
    const qv::fuzz::InputFolder& files = qv::fuzz::inputFolder();
    const std::string folder = std::filesystem::path(files.write("terrain.txt", piece[0])).parent_path().string();

    qv::TerrainSet shape;
    std::string reason;
    if (!qv::parseTerrainText(shape, folder, piece[0], reason))
        return 0;
    if (shape.pages.size() > 4 || shape.palette_rows > 64 || uint64_t(shape.grid_width) * shape.grid_height > 4096)
        return 0;
    files.write("pages.bin", std::string(shape.pages.size() * 65536, '\x01'));
    std::string palettes(size_t(shape.palette_rows) * 32, '\0');
    for (size_t i = 0; i < palettes.size(); ++i)
        palettes[i] = char(i * 37);
    files.write("palettes.bin", palettes);
    std::string map(size_t(shape.grid_width) * shape.grid_height * 2, '\0');
    for (size_t i = 0; i < map.size(); i += 2)
        map[i] = char(1 + i / 2 % 3);
    files.write("map.u16", map);
    files.write("kinds.bin", piece[1]);
    files.write("align.txt", piece[2]);
    if (!shape.relief.empty())
        files.write(shape.relief, piece[3]);

    qv::ReliefFile relief;
    (void)qv::readReliefFile(std::span(reinterpret_cast<const uint8_t*>(piece[3].data()), piece[3].size()), relief,
                             &reason);
    qv::TerrainSet set;
    if (!qv::readTerrainTxt(set, folder, &reason))
        return 0;
    // The tile set over the map and a ring past it, welded, split and cut into chunks.
    qv::TileBuildParams tileParams;
    tileParams.atlas = 256;
    tileParams.gutter = 1;
    tileParams.ring = 1;
    tileParams.chunk = 2;
    tileParams.weld = true;
    qv::TileGround tiles;
    (void)qv::buildTileSet(set, tileParams, tiles, nullptr);
    // The canopy's crowns are as many pixels wide as the cell is small: small cells take
    // too long a run.
    if (set.kinds.size() > 8 || uint64_t(set.grid_width) * set.grid_height > 64 || set.cell < 512)
        return 0;
    qv::TerrainGround ground;
    qv::terrainBuild(set, 2, 4, ground, nullptr, 1);
    if (ground.built)
        qv::fitReliefToGrid(set, ground);
    return 0;
}
