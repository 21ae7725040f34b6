#pragma once
// The modern ground's tile set, built (or read from its bake) on a worker task and published
// between frames.

#include "render/terrain/tile_ground.h"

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

struct TerrainSet;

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

private:
    void cancelRunning();
    void clearTitleMapFollow();

    TileLoadFunction load_;
    std::future<Result> task_;
    std::atomic<bool> cancel_{false};
};

} // namespace qv
