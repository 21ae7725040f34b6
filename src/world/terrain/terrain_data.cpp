#include "world/terrain/terrain_data.h"

#include "base/bytes.h"
#include "platform/file_read.h"
#include "world/terrain/align_file.h"
#include "world/terrain/ground_text_lines.h"
#include "world/terrain/tile_kinds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace qv {

namespace {

// The whole part of a number read from the file, held to the range of the field it fills.
template <class Whole>
Whole wholePart(double v)
{
    if (!(v == v))
        return 0;
    const double t = std::trunc(v);
    if (t <= double(std::numeric_limits<Whole>::min()))
        return std::numeric_limits<Whole>::min();
    if (t >= double(std::numeric_limits<Whole>::max()))
        return std::numeric_limits<Whole>::max();
    return Whole(t);
}

uint8_t lowByte(double v)
{
    return uint8_t(wholePart<int64_t>(v) & 0xFF);
}

bool inRange(int values, double v, double low, double high)
{
    return values >= 2 && v >= low && v <= high;
}

// A relief file's name stays inside the folder.
bool plainFileName(const char* name)
{
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && !std::strchr(name, '/') &&
           !std::strchr(name, '\\');
}

// a x b, or the largest value when it does not fit.
uint64_t timesOrMost(uint64_t a, uint64_t b)
{
    return b != 0 && a > std::numeric_limits<uint64_t>::max() / b ? std::numeric_limits<uint64_t>::max() : a * b;
}

// A ground's data files and relief: a large map's grids stay under this.
constexpr plat::FileCap groundDataCap{"a ground data file", 1u << 30};
constexpr plat::FileCap terrainTextCap{"a terrain.txt", 1u << 20};

bool readDataFile(const std::string& folder, const char* name, std::vector<uint8_t>& bytes, std::string& reason)
{
    return plat::readFileInFolder(folder, folder + "/" + name, groundDataCap, bytes, reason);
}

std::vector<uint16_t> littleEndianWords(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = le16(bytes.data() + 2 * i);
    return words;
}

bool readDataFiles(TerrainSet& set, const std::string& folder, std::string& reason)
{
    if (!readDataFile(folder, "pages.bin", set.page_texels, reason))
        return false;
    if (set.page_texels.size() != timesOrMost(65536, set.pages.size())) {
        reason = folder + "/pages.bin is not " + std::to_string(set.pages.size()) + " pages of 256x256";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!readDataFile(folder, "palettes.bin", bytes, reason))
        return false;
    if (bytes.size() != timesOrMost(32, set.palette_rows)) {
        reason = folder + "/palettes.bin is not " + std::to_string(set.palette_rows) + " rows of 16";
        return false;
    }
    set.palettes = littleEndianWords(bytes);
    bytes.clear();
    if (!readDataFile(folder, "map.u16", bytes, reason))
        return false;
    if (bytes.size() != timesOrMost(2, timesOrMost(set.grid_width, set.grid_height))) {
        reason = folder + "/map.u16 is not " + std::to_string(set.grid_width) + "x" + std::to_string(set.grid_height);
        return false;
    }
    set.map = littleEndianWords(bytes);
    bytes.clear();
    if (!readDataFile(folder, "kinds.bin", bytes, reason))
        return false;
    return readKindsTable(set, folder, bytes, reason);
}

} // namespace

bool parseTerrainText(TerrainSet& set, const std::string& folder, std::string_view text, std::string& reason)
{
    set.pages.clear();
    set.cover_flags.clear();
    set.cover_palette.clear();
    set.relief.clear();
    set.relief_data.clear();
    set.ground_look.clear();
    set.bare_ground = set.upland = set.structure_ground = false;
    set.shadow_skim = set.bare_relief = set.canopy_aspect = set.relief_built_margin = 0;

    const std::string file = folder + "/terrain.txt";
    const auto fail = [&reason](const std::string& what) {
        reason = what;
        return false;
    };
    for (const std::string& content : groundTextLines(text)) {
        char key[64] = {};
        double a = 0, b = 0;
        const int values = std::sscanf(content.c_str(), "%63s %lf %lf", key, &a, &b);
        if (values < 1)
            continue;
        const std::string_view k = key;
        if (k == "grid") {
            set.grid_width = wholePart<uint32_t>(a);
            set.grid_height = wholePart<uint32_t>(b);
        } else if (k == "cell") {
            set.cell = float(a);
        } else if (k == "origin") {
            set.origin_x = wholePart<int32_t>(a);
            set.origin_z = wholePart<int32_t>(b);
        } else if (k == "units") {
            set.units = float(a);
        } else if (k == "ydown") {
            set.ydown = a != 0;
        } else if (k == "palette_rows") {
            set.palette_rows = wholePart<uint32_t>(a);
        } else if (k == "palette_row_base") {
            set.palette_row_base = wholePart<uint32_t>(a);
        } else if (k == "palette_vram") {
            if (values >= 3) {
                set.palette_vram = true;
                set.palette_vram_x = wholePart<uint32_t>(a);
                set.palette_vram_y = wholePart<uint32_t>(b);
            }
        } else if (k == "edge_repeat") {
            set.edge_repeat = wholePart<int32_t>(a);
        } else if (k == "weld_units") {
            set.weld_units = float(a);
        } else if (k == "page") {
            set.pages.push_back({lowByte(a), lowByte(b)});
        } else if (k == "cover_flags") {
            CoverFlagRule rule;
            if (std::sscanf(content.c_str(), "%*s %u %u %u", &rule.mask, &rule.value, &rule.cover) != 3 ||
                rule.cover > 3)
                return fail("invalid cover_flags in " + file);
            set.cover_flags.push_back(rule);
        } else if (k == "cover_palette") {
            unsigned first = 0, last = 0, cover = 0, limit = 0;
            const int got = std::sscanf(content.c_str(), "%*s %u %u %u %u", &first, &last, &cover, &limit);
            if (got < 3 || last < first || cover >= 4 || limit > 255)
                return fail("invalid cover_palette in " + file);
            set.cover_palette.push_back({int32_t(first), int32_t(last), uint8_t(cover), int32_t(limit)});
        } else if (k == "bare_ground") {
            set.bare_ground = a != 0;
        } else if (k == "upland") {
            set.upland = a != 0;
        } else if (k == "structure_ground") {
            set.structure_ground = a != 0;
        } else if (k == "canopy_aspect") {
            if (!inRange(values, a, 0, 1))
                return fail("invalid canopy_aspect in " + file + " (canopy_aspect K, 0-1)");
            set.canopy_aspect = float(a);
        } else if (k == "shadow_skim") {
            if (!inRange(values, a, 0, 100))
                return fail("invalid shadow_skim in " + file + " (shadow_skim METRES, 0-100)");
            set.shadow_skim = float(a);
        } else if (k == "bare_relief") {
            if (!inRange(values, a, 1, 20))
                return fail("invalid bare_relief in " + file + " (bare_relief SCALE, 1-20)");
            set.bare_relief = float(a);
        } else if (k == "relief_built_margin") {
            if (!(values >= 2 && a > 0 && a <= 1000))
                return fail("invalid relief_built_margin in " + file +
                            " (relief_built_margin METRES, over 0, at most 1000)");
            set.relief_built_margin = float(a);
        } else if (k == "ground_look") {
            char word[256] = {};
            if (std::sscanf(content.c_str(), "%*s %255s", word) != 1)
                return fail("invalid ground_look in " + file + " (ground_look DIR)");
            set.ground_look = word;
        } else if (k == "relief") {
            char word[256] = {};
            if (std::sscanf(content.c_str(), "%*s %255s", word) != 1 || !plainFileName(word))
                return fail("invalid relief in " + file + " (relief FILE)");
            set.relief = word;
        }
    }
    return true;
}

bool readTerrainTxt(TerrainSet& set, const std::string& folder, std::string* reason)
{
    std::string why;
    const auto fail = [&] {
        if (reason)
            *reason = why;
        return false;
    };
    set.folder = folder;
    std::vector<uint8_t> text;
    // Whatever kept the file from being read (missing, no regular file, past its cap, cut
    // off), the sentence is the same.
    if (!plat::readFileInFolder(folder, folder + "/terrain.txt", terrainTextCap, text, why)) {
        why = "cannot read " + folder + "/terrain.txt";
        return fail();
    }
    if (!parseTerrainText(set, folder, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), why))
        return fail();
    if (!set.relief.empty() && !readDataFile(folder, set.relief.c_str(), set.relief_data, why)) {
        why = "cannot read " + folder + "/" + set.relief + ", which terrain.txt names as its relief";
        return fail();
    }
    // An endless cell is no cell: every position on the ground would be out of reach.
    if (set.grid_width == 0 || set.grid_height == 0 || !(set.cell > 0) || !std::isfinite(set.cell) ||
        set.pages.empty() || set.palette_rows == 0) {
        why = folder + "/terrain.txt names no grid, cell, page or palette rows";
        return fail();
    }
    if (!readDataFiles(set, folder, why))
        return fail();
    if (!readAlignTxt(set, folder, &why))
        return fail();
    return true;
}

} // namespace qv
