#include "world/terrain/tile_folder.h"

#include "base/bytes.h"
#include "fixture_files.h"
#include "formats/png_writer.h"
#include "world/terrain/ground_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qv::test {

namespace {

// A quad's 32 bytes on page (5, 1): corner points, texels u0..u1 by v 0..15 of a palette row.
std::vector<uint8_t> quad(std::array<uint8_t, 4> corners, uint8_t u0, uint8_t u1, uint16_t palette, uint8_t flags = 0)
{
    std::vector<uint8_t> q = {corners[0], corners[1], corners[2], corners[3], u0, 0, u1, 0, u0, 15, u1, 15, 5, 1};
    q.push_back(uint8_t(palette));
    q.push_back(uint8_t(palette >> 8));
    q.push_back('<');
    q.push_back(flags);
    for (uint8_t c = 0; c < 4; ++c)
        q.insert(q.end(), {uint8_t(40 * c), uint8_t(100), uint8_t(200 - 40 * c)});
    q.insert(q.end(), {0, 0});
    return q;
}

KindBytes flatKind(int16_t height, uint8_t u0, uint8_t u1, uint16_t palette)
{
    return {{-32, height, -32, 32, height, -32, -32, height, 32, 32, height, 32},
            {quad({0, 1, 2, 3}, u0, u1, palette)}};
}

} // namespace

void writeTileFolder(const std::string& folder, int32_t edgeRepeat)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/terrain.txt") << "grid 8 4\ncell 64\norigin -3 2\nunits 0.25\npalette_rows 2\n"
                                              "palette_row_base 0\nweld_units 2\npage 5 1\nedge_repeat "
                                           << edgeRepeat << "\n";
    std::ofstream(folder + "/align.txt") << "# kind 4's texels move right\nalign 5 1 32 0 63 63 u 40 44\n";

    std::vector<uint8_t> page(65536);
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t u = 0; u < 256; ++u)
            page[v * 256 + u] = uint8_t((u + v) % 16);
    writeBytes(folder + "/pages.bin", page);

    std::vector<uint8_t> palettes(64);
    for (uint16_t i = 0; i < 16; ++i) {
        const uint16_t grey = i == 15 ? 0x8000 : uint16_t(i * 0x0421);
        putLe16(&palettes[2 * i], grey);
        putLe16(&palettes[32 + 2 * i], i == 0 ? 0 : uint16_t(16 + i));
    }
    writeBytes(folder + "/palettes.bin", palettes);

    const uint16_t map[4][8] = {{1, 1, 2, 1, 3, 1, 1, 5},
                                {1, 4, 1, 1, 1, 9, 1, 1},
                                {1, 1, 3, 1, 2, 1, 0, 1},
                                {0x201, 1, 1, 4, 1, 1, 1, 1}};
    std::vector<uint8_t> words;
    for (const auto& row : map)
        for (uint16_t word : row)
            words.insert(words.end(), {uint8_t(word), uint8_t(word >> 8)});
    writeBytes(folder + "/map.u16", words);

    KindBytes split;
    split.vertices = {-32, 0, -32, 0, 0, -32, 32, 0, -32, -32, 0, 32, 0, 0, 32, 32, 0, 32};
    split.quads = {quad({0, 1, 3, 4}, 16, 23, 0, 0x10), quad({1, 2, 4, 5}, 16, 23, 0, 0x10)};
    writeBytes(folder + "/kinds.bin", kindsBin({flatKind(0, 0, 15, 0), flatKind(1, 0, 15, 1), split,
                                                flatKind(0, 32, 47, 0), flatKind(20, 0, 15, 0)}));
}

TileBuildParams tileFolderParams()
{
    TileBuildParams p;
    p.atlas = 64;
    p.gutter = 2;
    p.chunk = 4;
    p.ring = 2;
    p.weld = true;
    return p;
}

std::string plainPicture(uint32_t width, uint32_t height, uint32_t rgb)
{
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255});
    std::string png;
    EXPECT_TRUE(encodePng(pixels.data(), width, height, 4, false, png));
    return png;
}

} // namespace qv::test
