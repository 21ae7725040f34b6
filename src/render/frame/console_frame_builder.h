#pragma once

// Builds the modern frame from a console frame: the frame's vertices and batches, the side
// lists the backend's later passes read, and the counters of the renderer reports.

#include "base/setting_key.h"
#include "render/frame/console_batch.h"
#include "render/frame/edge_neighbours.h"
#include "render/frame/frame_passes.h"
#include "render/pictures/replacement_key.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace qv {

class ConsoleFrameBackend;
class SceneCapture;
class SceneResolve;
struct CaptureLink;
struct DrawCmd;
struct FrameInput;
struct RendererOptions;
struct ScreenPoint;
struct StageFrame;
struct VramWrite;
enum class SkyLayer : uint8_t;

// The console's display area of the frame; depth24 is set while it shows 24-bit colour.
struct ConsoleDisplay {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t depth24 = 0;
};

// The settings build reads: a whole number, or the key's default when the key is unset or
// holds no whole number.
class IntegerSettings {
public:
    virtual ~IntegerSettings() = default;
    virtual int64_t integer(const WholeKey& key) const = 0;
};

class ConsoleFrameBuilder {
public:
    static constexpr uint32_t none = 0xFFFFFFFF;

    // Turns the published console frame into this builder's vertices, batches and side
    // lists; settings may be null, and then the debug draw range is every draw.
    void build(const FrameInput& input, const ConsoleDisplay& display, uint64_t frameSerial, SceneResolve& scene,
               const RendererOptions& options, const IntegerSettings* settings, ConsoleFrameBackend& backend);

    // A pose of the title's world between its console frames: the ground made ready for the
    // frame built last where that frame left it to its pose, the stage taken, and the picture
    // drawn from what that frame held: its own world as it drew it, then its 2D over the
    // world drawn again from the held draws (the frame built last as it stands when it held
    // nothing).
    void takePose(const FrameInput& input, const ConsoleDisplay& display, const StageFrame& stage, SceneResolve& scene,
                  const RendererOptions& options, ConsoleFrameBackend& backend);

    // The ground of the frame built last made ready, once, where that frame left it to a pose:
    // a picture of that frame drawn before any pose came shows the ground from its own view.
    void followOwedGround(SceneResolve& scene, const RendererOptions& options, ConsoleFrameBackend& backend);

    // Moves the batches from firstExtra on ahead of the others (nothing for 0 or an index
    // past the list), each kept index that is not none with its batch, and raises every
    // batch after them to a sort key at least one above the largest of theirs.
    static void extrasFirst(std::vector<ConsoleBatch>& list, size_t firstExtra, const std::array<uint32_t*, 3>& kept);

    // Appends a batch for the command and gives it; see the clip rule in addBatch's body.
    ConsoleBatch& addBatch(BatchKind kind, const BackendTexture* texture, const DrawCmd& cmd);
    // The last batch takes the vertices added since it was opened.
    void closeBatch();
    // Two triangles: (left, top), (right, top), (left, bottom) and (left, bottom),
    // (right, top), (right, bottom), flat.
    void addRect(float left, float top, float right, float bottom, float uLeft, float vTop, float uRight, float vBottom,
                 uint32_t colour);
    // Fills the 1 x 1 rectangle at (x, y): the fixed colour when one is set, else opaque (r, g,
    // b).
    void putPixel(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, std::optional<uint32_t> fixed);
    // The console's line as one 1 x 1 rectangle per pixel it plots; gives the pixel count.
    uint32_t addLineSteps(const DrawCmd& line, std::optional<uint32_t> colour);
    // The line as one quad a pixel wide through the pixel centres of its ends.
    void addLineStrip(const DrawCmd& line, std::optional<uint32_t> colour);
    // Turns the batch into the sun's glow rectangle with its constants, or empties it when
    // the frame holds no visible sun.
    void finishSunBatch(uint32_t batchIndex, uint32_t firstVertex, const SceneResolve& scene,
                        const RendererOptions* options);
    // Before the first ground draw, fills the command's drawing area with the haze colour
    // when the fog band is composited behind a ground drawn farther than the console's;
    // gives the draw distance's strength (0 when the band asks no wash).
    float washBeforeGround(SceneResolve& scene, const RendererOptions* options, const DrawCmd& cmd);

    // Welds the 3D vertices the console drew at one pixel and snaps vertices lying on an
    // edge's pixel lattice onto it; welded count in the low 32 bits, snapped in the high.
    uint64_t weldSeams(const std::vector<ScreenPosition>& positions, const std::vector<DepthSpan>& spans);
    // Finds textured polygons that continue each other's texels across a shared edge and
    // writes the sides; gives the joins, and the sides claimed differently in conflicts.
    uint32_t joinSharedEdges(std::vector<EdgeRecord>& records, uint32_t& conflicts) const;
    // Marks the batches before which the depth plane must be cleared so that a batch the
    // console drew later is not hidden by one wholly in front of it; gives the clear count.
    uint32_t planDepthClears(const std::vector<DepthSummary>& summaries, std::vector<uint8_t>& clears) const;

    std::vector<ConsoleVertex> vertices;
    std::vector<ConsoleBatch> batches;
    uint64_t framesBuilt = 0;
    uint64_t posesTaken = 0; // poses of the title's world
    // The frame built last left its ground to the pose that draws its world.
    bool groundOwed = false;
    uint64_t batchesTotal = 0;
    uint64_t verticesTotal = 0;
    uint64_t drawsWithoutTexture = 0;
    // The keys of the upload textures the last frame's draws were drawn with, each once: what
    // a texture export writes out.
    std::set<ReplacementKey> shownTextures;
    uint64_t flaggedUploads = 0;
    uint64_t wrappingDraws = 0;
    uint64_t overflowVertices = 0;
    uint64_t draws24 = 0;
    MainView mainView;
    uint8_t emptyFrame = 0;
    uint64_t frameNumber = 0;
    uint64_t emptyFrames = 0;
    uint32_t drawCount = 0;
    uint32_t batches3D = 0;
    uint32_t batches2D = 0;
    uint32_t depthClears = 0;
    uint64_t depthClearsTotal = 0;
    uint64_t framesWithClears = 0;
    uint32_t welded = 0;
    uint32_t snapped = 0;
    uint64_t weldedTotal = 0;
    uint64_t snappedTotal = 0;
    uint32_t joins = 0;
    uint32_t sidesApart = 0;
    uint32_t claimedDifferently = 0;
    uint64_t joinsTotal = 0;
    float szMin = 0.0f;
    float szMax = 0.0f;
    uint32_t szAtOrBelowZero = 0;
    uint64_t groundFrames = 0;
    // The last frame's ground batch was placed at the camera pass's marker, the game having
    // drawn no ground primitive of its own.
    bool groundAtMarker = false;
    std::vector<FlareRecord> flares;
    std::vector<ExtraRecord> extras;
    std::vector<DepthSpan> depthSpans;
    std::vector<ScreenPosition> screenPositions;
    std::vector<EdgeRecord> edgeRecords;
    std::vector<EdgeOffset> edgeOffsets;
    std::vector<FadeEntry> fadeList;

private:
    // Follows the ground for the frame's view and hands the backend what it changed.
    void makeGroundReady(SceneResolve& scene, const RendererOptions& options, ConsoleFrameBackend& backend);

    // What the translation of one frame's draws shares.
    struct FrameContext {
        const FrameInput* input = nullptr;
        const ConsoleDisplay* display = nullptr;
        const SceneCapture* capture = nullptr;
        const std::vector<VramWrite>* uploads = nullptr;
        SceneResolve* scene = nullptr;
        const RendererOptions* options = nullptr;
        ConsoleFrameBackend* backend = nullptr;
        bool stage = false;
        bool heldDraws = false;
        uint32_t sunBatch = none;
        uint32_t sunFirstVertex = 0;
        uint32_t groundBatch = none;
        uint32_t markerBatch = none;
    };

    void translateDraw(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link);
    void translateExtra(FrameContext& frame, const ExtraRecord& extra);
    // A HUD quad or flat quad of the frame's lists; false when the extra names none it can draw.
    bool translateHudQuad(FrameContext& frame, const ExtraRecord& extra);
    // The points as triangles of three.
    void addPoints(const std::vector<ScreenPoint>& points);
    void placeSunBatch(FrameContext& frame, const DrawCmd& cmd);
    void placeGroundBatch(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link);
    // The models' marker, made once a game frame at the hidden draw the models enter at.
    void placeMarkerBatch(FrameContext& frame, const DrawCmd& cmd);
    // A draw of one of the title's object parts lifted into view space from the vertices its
    // part's routines made, drawn as its corners there; false when the draw is drawn as it
    // stands (a polygon its link places, a recoloured or sky draw, one the lift cannot place).
    bool liftObjectQuad(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link, bool plainDraw);
    // The captured pixels of an untextured opaque sprite the mask does not test; false for
    // any other.
    bool recordSpritePixels(ConsoleBatch& batch, const DrawCmd& sprite, uint32_t colour);
    void translateUpload(FrameContext& frame, const DrawCmd& cmd);
    void translateFill(const DrawCmd& cmd, std::optional<uint32_t> recolour);
    void translateSprite(FrameContext& frame, const DrawCmd& cmd, std::optional<uint32_t> recolour, bool starLayer);
    // False when a vertex's 3D position could not be found and the polygon is not drawn.
    bool translatePolygon(FrameContext& frame, const DrawCmd& cmd, const CaptureLink* link,
                          std::optional<uint32_t> recolour, SkyLayer layer, uint32_t part);
    void orderExtras(FrameContext& frame, size_t firstExtra);
    void fadeSkyBank(const SceneResolve& scene, const RendererOptions& options);
    void findViewAndInsets(SceneResolve& scene);
    void depthStatistics(const RendererOptions& options);
};

// A colour word from its bytes.
constexpr uint32_t packColour(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 255)
{
    return red | green << 8 | blue << 16 | alpha << 24;
}

} // namespace qv
