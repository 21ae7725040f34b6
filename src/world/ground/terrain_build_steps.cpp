#include "world/ground/terrain_build_steps.h"

#include "platform/clock.h"
#include "world/ground/build_step.h"
#include "world/ground/ground_build.h"
#include "world/terrain/ground_layers.h"
#include "world/terrain/relief.h"
#include "world/terrain/terrain_data.h"

#include <filesystem>
#include <system_error>

namespace qv {

namespace {

class GroundBuildRun {
public:
    GroundBuildRun(GroundBuild& out, const GroundBuildParams& params, const std::atomic<bool>* cancel,
                   BuildStep* status, const GroundCityStep* city)
        : out_(out), params_(params), cancel_(cancel), status_(status), city_(city)
    {}

    void run(std::unique_ptr<TerrainSet> set);

private:
    void runSteps(std::unique_ptr<TerrainSet> set);
    // A step starts: the one before it ends and keeps its seconds.
    void publish(const char* name)
    {
        endStep();
        out_.stepSeconds.emplace_back(name, 0.0);
        stepStartedAt_ = plat::monotonicNs();
        if (status_)
            status_->started(name);
    }
    void endStep()
    {
        if (!out_.stepSeconds.empty() && stepStartedAt_ != 0)
            out_.stepSeconds.back().second = double(plat::monotonicNs() - stepStartedAt_) / 1e9;
        stepStartedAt_ = 0;
    }
    // True when the build was asked to stop: the partial ground goes, with the reason.
    bool abandoned();
    void buildCityOrMeadows();

    GroundBuild& out_;
    const GroundBuildParams& params_;
    const std::atomic<bool>* cancel_;
    BuildStep* status_;
    const GroundCityStep* city_;
    int64_t stepStartedAt_ = 0;
};

bool GroundBuildRun::abandoned()
{
    if (!cancel_ || !cancel_->load())
        return false;
    out_.error = kBuildAbandoned;
    out_.ground.reset();
    out_.set.reset();
    out_.city.reset();
    return true;
}

void GroundBuildRun::run(std::unique_ptr<TerrainSet> set)
{
    runSteps(std::move(set));
    endStep();
}

void GroundBuildRun::runSteps(std::unique_ptr<TerrainSet> set)
{
    out_ = GroundBuild();
    if (set) {
        out_.set = std::move(set);
    } else {
        publish(kStepTileSet);
        out_.set = std::make_unique<TerrainSet>();
        if (!readTerrainTxt(*out_.set, params_.folder, &out_.error)) {
            out_.set.reset();
            return;
        }
    }
    const TerrainSet& terrain = *out_.set;
    publish(kStepGround);
    out_.ground = std::make_unique<TerrainGround>();
    terrainBuild(terrain, params_.heightsPerCell, params_.texelsPerCell, *out_.ground, cancel_, params_.tasks);
    if (!out_.ground->built) {
        out_.error = kBuildAbandoned;
        out_.ground.reset();
        out_.set.reset();
        return;
    }
    TerrainGround& ground = *out_.ground;
    fitReliefToGrid(terrain, ground);
    publish(kStepBorder);
    forestBorder(terrain, ground, params_.border, out_.border, cancel_, &out_.layers);
    publish(kStepDensity);
    forestDensity(terrain, ground, params_.density, out_.density, cancel_);
    publish(kStepBareGround);
    bareGroundAndTreeLine(terrain, ground, TreeLine(), cancel_);
    publish(kStepWater);
    buildGroundWater(terrain, ground, params_.water, out_.water, cancel_);
    if (abandoned())
        return;
    buildCityOrMeadows();
}

void GroundBuildRun::buildCityOrMeadows()
{
    const std::string cityFile = params_.folder + "/city.txt";
    std::error_code error;
    const bool cityThere = std::filesystem::exists(cityFile, error);
    if (error)
        out_.cityNote = "cannot tell whether " + cityFile + " is there: " + error.message();
    if (cityThere) {
        publish(kStepCity);
        if (city_ != nullptr)
            city_->run(out_, params_.folder, cancel_);
        else
            out_.cityNote = "no city";
        if (abandoned())
            return;
        // The ground edits under the motorway mark the water under its bridges in the ground,
        // so the water is laid again over the edited ground.
        if (out_.structures.waterTexels > 0) {
            publish(kStepBridgeWater);
            buildGroundWater(*out_.set, *out_.ground, params_.water, out_.water, cancel_);
        }
        abandoned();
        return;
    }
    if (hasMeadowSites(out_.border)) {
        publish(kStepMeadows);
        layMeadowsWithoutCity(*out_.set, *out_.ground, out_.border, out_.meadow);
    }
    abandoned();
}

} // namespace

void terrainBuildSteps(GroundBuild& out, const GroundBuildParams& params, const std::atomic<bool>* cancel,
                       std::unique_ptr<TerrainSet> set, BuildStep* status, const GroundCityStep* city)
{
    GroundBuildRun(out, params, cancel, status, city).run(std::move(set));
}

} // namespace qv
