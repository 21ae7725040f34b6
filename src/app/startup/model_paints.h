#pragma once
// The paint of drawn model instances from the palettes the title samples: once a frame for
// each instance, where its materials' islands and CLUTs stand in video memory is found,
// the palettes there are read, and when they differ from the package's the instance gets
// a paint made once for that combination on a worker (a quick paint from the console's
// texels stands in meanwhile). Each call leaves a status that says what was found and
// which paint is drawn.

#include "app/startup/livery_maps.h"
#include "app/startup/paint_workers.h"
#include "formats/zip_reader_cache.h"
#include "model/island_search.h"
#include "model/sampled_palette.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class ModelPaints {
public:
    struct CacheEntry {
        std::shared_ptr<ModelPaint> paint; // made on its worker
        double lastUsed = 0.0;
        std::shared_ptr<ModelPaint> quick; // from the console's texels, while the paint is made
    };
    struct Snapshot {
        bool valid = false;
        FramePlacement at;
        std::vector<uint16_t> words;
    };
    struct Instance {
        std::shared_ptr<const ModelPaint> paint;
        double lastSeen = -1.0;
        IslandPlacements search;
        std::string detail;
        std::vector<Snapshot> snapshots;
        bool snapshotsValid = false;
        bool differs = false;
        uint64_t key = 0;
    };

    // What makes a paint on its worker: paintMaterials unless another is given.
    using Painter = std::function<bool(const ModelAsset& asset, const std::vector<SampledPalette>& palettes,
                                       const std::string& cacheFolder, ZipReaderCache* archives, ModelPaint& paint)>;

    explicit ModelPaints(std::string cacheFolder, Painter painter = {});
    ModelPaints(const ModelPaints&) = delete;
    ModelPaints& operator=(const ModelPaints&) = delete;

    // The paint the instance draws this frame; empty for the asset's own textures.
    std::shared_ptr<const ModelPaint> update(const std::shared_ptr<const ModelAsset>& asset, uint64_t objectKey,
                                             uint32_t instanceNumber, const std::vector<PaletteSample>& samples,
                                             const uint16_t* vram, size_t vramWords, double now, std::string& status);

    std::map<uint64_t, CacheEntry> cache;
    std::map<std::pair<uint64_t, uint32_t>, Instance> instances;

private:
    void startPaint(const std::shared_ptr<const ModelAsset>& asset, const std::shared_ptr<ModelPaint>& paint,
                    std::vector<SampledPalette>&& palettes);

    std::string cacheFolder_;
    ZipReaderCache archives_; // the cache folder's ".maps" archives, opened once
    Painter painter_;
    IslandSearch search_;
    std::vector<uint16_t> scratchWords_;
    PaintWorkers workers_; // last: its threads are joined before the rest goes
};

} // namespace qv
