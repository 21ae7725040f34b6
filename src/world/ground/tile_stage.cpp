#include "world/ground/tile_stage.h"

#include "world/ground/tile_ground_build.h"
#include "world/terrain/terrain_set.h"

#include <exception>

namespace qv {

bool buildTilesWithoutBake(const std::string& folder, const std::string&, const TileBuildParams& params,
                           TileGround& ground, const std::atomic<bool>* cancel, std::string& note, std::string& error)
{
    note = "built, no bake kept";
    return buildTileGround(folder, params, ground, cancel, error);
}

TileStage::TileStage(TileLoadFunction load) : load_(std::move(load)) {}

TileStage::~TileStage()
{
    cancelRunning();
}

void TileStage::cancelRunning()
{
    if (!running)
        return;
    cancel_.store(true);
    task_.wait();
    running = false;
}

void TileStage::start(const std::string& startFolder, const std::string& bakeName, const TileBuildParams& params)
{
    cancelRunning();
    // The tile set in force stays drawn until a new one is published.
    cancel_.store(false);
    status.clear();
    running = true;
    ++starts;
    folder = startFolder;
    startedAt = std::chrono::steady_clock::now();
    task_ = std::async(std::launch::async, [this, startFolder, bakeName, params] {
        Result result;
        auto ground = std::make_shared<TileGround>();
        std::string resultNote, error;
        bool loaded = false;
        try {
            loaded = load_(startFolder, bakeName, params, *ground, &cancel_, resultNote, error);
        } catch (const std::exception& e) {
            error = std::string("the tile set's build failed: ") + e.what();
        } catch (...) {
            error = "the tile set's build failed";
        }
        if (!loaded) {
            result.error = error.empty() ? "the tile set could not be loaded" : error;
            return result;
        }
        result.tileGround = std::move(ground);
        result.folder = startFolder;
        result.note = resultNote;
        return result;
    });
}

void TileStage::wait() const
{
    if (running)
        task_.wait();
}

bool TileStage::poll()
{
    if (!running || task_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    Result result = task_.get();
    running = false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
    if (!result.tileGround) {
        status = result.error.empty() ? "the tile set could not be built" : result.error;
        return false;
    }
    tileGround = std::move(result.tileGround);
    note = result.note;
    ++generation;
    clearTitleMapFollow();
    return true;
}

void TileStage::clearTitleMapFollow()
{
    followGeneration = generation;
    comparedGeneration = ~0ull;
    lastTitleMap.clear();
    overrides.clear();
    builtSaved = false;
    savedVertices = 0;
    savedIndices = 0;
    savedChunks.clear();
    regionNumbers.clear();
    chunksRemade = 0;
    quadsLaid = 0;
    cellsDiffering = 0;
    reason.clear();
}

void TileStage::uploadStamp(uint64_t& stampGeneration, uint32_t& vertices, uint32_t& indices) const
{
    stampGeneration = generation;
    const bool built = tileGround && tileGround->built;
    vertices = built ? uint32_t(tileGround->vertices.size()) : 0;
    indices = built ? uint32_t(tileGround->indices.size()) : 0;
}

} // namespace qv
