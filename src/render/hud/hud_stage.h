#pragma once

// The recreated HUD's stage as the frame code sees it: whether the backend's overlay can
// draw it and has started, whether this frame's HUD is the recreated one, the ring of the
// title's HUD reads, the per-draw marks of the console's own HUD, and the console frames
// that drew nothing. Once a present it chooses the read that belongs to the picture on
// display, moves the drawing toward the next read between console frames, has the title
// draw the HUD into shapes and has the shapes tessellated for the backend.

#include "core/hud_shapes.h"
#include "render/hud/hud_geometry.h"
#include "render/hud/hud_report_state.h"
#include "render/hud/hud_shape_cache.h"
#include "render/hud/hud_status_counts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct DrawCmd;
struct RendererOptions;
class TitleModule;
struct TitleMemory;
struct HudRead;
enum class LayerMode : uint8_t;

// Where the HUD lands on the output: the console picture's height in console lines, and the
// canvas and picture in target pixels.
struct CanvasLayout {
    uint32_t consoleHeight = 0;
    int32_t topY = 0;
    int32_t pictureHeight = 0;
    int32_t leftX = 0;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
};

// What the title is asked to draw: the style, the chosen read and how far to move toward
// the next one, and the caption.
struct HudDrawAsk {
    const char* style = "modern";
    bool pictures = true;
    const uint8_t* record = nullptr;
    std::size_t recordSize = 0;
    uint64_t vsync = 0;
    uint32_t back = 0;
    const uint8_t* next = nullptr;
    std::size_t nextSize = 0;
    float amount = 0.0f;
    const std::string* caption = nullptr;
    bool captionAlone = false;
};

// What prepare hands the backend besides the mesh.
struct HudDrawResult {
    uint32_t samples = 0;
    float glow = 0.0f;
    bool alone = false;
};

struct HudStage {
    // One read of the title's HUD state: its record as the title module wrote it, the
    // console frame it belongs to and the vsync it was read at. Kept inside the stage, as
    // the title module's interface has a HUD read record of its own under the plain name.
    struct HudRead {
        std::vector<uint8_t> record;
        uint64_t frame = 0;
        uint64_t vsync = 0;
    };

    static constexpr size_t readLimit = 8;
    // Reads further apart than this many vsyncs are not blended into each other.
    static constexpr uint64_t smoothGapLimit = 6;
    static constexpr size_t pictureFrameLimit = 16;

    // What the HUD reads did over the run (reset when modern.hud changes) and last frame.
    struct ReadCounts {
        uint64_t frames = 0;
        uint32_t marked = 0;
        uint64_t markedTotal = 0;
        uint32_t leftOut = 0;
        uint64_t leftOutTotal = 0;
        uint64_t framesLeavingOut = 0;
        uint64_t framesWithRecordFlag = 0;
        uint64_t refused = 0;
    };

    // Reads the title's HUD state for the frame into the ring (or a recorded read while
    // replaying); the status says why when the frame's HUD is not the recreated one.
    void readTitleHud(const TitleMemory* memory, const std::vector<DrawCmd>& draws, uint64_t frame,
                      const std::array<int32_t, 4>& display, const qv::HudRead* recordedRead, bool replaying);
    // Keeps the read as the newest, dropping the oldest past eight.
    void keep(HudRead read);
    // The settings ask for the recreated HUD, and the backend's overlay can draw and has started.
    bool canDraw() const;
    // This frame's HUD is the recreated one, and it can be drawn.
    bool drawsRecreated() const { return recreated && canDraw(); }
    // A console frame that drew nothing: its display rectangle (x0, y0, x1, y1) and frame
    // number, counted when the recreated HUD has a read to draw over it.
    void noteEmptyFrame(const std::array<int32_t, 4>& display, uint64_t frame);
    // Notes which console frame a picture of the frame's own shows.
    void notePictureFrame(uint64_t picture, uint64_t frame);
    // A picture copied whole shows the console frame its source shows.
    void notePictureCopy(uint64_t source, uint64_t copy);

    // Fills the mesh and the result for this present; false when no HUD is drawn.
    // `outputWidth` is the whole target's width, which a wide HUD spans.
    bool prepare(const CanvasLayout& layout, int32_t outputWidth, HudShapeList& shapes, HudMesh& mesh,
                 HudDrawResult& result, bool drawAlone);
    // Has the title draw the HUD (with a state, or the caption alone) into the list, in
    // console units; whether it drew.
    bool drawTitle(float width, float height, float scale, HudShapeList& shapes, bool withState, bool drawAlone);
    // Fills the ask with the read `back` reads from the newest and, when smoothing, the
    // newer read to move toward.
    void frameSlot(HudDrawAsk& ask, uint32_t back);
    // The report's line on the HUD: which was asked for and drawn, what of the game's own was
    // left out and why the console's was drawn; the backend gives its HUD target's figures.
    std::string status(uint32_t triangles, uint32_t samples, uint32_t width, uint32_t height) const;
    // The HUD topic: the caption bands, the caption on display and the HUD state read, how
    // old it is against the picture on display and how far the drawing moved toward the next.
    std::string report() const;

    const RendererOptions* settings = nullptr;
    TitleModule* title = nullptr;
    bool overlayAble = false;
    bool overlayStarted = false;
    std::string overlayStatus;
    bool recreated = false;
    std::string reason; // why this frame's HUD is not the recreated one, or a remark on it
    bool recordFlag = false;
    uint64_t readFrame = 0;
    std::array<int32_t, 4> readDisplay{};
    bool engineFrame = false;
    LayerMode lastHudMode{};
    ReadCounts readCounts;
    std::deque<HudRead> reads;  // newest first
    std::vector<uint8_t> marks; // per draw sequence number: set for the console's own HUD
    std::array<int32_t, 4> emptyDisplay{};
    uint64_t emptyFrame = 0;
    uint64_t emptyFrames = 0;

    // The vsync count of the picture being made, and the picture on display as the frame
    // ledger traces the display rectangle back (0: none), noted as each frame opens.
    uint64_t now = 0;
    uint64_t displayedPicture = 0;
    // Pictures of the frame's own and the console frames they show, newest last.
    std::deque<std::pair<uint64_t, uint64_t>> pictureFrames;
    // Reads back to draw when the picture on display names no console frame.
    uint32_t lag = 0;
    uint64_t chosenVsync = 0;
    uint64_t firstDrawnAt = 0;
    uint64_t towardVsync = 0;
    float towardAmount = 0.0f;
    bool recorded = false;
    uint64_t recordedTarget = 0;
    float recordedAmount = 0.0f;
    bool captionSet = false;
    std::string caption;
    uint32_t primitivesLeftOut = 0;
    uint64_t presentsLeftBare = 0;
    bool drawn = false;
    bool matched = false;
    uint32_t readsBackUsed = 0;
    uint64_t drawsMade = 0;
    size_t shapeCount = 0;
    double lastDrawMs = 0.0;
    double drawMsTotal = 0.0;
    uint64_t drawCalls = 0;
    HudShapeCache shapeCache;
    HudStatusCounts counts;
    HudReportState reportState;

private:
    uint32_t chooseBack();
    void countBarePresent();
};

} // namespace qv
