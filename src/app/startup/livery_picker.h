#pragma once
// The livery a drawn model instance wears: the one the title names, else the one whose
// palette hashes hold every palette its primitives sample, keeping the one it wore last
// while that still fits. Each livery of an asset is read once, on a thread of its own, and
// shared by every instance; finished reads stay until they hold more than 256 MiB.

#include "app/startup/livery_maps.h"
#include "app/startup/paint_workers.h"
#include "formats/zip_reader_cache.h"
#include "model/palette_sample.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// The distinct palettes of the instance's most sampled page, hashed in the order met;
// none without samples or without the whole of video memory.
std::vector<uint64_t> sampledPaletteHashes(const std::vector<PaletteSample>& samples, const uint16_t* vram,
                                           size_t vramWords);

class LiveryPicker {
public:
    struct Read {
        std::shared_ptr<ModelPaint> paint;
        double lastUsed = 0.0;
    };
    struct Instance {
        std::string name; // the livery worn last
        double lastSeen = -1.0;
        bool mismatch = false; // it did not hold every sampled palette
    };

    explicit LiveryPicker(std::string cacheFolder) : cacheFolder_(std::move(cacheFolder)) {}
    LiveryPicker(const LiveryPicker&) = delete;
    LiveryPicker& operator=(const LiveryPicker&) = delete;

    // True when a livery was read and is to be worn: paint is its paint, or empty for the
    // package's own maps. False when the caller draws the palette paint, its status then
    // completing this one's (when not empty). With wait, a read is waited for up to 30 s.
    [[nodiscard]] bool pickLivery(const std::shared_ptr<const ModelAsset>& asset,
                                  const AircraftDescription& description, uint64_t objectKey, uint32_t instanceNumber,
                                  const std::string& titleName, const std::vector<PaletteSample>& samples,
                                  const uint16_t* vram, size_t vramWords, double now, bool wait,
                                  std::shared_ptr<const ModelPaint>& paint, std::string& status);
    // The livery's read, found or started.
    std::shared_ptr<ModelPaint> startRead(const std::shared_ptr<const ModelAsset>& asset,
                                          const AircraftDescription& description,
                                          const AircraftDescription::Livery& livery, double now);
    // Drops the least recently used finished reads, unused for 30 s, while the reads hold
    // more than 256 MiB; instances unseen for 30 s go with them.
    void trimCache(double now);

    bool enabled = true;
    std::map<std::pair<uint64_t, std::string>, Read> reads;
    std::map<std::pair<uint64_t, uint32_t>, Instance> instances;
    std::vector<uint64_t> sampled;

private:
    std::string cacheFolder_;
    ZipReaderCache archives_; // the cache folder's ".maps" archives, opened once
    PaintWorkers workers_;    // last: its threads are joined before the rest goes
};

} // namespace qv
