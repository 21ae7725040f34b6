#include "world/tile_pack/tile_pack.h"

#include "base/format_text.h"
#include "formats/png_reader.h"
#include "world/stage/pack_folder.h"
#include "world/terrain/tile_ground.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace qv {

namespace {

// The largest texture side a device takes: a pack with no limit of its own still stops there,
// so that a tiny region with a huge picture cannot ask for an atlas of gigabytes.
constexpr uint32_t kLargestSide = 16384;
// An apron wider than a page is no apron a pack writer makes; capping it keeps the sizes
// below from overflowing.
constexpr long kLargestApron = 256;

std::string trimmedEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

} // namespace

TilePackList parseTilePackList(const std::string& text)
{
    TilePackList list;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmedEnd(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line.starts_with("tilepack ")) {
            list.versionOne = std::atol(line.c_str() + 9) == 1;
        } else if (line.starts_with("apron ")) {
            list.apron = uint32_t(std::clamp(std::atol(line.c_str() + 6), 0L, kLargestApron));
        } else if (line.starts_with("region ")) {
            unsigned n[7] = {};
            int used = -1;
            if (std::sscanf(line.c_str() + 7, "%u %u %u %u %u %u %u %n", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5],
                            &n[6], &used) < 7 ||
                used < 0)
                continue;
            const std::string key = strprintf("%u %u %u %u %u %u %u", n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
            list.names[key] = line.substr(7 + size_t(used));
        }
    }
    return list;
}

void TilePackWorker::run()
{
    for (;;) {
        if (cancel != nullptr && cancel->load())
            return;
        const uint64_t job = next.fetch_add(1);
        if (job >= jobs.size())
            return;
        const uint32_t index = jobs[job];
        const TileRegion& region = tiles->regions[index];
        TilePackResult& result = results[index];
        const auto found = list->names.find(region.packKey());
        if (found == list->names.end())
            continue;
        const std::string& name = found->second;
        std::vector<uint8_t> bytes;
        uint32_t width = 0, height = 0;
        if (!pack->readFile(name, bytes, &result.note) ||
            !readPng(bytes, name, result.pixels, width, height, &result.note)) {
            result.pixels.clear();
            continue;
        }
        const uint32_t w = region.width(), h = region.height(), a = list->apron;
        const uint32_t across = w + 2 * a, down = h + 2 * a;
        const uint32_t s = width / across;
        if (s == 0 || width % across != 0 || uint64_t(height) != uint64_t(s) * down) {
            result.note = strprintf("%s is %ux%u, not (%u + 2x%u) by (%u + 2x%u) at a whole multiple", name.c_str(),
                                    width, height, w, a, h, a);
            result.pixels.clear();
            continue;
        }
        result.width = width;
        result.multiple = s;
    }
}

namespace {

// Composes the used images into a colour atlas `multiple` times the title's, every texel
// first the title's own, the gutters repeating each region's edge, alphas the title's.
void composeAtlas(TileGround& tiles, const std::vector<TilePackResult>& results, const std::vector<bool>& usable,
                  uint32_t apron, uint32_t multiple)
{
    const uint32_t p = multiple;
    const uint32_t oldWidth = tiles.colourWidth, oldHeight = tiles.colourHeight;
    const uint32_t width = p * oldWidth, height = p * oldHeight;
    std::vector<uint32_t> atlas(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            atlas[size_t(y) * width + x] = tiles.colourTexels[size_t(y / p) * oldWidth + x / p];
    const int64_t g = int64_t(tiles.gutter) * p;
    for (size_t i = 0; i < tiles.regions.size(); ++i) {
        if (!usable[i])
            continue;
        const TileRegion& region = tiles.regions[i];
        const TilePackResult& image = results[i];
        const uint32_t s = image.multiple, w = region.width(), h = region.height();
        for (int64_t row = -g; row < int64_t(p * h) + g; ++row) {
            const int64_t y = int64_t(p) * region.atlasY + row;
            if (y < 0 || y >= int64_t(height))
                continue;
            const uint32_t r = uint32_t(std::clamp<int64_t>(row, 0, int64_t(p * h) - 1));
            for (int64_t column = -g; column < int64_t(p * w) + g; ++column) {
                const int64_t x = int64_t(p) * region.atlasX + column;
                if (x < 0 || x >= int64_t(width))
                    continue;
                const uint32_t c = uint32_t(std::clamp<int64_t>(column, 0, int64_t(p * w) - 1));
                const size_t py = size_t(apron) * s + size_t(s) * r / p;
                const size_t px = size_t(apron) * s + size_t(s) * c / p;
                const uint8_t* pixel = &image.pixels[(py * image.width + px) * 4];
                const uint32_t title =
                    tiles.colourTexels[size_t(region.atlasY + r / p) * oldWidth + region.atlasX + c / p];
                atlas[size_t(y) * width + size_t(x)] = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 |
                                                       uint32_t(pixel[2]) << 16 | (title & 0xFF000000u);
            }
        }
    }
    tiles.colourTexels = std::move(atlas);
    tiles.colourScale = p;
    tiles.colourWidth = width;
    tiles.colourHeight = height;
    tiles.bleedRegions();
}

} // namespace

void readTilePack(TileGround& tiles, const std::string& path, const TileBuildParams& params,
                  const std::atomic<bool>* cancel)
{
    const auto start = std::chrono::steady_clock::now();
    TilePackRecord& record = tiles.pack;
    record = {};
    record.asked = true;
    record.path = path;
    record.regionCount = uint32_t(tiles.regions.size());
    const auto finish = [&] {
        record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    PackFolder pack;
    if (!pack.open(path, "pack.txt")) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path beside = fs::path(path).parent_path() / "pack" / "pack.txt";
        if (!fs::is_directory(path, ec) && fs::is_regular_file(beside, ec))
            record.note("a pack folder beside it (" + beside.string() +
                        ") is not read: `build\\tilepack.exe pack` makes the archive from it");
        return finish();
    }
    record.found = true;
    if (!pack.reason().empty()) {
        record.note(pack.reason());
        return finish();
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!pack.readFile("pack.txt", bytes, &reason)) {
        record.note(reason);
        return finish();
    }
    if (tiles.colourScale != 1) {
        record.note("the colour already came from a pack");
        return finish();
    }
    const TilePackList list = parseTilePackList(std::string(bytes.begin(), bytes.end()));
    if (!list.versionOne) {
        record.note("pack.txt is not a tile pack of version 1 (its first line is `tilepack 1`)");
        return finish();
    }

    TilePackWorker worker;
    worker.cancel = cancel;
    worker.tiles = &tiles;
    worker.pack = &pack;
    worker.list = &list;
    worker.results.resize(tiles.regions.size());
    for (uint32_t i = 0; i < tiles.regions.size(); ++i) {
        if (list.names.count(tiles.regions[i].packKey()) == 0)
            ++record.missing;
        else
            worker.jobs.push_back(i);
    }
    const uint32_t hardware = std::thread::hardware_concurrency();
    const uint32_t threads = std::clamp(hardware == 0 ? 1u : hardware, 1u, 16u);
    std::vector<std::thread> helpers;
    for (uint32_t i = 1; i < threads && i < worker.jobs.size(); ++i)
        helpers.emplace_back([&worker] { worker.run(); });
    worker.run();
    for (std::thread& helper : helpers)
        helper.join();
    if (cancel != nullptr && cancel->load()) {
        record.note("abandoned");
        return finish();
    }

    const uint32_t side = params.side == 0 ? kLargestSide : params.side;
    const uint32_t limit = std::max(1u, side / std::max({1u, tiles.atlasWidth, tiles.atlasHeight}));
    uint32_t multiple = 1;
    for (uint32_t job : worker.jobs)
        if (worker.results[job].multiple <= limit)
            multiple = std::max(multiple, worker.results[job].multiple);
    std::vector<bool> usable(tiles.regions.size(), false);
    for (uint32_t job : worker.jobs) {
        const TilePackResult& result = worker.results[job];
        const uint32_t s = result.multiple;
        if (s == 0) {
            ++record.refused;
            record.note(result.note);
        } else if (s > limit) {
            ++record.refused;
            record.note(strprintf("an image at %ux makes an atlas wider than a texture's %u texels", s, side));
        } else if (multiple % s != 0) {
            ++record.refused;
            record.note(strprintf("an image at %ux does not divide the pack's %ux", s, multiple));
        } else {
            usable[job] = true;
            ++record.used;
            if (s != multiple)
                ++record.repeated;
        }
    }
    if (record.missing != 0)
        record.note(strprintf("%u regions have no image (the title's texels instead)", record.missing));
    // A colour atlas that does not hold its own size of texels is left alone.
    if (record.used != 0 && tiles.colourTexels.size() == size_t(tiles.colourWidth) * tiles.colourHeight)
        composeAtlas(tiles, worker.results, usable, list.apron, multiple);
    finish();
}

} // namespace qv
