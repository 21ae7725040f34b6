#pragma once
// The modern ground's tile set, built (or read from its bake) on a worker task and published
// between frames.

#include "world/ground/live_palettes.h"
#include "world/terrain/tile_ground.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

struct GroundCamera;
struct TerrainSet;
class VramWordMap;

// The tile programs' view of the title's camera and projection (the `TileView` block).
struct TileView {
    std::array<float, 4> tileR0{}, tileR1{}, tileR2{}; // camera rotation rows
    std::array<float, 4> tileProj{};                   // H, centre x and y in video memory, the fog's full depth
    std::array<float, 4> tileChunk{};                  // the chunk's offset (set a draw), w 1 for radial fog
    std::array<float, 4> tileAtlas{};                  // atlas width, height and their reciprocals
    std::array<float, 4> tileReach{}; // the title's ground reach, 1 when the live palette holds a change
};
static_assert(sizeof(TileView) == 112);

// A tile chunk drawn this frame: its offset from the camera (a repeat's offset added to the
// camera) and its least view depth.
struct VisibleChunk {
    uint32_t chunk = 0; // into the tile set's chunks
    float x = 0, y = 0, z = 0;
    float depth = 0;
};
static_assert(sizeof(VisibleChunk) == 20);

// A world offset at which the title draws its ground again.
struct RepeatOffset {
    double x = 0, y = 0, z = 0;
};

// Reads the tile set's bake or builds it into the ground; the note says how it was obtained.
using TileLoadFunction =
    std::function<bool(const std::string& folder, const std::string& bakeName, const TileBuildParams& params,
                       TileGround& ground, const std::atomic<bool>* cancel, std::string& note, std::string& error)>;

// Builds the tile set from the folder, keeping no bake.
bool buildTilesWithoutBake(const std::string& folder, const std::string& bakeName, const TileBuildParams& params,
                           TileGround& ground, const std::atomic<bool>* cancel, std::string& note, std::string& error);

class TileStage {
public:
    struct Result {
        std::shared_ptr<TileGround> tileGround; // absent on failure
        std::string error;
        std::string folder;
        std::string note;
    };

    explicit TileStage(TileLoadFunction load = buildTilesWithoutBake);
    // A build still running is cancelled and waited for.
    ~TileStage();
    TileStage(const TileStage&) = delete;
    TileStage& operator=(const TileStage&) = delete;

    // Starts a build of the folder's tile set, cancelling and waiting for one that runs.
    void start(const std::string& folder, const std::string& bakeName, const TileBuildParams& params);
    // Asks a running build to stop, without waiting for it.
    void requestCancel() { cancel_.store(true); }
    // Waits until the running build has finished (its result is left for the poll).
    void wait() const;
    // Takes a finished build's result: true when a new tile set was published. A failed build
    // leaves its reason in `status` and the tile set in force as it was.
    [[nodiscard]] bool poll();
    // The tile set's generation and, when it is built, its vertex and index counts.
    void uploadStamp(uint64_t& stampGeneration, uint32_t& vertices, uint32_t& indices) const;

    // Lists the chunks the title's view sees, at the ground's place and at each repeat offset,
    // nearest first. The centre and the viewport are in video memory (the offset added);
    // `fullDepth` above 0 drops chunks wholly in the full fog and past `reach`.
    void cullChunks(const GroundCamera& camera, float h, float centreX, float centreY, int32_t x0, int32_t y0,
                    int32_t x1, int32_t y1, float fullDepth, bool radial, float reach,
                    const std::vector<RepeatOffset>* repeatOffsets);
    // Follows the palette words the title changed in video memory this frame.
    void followPalette(const VramWordMap& words);

    std::shared_ptr<TileGround> tileGround; // the tile set in force
    bool running = false;
    uint32_t starts = 0;
    uint64_t generation = 0; // tile sets published
    std::string status;      // why the last build gave no tile set
    std::string folder;
    std::string note;
    std::chrono::steady_clock::time_point startedAt;
    double seconds = 0;

    // Following the title's own map on the tile set: cleared whenever a tile set is published.
    uint64_t followGeneration = 0;       // the tile set's generation when it was published
    uint64_t comparedGeneration = ~0ull; // the generation last compared
    std::vector<uint16_t> lastTitleMap;
    std::unique_ptr<TerrainSet> folderSet;                // the folder's map read again to compare with
    std::vector<std::pair<uint32_t, uint32_t>> overrides; // (cell, the title's kind)
    bool builtSaved = false;
    uint64_t savedVertices = 0;
    uint64_t savedIndices = 0;
    std::vector<TileChunk> savedChunks;
    std::unordered_map<uint64_t, uint32_t> regionNumbers; // region key -> region number
    uint32_t chunksRemade = 0;
    uint32_t quadsLaid = 0;
    uint32_t cellsDiffering = 0;
    std::string reason; // why the title's map is not followed; empty while it is

    // The frame's chunks.
    TileView view{};
    std::vector<VisibleChunk> visibleChunks;
    uint32_t chunkTriangles = 0;
    uint32_t repeats = 0; // repeat offsets this frame
    uint32_t repeatChunks = 0;
    uint32_t repeatTriangles = 0;
    float fogFullDepth = 0;
    float reach = 0;
    bool radial = false;
    // Rotation rows, position and (H, centre x, centre y) as the world-camera report reads them.
    std::array<std::array<float, 4>, 5> camera{};

    // The live palette: red, green and blue ratios and a mask value a palette word.
    std::vector<float> livePalette;
    int64_t liveMapCount = -1;      // the word map's change count last followed, -1 none
    uint64_t liveGeneration = 0;    // the tile set's generation the palette was made for
    uint64_t paletteGeneration = 0; // advances each time the live palette is written anew
    uint32_t paletteChanges = 0;
    uint32_t liveWords = 0;
    bool paletteLive = false;
    uint64_t paletteFrames = 0;        // frames the kept palette words were followed
    uint32_t paletteWritten = 0;       // of them, words the title wrote anew the last frame
    std::vector<uint16_t> paletteSeen; // each kept word as the title's map last held it, 0 none

    // The kept palette words' counts, as the frame topic reports them.
    LivePalettes livePalettes() const { return {liveWords, paletteWritten, paletteChanges, paletteFrames}; }

private:
    void cancelRunning();
    void clearTitleMapFollow();

    TileLoadFunction load_;
    std::future<Result> task_;
    std::atomic<bool> cancel_{false};
};

} // namespace qv
