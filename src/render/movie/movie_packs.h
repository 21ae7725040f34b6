#pragma once
#include "render/movie/movie_decoder.h"
#include "render/movie/movie_pack.h"
#include "render/movie/movie_plan.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class SceneCapture;
class Vram;
struct TextureImage;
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
        // What the display plan reads: the capture, the console's display area in pixels
        // and its video memory, the recogniser of that area and the HUD's subtitles.
        const SceneCapture* capture = nullptr;
        const Vram* vram = nullptr;
        uint32_t x = 0, y = 0, width = 0, height = 0;
        bool colour24 = false;
        std::function<void(uint32_t x, uint32_t y, uint32_t width, uint32_t height, MovieRecognition& out)> recognise;
        std::optional<WordRect> subtitles;
    };

    struct Region {
        uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int32_t x = 0, y = 0, w = 0, h = 0;
    };

    explicit MoviePacks(std::unique_ptr<MovieCodec> codec = makeDav1dCodec());

    bool refresh();
    // A refresh without a film on display; after a second of them the decoder rests.
    void noteIdle();
    // A film is on display: the count of idle vsyncs starts again.
    void noteShown() { idleVsyncs.store(0); }
    std::string status();

    // The film frame a whole picture-decoder upload stands for: a sequence answered lately
    // is answered again from the ring of the last 16; otherwise the fingerprint is looked up
    // with the answer for the sequence before it as the previous frame.
    bool frameFor(uint64_t sequence, uint64_t fingerprint, int& pack, uint32_t& frame);
    // A film frame the game draws as a texture: the decoded picture over the console's
    // texels at a whole scale of their size, the console's transparency kept. False when
    // the frame is not decoded yet (counted) or there is nothing to draw.
    bool makeMovieTexture(int pack, int frame, const TextureImage& console, std::vector<uint32_t>& pixels, int& scale);

    // Once a refresh, for a target of width x height: whether a film picture stands for the
    // console's display and where it goes, with the game's own pixels kept over it. Keeps the
    // decoder working towards the films the console decodes and counts what it found.
    MoviePlan planDisplay(int width, int height);
    // Places the console's display around the film's picture in the plan.
    void placeConsoleDisplay(MoviePlan& plan, int targetHeight) const;
    // Gathers the game's own pixels over and around the film; true when there are some.
    bool keepOwnPixels(MoviePlan& plan, int targetWidth, int targetHeight);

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
    // The last picture-decoder upload drawn as a texture that no pack held.
    uint64_t lastWindowInNoPack = 0;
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

    MovieRecognition recognition;
    KeptPixels kept;

private:
    struct Answer {
        uint64_t sequence = 0;
        int32_t pack = -1;
        uint32_t frame = 0;
        bool filled = false;
    };
    const Answer* answerFor(uint64_t sequence) const;

    Answer answers_[16];
    uint32_t answersFiled_ = 0;
    uint64_t lastWalked_ = 0;
    uint64_t lastOnDisplay_ = 0;
    uint64_t lastInNoPack_ = 0;
};

} // namespace qv
