#pragma once

// The host side of the modern world: once a refresh it asks the title for its world, keeps
// the title's recent steps, and makes the world of the refresh's position into a stage frame
// (the stage folder's content under the title's camera, depth cue and inset views) for the
// renderers to draw; when it cannot, the game's own picture is shown and the reason kept for
// the `world` report.

#include "core/title_world.h"
#include "world/bodies/body_rest.h"
#include "world/host/effect_views.h"
#include "world/host/lamp_table_cache.h"
#include "world/host/resolved_model.h"
#include "world/host/streak_quads.h"
#include "world/host/world_history.h"
#include "world/host/world_output.h"
#include "world/host/world_package_access.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class BackendSettings;
class StageFolders;
class System;
class TitleModule;

// One body's lines in the world report, made by every step.
struct BodyReport {
    uint64_t id = 0;
    uint64_t modelKey = 0;
    std::string name;
    // Its registry entry, or why it failed.
    std::string registry;
    std::string paint;
    // " NAME VALUE" a lamp level, then "; inset N:" and the levels seen in inset N.
    std::string controls;
    std::string ground;
};

// One lamp of a body lit as a light by the step, for the `world lamps` listing: where it
// is and faces in the world, its face, candelas, and its package's colour and reach.
struct LampReport {
    uint64_t bodyId = 0;
    std::string name;
    std::string tablePath;
    std::array<double, 3> position = {};
    std::array<double, 3> axis = {};
    std::array<double, 3> right = {};
    std::array<double, 3> up = {};
    float width = 0.0f;
    float height = 0.0f;
    float candelas = 0.0f;
    std::array<float, 3> colour = {};
    float reach = 0.0f;
};

// A body drawn by the step: its model, and its nodes posed as the title poses its parts
// (4 x 4 a node, columns first; none when the title poses no part).
struct BodyModel {
    // The package whose model is drawn, and the model's name.
    std::shared_ptr<WorldPackage> package;
    std::string name;
    ResolvedModel model;
    std::vector<float> nodeMatrices;
    // The livery or the palettes' paint it wears; null for its package's own colours.
    std::shared_ptr<const ModelPaint> paint;
    float colourScale = 1.0f;
    // Its controls' multipliers, four channels a node and a material.
    std::vector<float> nodeMultipliers;
    std::vector<float> materialMultipliers;
    // The light the title gives the body, which it is drawn in: light index -2, its own;
    // -1 without one.
    CourseLightBlock light;
    int32_t lightIndex = -1;
    // The contact shadow's model, drawn under the body that follows it.
    bool shadow = false;
    // The title's body it stands for and the body's control values.
    uint64_t bodyId = 0;
    BodyControls controls;
    // The values the title gives the body in each inset (empty: the body's own).
    std::vector<BodyControls> insetControls;
};

// One view's lamp streaks: each drawn body's history of recorded steps, and the records of
// the quads the last step drew, for the `world streaks` listing.
struct StreakView {
    std::map<uint64_t, StreakHistory> histories;
    StreakList list;
};

// How many bodies light the world through their lamps.
enum class BodyLamps : uint8_t { off, player, all };

// Reads `renderer.body_lamps` in any case: "off", "player" (or nothing) and "all"; another
// word is the player's and false.
[[nodiscard]] bool parseBodyLamps(const std::string& word, BodyLamps& mode);

class HostWorld {
public:
    // What the host hands the world at each refresh.
    struct Host {
        System* machine = nullptr;
        TitleModule* title = nullptr;
        // The title's profile says it describes its world.
        bool describesWorld = false;
        const BackendSettings* settings = nullptr;
        // The drawing in force and the recording of the title's answers; the world holds it
        // for the poses drawn before the next refresh. Null without a drawing: no guest.
        WorldOutput* output = nullptr;
        // Writes an event into the performance record; empty without one.
        std::function<void(const std::string&)> recordEvent;
    };

    // The world settings of the last refresh that asked the title.
    struct Settings {
        bool objectsAdvanced = false;
        bool liveries = true;
        bool bodyGround = true;
        double springHz = 3.0;
        bool cameraRides = true;
        BodyLamps bodyLamps = BodyLamps::player;
    };

    // Without packages every body fails its step as if the title named no model registry.
    explicit HostWorld(StageFolders& folders, WorldPackages* packages = nullptr)
        : folders_(folders), packages_(packages)
    {}

    // Once a refresh: asks the title (or the replay) for its world, takes it into the steps
    // and steps the world to the timeline's time (without one, the refresh number). A held
    // run (stepped, uncapped) waits for its stage folder.
    void refresh(const Host& host, const std::function<double()>& timeline, bool heldRun);
    // Makes the world of the position, in refreshes; true when the world is drawn, false
    // with the reason in stepError() when the game's picture is shown instead.
    [[nodiscard]] bool step(double position);

    // Once a refresh before the step: starts reading the world's stage folder and loading
    // the packages its stage, its bodies and the bodies to come will need.
    void fetchAhead(const TitleWorld& world);
    // The text of the package waits since the last report, handed to `write` (the
    // performance record's event); nothing when there is no new wait or nothing to write to.
    void reportPackageWaits(const std::function<void(const std::string&)>& write);
    // The `world` command's answer: "steps", "dial N V" or else the whole report.
    std::string command(const std::string& argument, const Host& host);
    // Between refreshes, on the pictures' thread while the main thread waits: steps the
    // world to `time` (in refreshes) and hands the stage to the refresh's output to draw again.
    // False when the last refresh did not step, or the world did not change.
    [[nodiscard]] bool drawPose(double time);
    // How long the last drawn pose took the output, in milliseconds; 0 when none was drawn.
    double lastPoseMs() const { return lastPoseMs_; }
    // The world time, in refreshes, up to which the title's steps reach; 0 before the first.
    double dataEnd() const;
    // Where the world's answers come from, the long report, and the output's overlay report
    // when it draws a stage.
    std::string report(const Host& host) const;
    std::string longReport() const;
    // The `world prims` listing: the effect primitives of the last step's views.
    std::string primsText() const;
    // The `world streaks` listing: the camera's view's streak and flare quads, then each inset's.
    std::string streaksText() const;
    // Shows the four lamp dials, holding dial N at V when both are given.
    std::string dial(const std::string& argument);

    const WorldHistory& history() const { return history_; }
    const StageFrame& stage() const { return stage_; }
    const std::string& status() const { return status_; }
    const std::string& stepError() const { return stepError_; }
    bool worldDrawn() const { return worldDrawn_; }
    // The last step drew another place between the steps than the one before it.
    bool changed() const { return changed_; }
    bool stepped() const { return stepped_; }
    double stepTime() const { return stepTime_; }
    bool waitMode() const { return waitMode_; }
    const Settings& settings() const { return settings_; }
    const std::vector<BodyReport>& bodyReports() const { return bodyReports_; }
    // The models the last step drew the bodies with.
    const std::vector<BodyModel>& bodyModels() const { return bodyModels_; }
    const BodyRest& bodyRest() const { return bodyRest_; }
    uint32_t packageWaits() const { return packageWaits_; }
    double waitMsTotal() const { return waitMsTotal_; }
    uint64_t loadingBodies() const { return loadingBodies_; }
    uint64_t contactShadows() const { return contactShadows_; }
    const std::vector<uint16_t>& vramCopy() const { return vram_; }
    uint64_t goodSteps() const { return goodSteps_; }
    uint64_t failedSteps() const { return failedSteps_; }
    uint64_t stageReadWaits() const { return stageReadWaits_; }
    const std::array<double, 7>& phaseMs() const { return phaseMs_; }
    // The last step's timings and the renderer's build of the last pose, in milliseconds, for
    // the report of a slow present.
    std::string timingsText() const;
    // The last step's effect primitives: their listing, their drawing records a view (the
    // camera's, then each inset's) and the atlas image they are textured from.
    const std::vector<EffectListing>& effectListings() const { return effectListings_; }
    const std::vector<std::vector<EffectDraw>>& effectDraws() const { return effectDraws_; }
    const std::shared_ptr<const PrimAtlasImage>& atlasImage() const { return atlasImage_; }
    const EffectCounts& effectCounts() const { return effectCounts_; }

private:
    // The status text of a refresh: empty when the title's world is to be asked.
    std::string statusOf(const Host& host, const std::string& worldWord) const;
    void readSettings(const BackendSettings& settings);
    [[nodiscard]] bool fail(const char* reason);
    [[nodiscard]] bool holdStage(const TitleWorld& world);
    void setDepthCue(const TitleWorld& world);
    void setView(const TitleWorld& world);
    void addInsetViews(const TitleWorld& world);
    // The effect primitives of every view, once the views are placed.
    void gatherEffects(const TitleWorld& world);
    // The body's lamps, each lit by its control, as lights of the stage.
    void bodyLamps(const WorldPackage& package, const WorldBody& body, const BodyModel& drawn, StageFrame& stage);
    // The `world lamps` listing and the report's line on the lamps lit.
    std::string lampsText() const;
    std::string lampsLine() const;
    // After the bodies are placed: a cut forgets what the views kept; the steps' clock between
    // the two steps drawn, at which every view's streaks and flares are gathered.
    void afterResolve(const TitleWorld& world);
    // Every view's streaks at the steps' clock: the camera's view, then each inset's.
    void gatherStreaks(const TitleWorld& world, double position);
    // One view's streaks; an inset's index picks the values the title gives the bodies there.
    void streaks(StreakView& state, double position, const EffectView& view, double viewScale,
                 std::vector<StreakWorldQuad>& out, const size_t* inset);
    void modelStreaks(StreakView& state, const BodyModel& body, const BodyControls& controls,
                      const std::vector<float>& matrices, const EffectView& view, double viewScale,
                      std::vector<StreakWorldQuad>& out);
    void addStreakQuad(StreakView& state, const BodyModel& body, bool flare, uint32_t set, uint32_t record,
                       uint32_t step, uint32_t fin, const double corners[4][2], const uint8_t colours[4][3],
                       double depth, double size, const EffectView& view, std::vector<StreakWorldQuad>& out);
    void forgetStepCaches();
    // The report's line on the streaks and flares; empty when there are none.
    std::string streaksLine() const;
    // The report's effects lines; empty when there is nothing to say.
    std::string effectsReport() const;
    // The report's lines of the bodies rested on the drawn ground; empty when none was.
    std::string groundReport() const;
    [[nodiscard]] bool resolveBodies(const TitleWorld& world);
    // The packages that finished loading since the last call and the held stage's scenery
    // not yet handed over, for the renderer to upload.
    std::vector<std::shared_ptr<const ModelPackage>> takeLoaded();
    // One body into its model; false with the registry line's failure.
    [[nodiscard]] bool resolveBody(const TitleWorld& world, const WorldBody& body, BodyReport& report);
    // The package of an entry as the advanced-packages switch picks it.
    const std::string& packageOf(const WorldRegistry::Entry& entry) const;
    void loadRegistry();
    void fetchPackageAhead(uint64_t key);
    // Once for each model key and livery the title names: reads the livery ahead of its use.
    void prepareLiveryAhead(uint64_t key, const std::string& livery);
    // Rests a copy of the body on the held stage's drawn ground; its report's ground line.
    // Adds the shadow under a body that asks for one, once the shadow's package has loaded.
    void contactShadow(const BodyModel& body, uint64_t id, uint64_t modelKey);
    // The body's livery, else the paint of the palettes it sampled; the report's paint line.
    void paintBody(WorldPackage& package, const WorldBody& body, BodyModel& drawn, BodyReport& report);
    void restOnGround(const WorldPackage& package, double unitsPerMetre, double metresPerUnit, WorldBody& body,
                      BodyReport& report);
    // The grid the bodies rest on: the triangles of the held stage's scenery that draws the
    // title's ground, under the height axis `up`; made again only when the scenery or the axis
    // changed.
    void prepareRestGround(const Vector3& up);

    StageFolders& folders_;
    WorldPackages* packages_;
    WorldRegistry registry_;
    bool registryRead_ = false;
    // What reading the registry had to say, for the world report.
    std::vector<std::string> registryMessages_;
    std::string aheadStageName_;
    bool aheadAdvanced_ = false;
    std::set<uint64_t> seenKeys_;
    // The packages named by the registry that did not load, each told once in the log.
    std::set<std::string> failedPackagesTold_;
    std::set<std::pair<uint64_t, std::string>> liveriesPrepared_;
    std::vector<std::shared_ptr<WorldPackage>> aheadList_;
    std::vector<std::shared_ptr<WorldPackage>> loadedList_;
    // The names of the packages handed over for upload since the stage last changed.
    std::set<std::string> handedPackages_;
    std::vector<std::shared_ptr<const ModelPackage>> loadedScenery_;
    // What the last refresh that stepped drew with, for the poses drawn after it; null when
    // the last refresh did not step.
    WorldOutput* heldOutput_ = nullptr;
    std::function<void(const std::string&)> recordEvent_;
    double lastPoseMs_ = 0.0;
    bool sceneryHanded_ = false;
    uint32_t waitsReported_ = 0;
    std::vector<std::string> waitedNames_;
    std::vector<BodyModel> bodyModels_;
    // The shadow model's identity and its nodes' cells; each body model's footprint.
    struct Footprint {
        bool found = false;
        Vector3 lowest = {};
        Vector3 highest = {};
    };
    uint64_t shadowModel_ = 0;
    std::vector<int32_t> shadowCells_;
    std::map<uint64_t, Footprint> footprints_;
    uint64_t contactShadows_ = 0;
    BodyRest bodyRest_;
    WorldHistory history_;
    // The world a step draws, kept from step to step so its lists keep their memory.
    TitleWorld stepWorld_;
    StageFrame stage_;
    std::shared_ptr<const StageFrame> heldStage_;
    std::string heldStageName_;
    // Why the held stage folder's reading failed; it is not read again while the title stays
    // on it, and every step tells the failure. Empty when it did not fail.
    std::string stageFailure_;
    bool stageFailed(const std::string& folder) const { return heldStageName_ == folder && !stageFailure_.empty(); }
    std::string drawnStageName_;
    std::string stepError_;
    std::string status_;
    std::string hazeSource_;
    bool worldDrawn_ = false;
    bool changed_ = false;
    // The steps and fraction the last drawn step was made between.
    WorldHistory::Selection drawnBetween_;
    bool waitMode_ = true;
    bool stepped_ = false;
    double stepTime_ = -1.0;
    uint64_t lastRefresh_ = 0;
    std::array<float, 4> lampDials_ = {1.0f, 1.0f, 1.0f, 1.0f};
    bool lampDialsHeld_ = false;
    Settings settings_;
    const TitleModule* lastTitle_ = nullptr;
    std::vector<uint16_t> vram_;
    std::vector<BodyReport> bodyReports_;
    // The lamps the last step lit, read once a run each table.
    LampTableCache lampTables_;
    uint32_t lampsLit_ = 0;
    uint32_t bodiesLit_ = 0;
    std::string lampReason_;
    std::vector<LampReport> lampReports_;
    // The camera's view, then one a inset.
    std::vector<StreakView> streakViews_;
    PrimAtlas atlas_;
    std::vector<EffectListing> effectListings_;
    std::vector<std::vector<EffectDraw>> effectDraws_;
    EffectCounts effectCounts_;
    std::shared_ptr<const PrimAtlasImage> atlasImage_;
    std::vector<std::string> leftOut_;
    uint64_t goodSteps_ = 0;
    uint64_t failedSteps_ = 0;
    uint64_t stageReadWaits_ = 0;
    uint64_t optionalLeftOut_ = 0;
    uint64_t loadingBodies_ = 0;
    uint64_t packagesFetchedAhead_ = 0;
    uint32_t packageWaits_ = 0;
    double waitMsTotal_ = 0.0;
    std::array<double, 7> phaseMs_ = {};
    // The focus body's ride: whether the title's camera rides with it, whether the rest
    // moved it, by how much, and the title's own eye.
    bool cameraRidesTitle_ = false;
    bool cameraMoved_ = false;
    std::array<double, 3> rideMove_ = {};
    double rideUpCm_ = 0.0;
    std::array<double, 3> titleEye_ = {};
};

} // namespace qv
