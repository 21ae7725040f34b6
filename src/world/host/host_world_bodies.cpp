// The title's bodies into the models that draw them: each body's model key finds its entry
// in the title's model registry, the entry names a package, and the package's model is placed
// where the title puts the body (rested on the drawn ground when the title asks). A body
// that cannot be drawn fails the step, unless it is optional scenery, which is left out.

#include "base/format_text.h"
#include "core/title_module.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "world/host/contact_shadow.h"
#include "world/host/host_world.h"
#include "world/host/pose_model_nodes.h"

#include <algorithm>

namespace qv {

namespace {

// How long a waiting frame waits for a body's package.
constexpr int64_t packageWaitNs = 20'000'000'000;

std::string controlsLine(const WorldBody& body)
{
    std::string line;
    for (const BodyControl& level : body.controls)
        line += " " + level.name + strprintf(" %.3f", level.value);
    for (size_t inset = 0; inset < body.insetControls.size(); ++inset) {
        if (body.insetControls[inset].empty())
            continue;
        line += strprintf("; inset %zu:", inset);
        for (const BodyControl& level : body.insetControls[inset])
            line += " " + level.name + strprintf(" %.3f", level.value);
    }
    return line;
}

// A body model's identity: the body's id in the low 32 bits, the top 24 bits of a hash of
// its model key above them, and bit 56 set.
uint64_t bodyIdentity(uint64_t id, uint64_t modelKey)
{
    const uint64_t hash = (modelKey + 1) * 0x9E3779B97F4A7C15ull;
    return (id & 0xFFFFFFFFull) | (hash >> 40) << 32 | 1ull << 56;
}

// The shadow's model key is the body's, told apart by "SHADOW".
constexpr uint64_t shadowKeyMark = 0x53484144574F57ull;

} // namespace

void HostWorld::contactShadow(const BodyModel& body, uint64_t id, uint64_t modelKey)
{
    const WorldPackage& package = *body.package;
    const std::shared_ptr<WorldPackage> shadow = packages_->request("assets/contact_shadow");
    const BodyMesh* shadowMesh = shadow->state() > 0 ? shadow->bodyMesh() : nullptr;
    const BodyMesh* bodyMesh = package.bodyMesh();
    if (!shadowMesh || shadowMesh->nodes.empty() || !bodyMesh)
        return;
    if (shadow->modelIdentity() != shadowModel_) {
        shadowModel_ = shadow->modelIdentity();
        shadowCells_.clear();
        for (const BodyMesh::Node& node : shadowMesh->nodes)
            shadowCells_.push_back(shadowCell(node.name));
    }
    const auto [at, made] = footprints_.try_emplace(package.modelIdentity());
    Footprint& footprint = at->second;
    if (made)
        footprint.found = meshFootprint(*bodyMesh, footprint.lowest, footprint.highest);
    if (!footprint.found)
        return;
    BodyModel drawn;
    drawn.package = shadow;
    drawn.name = "contact shadow";
    drawn.shadow = true;
    drawn.model = body.model;
    drawn.model.identity = bodyIdentity(id, modelKey ^ shadowKeyMark);
    drawn.model.weights.clear();
    // The shadow is drawn in the body's own light, whether the title gives the body one or not.
    drawn.light = body.light;
    drawn.lightIndex = -2;
    drawn.nodeMatrices = contactShadowNodes(shadowCells_, footprint.lowest, footprint.highest);
    bodyModels_.push_back(std::move(drawn));
    ++contactShadows_;
}

void HostWorld::prepareRestGround(const Vector3& up)
{
    std::vector<GroundModel> ground;
    for (const StageFrame::Scenery& scenery : stage_.scenery) {
        // Scene part 8 is the title's ground.
        if (std::find(scenery.replaces.begin(), scenery.replaces.end(), 8) == scenery.replaces.end())
            continue;
        GroundModel model;
        model.triangles = packages_->groundTriangles(scenery, model.key);
        if (!model.triangles)
            continue;
        model.scale = scenery.unitsPerMetre;
        std::copy(std::begin(scenery.axes), std::end(scenery.axes), model.rotation.begin());
        std::copy(std::begin(scenery.at), std::end(scenery.at), model.position.begin());
        ground.push_back(model);
    }
    static_cast<void>(bodyRest_.ground().rebuild(ground, up));
}

void HostWorld::restOnGround(const WorldPackage& package, double unitsPerMetre, double metresPerUnit, WorldBody& body,
                             BodyReport& report)
{
    if (!heldStage_ || !package.bodyMesh())
        return;
    prepareRestGround(body.ground.up);
    RestModel model;
    model.identity = package.modelIdentity();
    model.mesh = package.bodyMesh();
    model.axes = registry_.axes;
    model.unitsPerMetre = unitsPerMetre;
    model.origin = package.origin();
    bodyRest_.restBody(body, model, metresPerUnit, stage_.worldClock, settings_.bodyGround, settings_.springHz,
                       report.ground);
}

bool HostWorld::resolveBody(const TitleWorld& world, const WorldBody& body, BodyReport& report)
{
    const WorldRegistry::Entry* entry = registry_.find(body.modelKey);
    if (!entry) {
        report.registry = !lastTitle_ || lastTitle_->registryPath().empty() ? "the title has no model registry"
                                                                            : "no registry entry has its key";
        return false;
    }
    if (report.name.empty())
        report.name = entry->name;
    if (!registry_.axesStated) {
        report.registry = "the registry does not say how the title's object axes lie in a model's (`axes`)";
        return false;
    }
    const std::string& name = packageOf(*entry);
    if (name.empty()) {
        report.registry = "its registry entry names no package";
        return false;
    }
    const std::shared_ptr<WorldPackage> package = packages_->request(name);
    int32_t state = package->state();
    if (state == 0 && !waitMode_) {
        report.registry = "its package is still loading";
        ++loadingBodies_;
        return false;
    }
    if (state == 0) {
        const int64_t start = plat::monotonicNs();
        state = package->wait(packageWaitNs);
        waitMsTotal_ += double(plat::monotonicNs() - start) / 1e6;
        ++packageWaits_;
        waitedNames_.push_back(name);
        if (state == 0) {
            report.registry = "its package is still loading after 20 s";
            return false;
        }
    }
    if (state < 0) {
        report.registry = "its package did not load: " + package->reason();
        // The loader told why; this says which file named the package.
        if (failedPackagesTold_.insert(name).second)
            logLine("world", "the model registry %s binds %s to the package %s, which did not load",
                    lastTitle_ ? lastTitle_->registryPath().c_str() : "", entry->name.c_str(), name.c_str());
        return false;
    }
    const double unitsPerMetre = package->unitsPerMetre() > 0 ? package->unitsPerMetre()
                                 : world.metresPerUnit > 0    ? 1.0 / world.metresPerUnit
                                                              : 0.0;
    if (!(unitsPerMetre > 0)) {
        report.registry = "neither its package nor the title says its units a metre";
        return false;
    }

    BodyModel drawn;
    drawn.package = package;
    drawn.name = entry->name;
    drawn.bodyId = body.id;
    drawn.controls = body.controls;
    drawn.insetControls = body.insetControls;
    ResolvedModel& model = drawn.model;
    model.identity = bodyIdentity(body.id, body.modelKey);
    model.jumpLimit = world.cutMove > 0 && world.metresPerUnit > 0 ? world.cutMove / world.metresPerUnit : 0.0;
    drawn.colourScale = package->colourScale();
    WorldBody placed = body;
    if (body.ground.present && !body.seenFromInside) {
        restOnGround(*package, unitsPerMetre, world.metresPerUnit, placed, report);
        if (body.cameraCar && world.camera.carRig && settings_.cameraRides && settings_.bodyGround) {
            double along = 0.0;
            for (int i = 0; i < 3; ++i) {
                rideMove_[i] = placed.position[i] - body.position[i];
                along += rideMove_[i] * placed.ground.up[i];
            }
            rideUpCm_ = -along * world.metresPerUnit * 100.0;
            cameraMoved_ = true;
        }
    }
    // Row axis[i] of the model's rotation is the body's row i times the axis's sign.
    for (int i = 0; i < 3; ++i) {
        const int32_t row = std::clamp(registry_.axes.axis[i], 0, 2);
        for (int c = 0; c < 3; ++c)
            model.orientation[3 * row + c] = placed.rotation[size_t(3 * i + c)] * registry_.axes.sign[i];
    }
    // The package's origin lands on the body's position.
    const Vector3 origin = package->origin();
    model.scale = float(unitsPerMetre);
    for (int c = 0; c < 3; ++c) {
        double turned = 0.0;
        for (int r = 0; r < 3; ++r)
            turned += double(model.orientation[3 * r + c]) * origin[size_t(r)];
        model.position[c] = placed.position[size_t(c)] - unitsPerMetre * turned;
    }
    if (const BodyMesh* mesh = package->bodyMesh()) {
        const int32_t unnamed = poseModelNodes(*mesh, placed.nodes, registry_.axes, unitsPerMetre, drawn.nodeMatrices);
        if (unnamed > 0)
            report.registry = std::to_string(unnamed) + " of its parts name no node of its model (drawn at rest)";
    }
    const PackageControls* controls = package->controls();
    if (controls && package->bodyMesh()) {
        const int32_t unknown = applyControls(*controls, *package->bodyMesh(), body.controls, drawn.nodeMultipliers,
                                              drawn.materialMultipliers);
        if (unknown > 0 && report.registry.empty())
            report.registry = std::to_string(unknown) + " of its controls name none of its package's (left out)";
    }
    // A body seen from inside still lights the world with its lamps.
    bodyLamps(*package, body, drawn, stage_);
    if (body.seenFromInside) {
        report.paint = "not drawn: the view is from inside it";
        return true;
    }
    paintBody(*package, body, drawn, report);
    if (body.light.present) {
        drawn.light = body.light;
        drawn.lightIndex = -2;
    }
    if (body.contactShadow)
        contactShadow(drawn, body.id, body.modelKey);
    // Insets that see the body by control values of their own draw it with their multipliers.
    const size_t index = bodyModels_.size();
    for (StageInset& inset : stage_.insets) {
        if (!controls || !package->bodyMesh() || inset.insetIndex >= body.insetControls.size() ||
            body.insetControls[inset.insetIndex].empty())
            continue;
        InsetModel own;
        own.model = index;
        static_cast<void>(applyControls(*controls, *package->bodyMesh(), body.insetControls[inset.insetIndex],
                                        own.nodeMultipliers, own.materialMultipliers));
        if (own.nodeMultipliers != drawn.nodeMultipliers || own.materialMultipliers != drawn.materialMultipliers)
            inset.ownModels.push_back(std::move(own));
    }
    bodyModels_.push_back(std::move(drawn));
    return true;
}

bool HostWorld::resolveBodies(const TitleWorld& world)
{
    if (!registryRead_)
        loadRegistry();
    cameraRidesTitle_ = world.camera.carRig != 0;
    cameraMoved_ = false;
    rideMove_ = {};
    rideUpCm_ = 0.0;
    titleEye_ = world.camera.eye;
    bodyModels_.clear();
    lampsLit_ = 0;
    bodiesLit_ = 0;
    lampReason_.clear();
    lampReports_.clear();
    bool failed = false;
    for (const WorldBody& body : world.bodies) {
        BodyReport report;
        report.id = body.id;
        report.modelKey = body.modelKey;
        report.name = body.label;
        report.controls = controlsLine(body);
        if (!resolveBody(world, body, report)) {
            if (body.course) {
                report.registry += " - left out, as optional scenery";
                ++optionalLeftOut_;
            } else {
                failed = true;
                if (stepError_.empty())
                    stepError_ = "body " + (body.label.empty() ? std::to_string(body.id) : body.label) + ": " +
                                 report.registry;
            }
        }
        bodyReports_.push_back(std::move(report));
    }
    if (failed && stepError_.empty())
        stepError_ = "a body could not be drawn";
    return !failed;
}

} // namespace qv
