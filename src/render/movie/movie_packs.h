#pragma once
#include "render/movie/movie_decoder.h"
#include "render/movie/movie_pack.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

struct RendererOptions;
class TitleModule;

// A backend's hold on the title's movie packs: read once on the first frame that asks,
// the decoder's thread started when there are packs, rested after a second without a film,
// and the report's paragraph.
class MoviePacks {
public:
    // What the display plan tells of the console's display: whether a capture is there,
    // whether its display runs at 50 Hz, and a replay's movie frames.
    struct Display {
        bool captured = false;
        bool pal = false;
        bool replayRecordedMovies = false;
        uint64_t replayOtherArea = 0;
    };

    struct Region {
        uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int32_t x = 0, y = 0, w = 0, h = 0;
    };

    explicit MoviePacks(std::unique_ptr<MovieCodec> codec = makeDav1dCodec());

    bool refresh();
    void noteIdle();
    // A film is on display: the count of idle vsyncs starts again.
    void noteShown() { idleVsyncs.store(0); }
    std::string status();

    const RendererOptions* options = nullptr;
    TitleModule* titleModule = nullptr;
    bool drawsMovies = false;
    Display display;
    uint64_t replayWithoutMovies = 0;
    MoviePackList list;
    bool refreshed = false;
    MovieDecoder decoder;
    std::atomic<uint32_t> idleVsyncs{0};
    int32_t lastShownPack = -1;
    uint32_t lastShownFrame = 0;
    uint64_t framesShown = 0, vsyncsShown = 0, vsyncsWithOwnPixels = 0;
    uint64_t framesLate = 0, vsyncsLate = 0;
    uint64_t framesInNoPack = 0;
    uint64_t vsyncsNotWhole = 0, vsyncsDrawnOver = 0, vsyncsSmallPart = 0;
    uint64_t windowFramesMade = 0, windowAskedEarly = 0, windowInNoPack = 0;
    uint64_t ambiguousDecodes = 0;
    int32_t lastLatePack = -1;
    uint32_t lastLateFrame = 0;
    uint64_t lastLateCaptureFrame = 0;
    uint64_t lastDrawnOverCaptureFrame = 0;
    Region keptRegions[5];
    uint32_t keptRegionCount = 0;
    uint32_t keptDisplayWidth = 0, keptDisplayHeight = 0;
    uint32_t hudPixels = 0;
    uint64_t hudVsyncs = 0;
};

} // namespace qv
