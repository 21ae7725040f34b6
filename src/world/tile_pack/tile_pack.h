#pragma once
// The tile pack: finer pictures for the tile set's texture regions, read from pack.texture (a
// ZIP archive or a folder holding pack.txt and the images) on worker threads and composed
// into a colour atlas at the pack's whole multiple of the title's texels.

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class PackFolder;
struct TileBuildParams;
struct TileGround;

// pack.txt as read: the image name of each region (by TileRegion::packKey), the apron in
// title texels, and whether a "tilepack 1" line was met (a later tilepack line decides).
struct TilePackList {
    std::unordered_map<std::string, std::string> names;
    uint32_t apron = 0;
    bool versionOne = false;
};
TilePackList parseTilePackList(const std::string& text);

// One region's image as a worker left it: RGBA pixels at `multiple` times the region's
// texels plus the apron round it; multiple 0 when the image cannot be used, with the reason.
struct TilePackResult {
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t multiple = 0;
    std::string note;
};

// The state the workers share: jobs are region numbers, handed out through one counter so
// that each image is read once; each worker writes only its jobs' results.
struct TilePackWorker {
    std::atomic<uint64_t> next{0};
    std::vector<uint32_t> jobs;
    const std::atomic<bool>* cancel = nullptr;
    const TileGround* tiles = nullptr;
    PackFolder* pack = nullptr;
    const TilePackList* list = nullptr;
    std::vector<TilePackResult> results; // one per region

    void run();
};

// Reads the pack at `path` into the tile set's colour atlas; what it did (and every problem,
// as a note) lands in `tiles.pack`. The title's own texels stay wherever no image is used.
void readTilePack(TileGround& tiles, const std::string& path, const TileBuildParams& params,
                  const std::atomic<bool>* cancel);

} // namespace qv
