#include "world/stage_build/ground_load_task.h"

#include "base/format_text.h"
#include "world/bake/bake_cache.h"
#include "world/bake/bake_key.h"
#include "world/bake/ground_bake_cache.h"
#include "world/city/plan/plot_trees.h"
#include "world/ground/terrain_build_steps.h"
#include "world/stage_build/city_ground_step.h"
#include "world/terrain/terrain_data.h"

#include <chrono>
#include <exception>
#include <limits>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStatusKey = "the folder's files, for the bake's key";
constexpr const char* kStatusReading = "reading the bake";
constexpr const char* kStatusWriting = "writing the bake";

double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

class GroundLoadRun {
public:
    GroundLoadRun(const fs::path& cache, const GroundLoadParams& params, const std::atomic<bool>* cancel,
                  GroundLoadAnswer& answer)
        : cache_(cache), params_(params), cancel_(cancel), answer_(answer)
    {}

    GroundBuild run();

private:
    void status(const char* text) const
    {
        if (params_.step != nullptr)
            params_.step->started(text);
    }
    bool cancelled() const { return cancel_ != nullptr && cancel_->load(); }
    static GroundBuild abandoned()
    {
        GroundBuild build;
        build.error = kBuildAbandoned;
        return build;
    }
    // Looks for the bake and reads it; true when the result came from it.
    bool tryBake(GroundBuild& result, std::unique_ptr<TerrainSet>& set);
    // What a bake read of a build with a city leaves out and the build gives anew from what
    // it holds: the city counts as built when the whole city was asked for (the key says
    // which), and the plots' own tree ranges are numbered again from the applied city.
    void restoreUnbaked(GroundBuild& result) const
    {
        result.city->built = params_.city;
        if (result.set && result.ground)
            renumberPlotTreeRanges(*result.set, *result.ground, *result.city);
    }
    GroundBuild buildAndWrite(std::unique_ptr<TerrainSet> set);

    const fs::path& cache_;
    const GroundLoadParams& params_;
    const std::atomic<bool>* cancel_;
    GroundLoadAnswer& answer_;
    std::string keyText_;
    fs::path path_;
    std::string missReason_;
    std::string bakeFailure_;
    bool abandonedRead_ = false;
};

bool GroundLoadRun::tryBake(GroundBuild& result, std::unique_ptr<TerrainSet>& set)
{
    status(kStatusKey);
    const auto t0 = std::chrono::steady_clock::now();
    keyText_ = groundBakeKeyText(params_);
    const auto t1 = std::chrono::steady_clock::now();
    if (cache_.empty()) {
        answerGroundLoad(answer_, false);
        missReason_ = kNoBakeFolder;
        return false;
    }
    path_ = bakePathIn(cache_, params_.bakeName, bakeKeyHash(keyText_));
    std::error_code error;
    if (!fs::exists(path_, error) || error) {
        answerGroundLoad(answer_, false);
        missReason_ = explainBakeMiss(cache_, params_.bakeName, kGroundBakeFormat, keyText_);
        return false;
    }
    answerGroundLoad(answer_, true);
    const auto t2 = std::chrono::steady_clock::now();
    const BakeFileStamp stamp = bakeFileStamp(path_);
    std::error_code sizeError;
    const uintmax_t bytes = fs::file_size(path_, sizeError);
    const uint64_t size = sizeError ? std::numeric_limits<uint64_t>::max() : uint64_t(bytes);
    status(kStatusReading);
    std::string reason;
    if (readGroundBake(path_, keyText_, result, &reason, cancel_)) {
        const auto t3 = std::chrono::steady_clock::now();
        result.set = std::move(set);
        if (result.city) {
            result.city->folder = params_.build.folder;
            restoreUnbaked(result);
        }
        result.fromBake = true;
        result.bakeNote = strprintf("read from %s (%s) in %.2f s, the key in %.2f s", path_.generic_string().c_str(),
                                    formatMegabytes(size).c_str(), secondsBetween(t2, t3), secondsBetween(t0, t1));
        return true;
    }
    if (cancelled()) {
        abandonedRead_ = true;
        return false;
    }
    removeBakeIfUnchanged(path_, stamp);
    result = GroundBuild();
    missReason_ = "the bake there could not be read (" + reason + ") and was removed";
    return false;
}

GroundBuild GroundLoadRun::buildAndWrite(std::unique_ptr<TerrainSet> set)
{
    CityGroundStep city;
    city.buildAll = params_.city;
    city.trafficDensity = params_.traffic;
    city.useBake = params_.city2;
    GroundBuild result;
    terrainBuildSteps(result, params_.build, cancel_, std::move(set), params_.step, &city);
    if (!result.ground)
        return result;
    if (cancelled())
        return abandoned();
    if (!bakeFailure_.empty()) {
        result.bakeNote = "built without the bake, which failed: " + bakeFailure_;
        return result;
    }
    if (cache_.empty()) {
        result.bakeNote = "built (" + missReason_ + ")";
        return result;
    }
    try {
        const auto t4 = std::chrono::steady_clock::now();
        status(kStatusWriting);
        std::string error;
        uint64_t bytes = 0;
        if (writeGroundBake(path_, keyText_, result, &error, &bytes)) {
            pruneBakes(cache_, params_.bakeName);
            const auto t5 = std::chrono::steady_clock::now();
            result.bakeNote = strprintf("built (%s), and written to %s (%s) in %.2f s", missReason_.c_str(),
                                        path_.generic_string().c_str(), formatMegabytes(bytes).c_str(),
                                        secondsBetween(t4, t5));
        } else {
            result.bakeNote = strprintf("built (%s); not written: %s", missReason_.c_str(), error.c_str());
        }
    } catch (const std::exception& e) {
        result.bakeNote = "built (" + missReason_ + "); not written: " + e.what();
    }
    return result;
}

GroundBuild GroundLoadRun::run()
{
    GroundBuild result;
    auto set = std::make_unique<TerrainSet>();
    if (!readTerrainTxt(*set, params_.build.folder, &result.error)) {
        answerGroundLoad(answer_, false);
        return result;
    }
    try {
        if (tryBake(result, set))
            return result;
        if (abandonedRead_)
            return abandoned();
    } catch (const std::exception& e) {
        answerGroundLoad(answer_, false);
        result = GroundBuild();
        bakeFailure_ = e.what();
    }
    return buildAndWrite(std::move(set));
}

} // namespace

GroundBuild groundLoadTaskRunIn(const fs::path& cacheFolder, const GroundLoadParams& params,
                                const std::atomic<bool>* cancel, GroundLoadAnswer& answer)
{
    // The starter waits for the early answer: it is given on every way out, a throw included.
    try {
        return GroundLoadRun(cacheFolder, params, cancel, answer).run();
    } catch (...) {
        answerGroundLoad(answer, false);
        throw;
    }
}

GroundBuild groundLoadTaskRun(const GroundLoadParams& params, const std::atomic<bool>* cancel, GroundLoadAnswer& answer)
{
    return groundLoadTaskRunIn(groundCacheFolder(), params, cancel, answer);
}

} // namespace qv
