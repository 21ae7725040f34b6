#pragma once
// A cell of a built city that draws its ground from its title's city kind: the cell-kind
// list the city's upload makes leaves it 0 (with `ownKind` false it has no kind of its own,
// with it true one that draws as its title's), and its title kind maps to the city kind
// `cityKind`. Both backends' picture tests look straight down on such a cell.
#include "render/pass_prep/city_upload.h"
#include "world/city/plan/city_set.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::test {

struct KeptTitleCell {
    uint32_t column = 0, row = 0;
    float x = 0, z = 0; // a world point (units) a quarter cell south-west of its centre
};

inline std::optional<KeptTitleCell> keptTitleCell(const TerrainStage& stage, int32_t cityKind, bool ownKind)
{
    if (!stage.city || !stage.ground || !stage.set)
        return std::nullopt;
    const CitySet& city = *stage.city;
    const std::vector<uint16_t>& titles = stage.ground->cellKinds;
    const std::vector<float> cells = cityCellKindList(city, titles);
    const TerrainSet& set = *stage.set;
    for (size_t i = 0; i < cells.size() && i < titles.size(); ++i) {
        const uint16_t title = titles[i];
        const bool own = i < city.cellKind.size() && city.cellKind[i] >= 0;
        if (cells[i] != 0 || own != ownKind || title >= city.kindMap.size() || city.kindMap[title] != cityKind)
            continue;
        KeptTitleCell cell;
        cell.column = uint32_t(i % set.grid_width);
        cell.row = uint32_t(i / set.grid_width);
        cell.x = (float(set.origin_x + int32_t(cell.column)) + 0.25f) * set.cell;
        cell.z = (float(set.origin_z + int32_t(cell.row)) + 0.25f) * set.cell;
        return cell;
    }
    return std::nullopt;
}

// The spread of a pixel's channels (RGBA words, red lowest).
inline int pictureChroma(uint32_t word)
{
    const int r = int(word & 0xFF), g = int(word >> 8 & 0xFF), b = int(word >> 16 & 0xFF);
    return std::max({r, g, b}) - std::min({r, g, b});
}

// What the middle 40 x 40 pixels of the look down on a kept cell show, with the city's ground
// (`paved`) and without it (`plain`): the pixels grey and lit in the first, green in the
// second, of those judged.
struct KeptCellPicture {
    uint32_t grey = 0, green = 0, judged = 0;
};

inline KeptCellPicture readKeptCell(const std::vector<uint32_t>& paved, const std::vector<uint32_t>& plain,
                                    uint32_t width, uint32_t height)
{
    KeptCellPicture seen;
    for (uint32_t y = height / 2 - 20; y < height / 2 + 20; ++y)
        for (uint32_t x = width / 2 - 20; x < width / 2 + 20; ++x) {
            const size_t i = size_t(y) * width + x;
            if (i >= paved.size() || i >= plain.size())
                continue;
            ++seen.judged;
            seen.grey += pictureChroma(paved[i]) <= 8 && (paved[i] & 0xFFFFFF) != 0 ? 1 : 0;
            seen.green += (plain[i] >> 8 & 0xFF) > (plain[i] & 0xFF) + 20 ? 1 : 0;
        }
    return seen;
}

} // namespace qv::test
