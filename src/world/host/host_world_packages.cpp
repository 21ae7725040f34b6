// The host world's packages: the model registry, the packages fetched ahead of the step
// that needs them, and the report of the refreshes that waited for one.

#include "base/format_text.h"
#include "core/title_module.h"
#include "platform/log.h"
#include "world/host/folder_holds.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

#include <algorithm>

namespace qv {

const WorldRegistry::Entry* WorldRegistry::find(uint64_t key) const
{
    const auto entry = std::find_if(entries.begin(), entries.end(), [key](const Entry& e) { return e.key == key; });
    return entry == entries.end() ? nullptr : &*entry;
}

const std::string& HostWorld::packageOf(const WorldRegistry::Entry& entry) const
{
    return settings_.objectsAdvanced && !entry.advancedPackage.empty() ? entry.advancedPackage : entry.modernPackage;
}

void HostWorld::loadRegistry()
{
    registryRead_ = true;
    registry_ = WorldRegistry{};
    registryMessages_.clear();
    const std::string path = lastTitle_ ? lastTitle_->registryPath() : std::string();
    if (path.empty() || !packages_)
        return;
    std::string reason;
    if (!packages_->readRegistry(path, registry_, reason)) {
        logLine("world", "the model registry %s does not read: %s", path.c_str(), reason.c_str());
        registryMessages_.push_back("it does not read: " + reason);
    }
}

void HostWorld::fetchPackageAhead(uint64_t key)
{
    if (!seenKeys_.insert(key).second)
        return;
    const WorldRegistry::Entry* entry = registry_.find(key);
    if (!entry || packageOf(*entry).empty())
        return;
    aheadList_.insert(aheadList_.begin(), packages_->request(packageOf(*entry)));
}

void HostWorld::prepareLiveryAhead(uint64_t key, const std::string& livery)
{
    if (livery.empty() || liveriesPrepared_.count({key, livery}) != 0)
        return;
    const WorldRegistry::Entry* entry = registry_.find(key);
    if (!entry || packageOf(*entry).empty())
        return;
    const std::shared_ptr<WorldPackage> package = packages_->request(packageOf(*entry));
    const int32_t state = package->state();
    if (state == 0)
        return;
    // Tried once, whether the package loaded or not.
    liveriesPrepared_.insert({key, livery});
    if (state > 0 && settings_.liveries && package->modelIdentity() != 0)
        static_cast<void>(package->prepareLivery(livery, stage_.worldClock));
}

void HostWorld::fetchAhead(const TitleWorld& world)
{
    if (!packages_)
        return;
    if (!registryRead_)
        loadRegistry();
    // Not waiting, the folder's reading starts a refresh early; waiting, the step reads it.
    if (!world.stageFolder.empty() && !waitMode_ && (!heldStage_ || heldStageName_ != world.stageFolder) &&
        !stageFailed(world.stageFolder)) {
        std::string reason;
        bool reading = false;
        if (std::shared_ptr<const StageFrame> frame = folders_.requestAsync(world.stageFolder, &reason, reading)) {
            heldStage_ = std::move(frame);
            heldStageName_ = world.stageFolder;
        } else if (!reading) {
            heldStage_.reset();
            heldStageName_ = world.stageFolder;
            stageFailure_ = "its stage folder does not read: " + reason;
        }
    }
    if (!world.stageFolder.empty() &&
        (world.stageFolder != aheadStageName_ || settings_.objectsAdvanced != aheadAdvanced_)) {
        aheadStageName_ = world.stageFolder;
        aheadAdvanced_ = settings_.objectsAdvanced;
        seenKeys_.clear();
        handedPackages_.clear();
        sceneryHanded_ = false;
        for (const WorldRegistry::Entry& entry : registry_.entries) {
            const std::string& package = packageOf(entry);
            if (folderHolds(world.stageFolder, package)) {
                aheadList_.push_back(packages_->requestQueued(package));
                ++packagesFetchedAhead_;
            }
        }
    }
    for (const WorldBody& body : world.bodies)
        fetchPackageAhead(body.modelKey);
    for (uint64_t key : world.carModelKeys)
        fetchPackageAhead(key);
    for (const WorldBody& body : world.bodies)
        prepareLiveryAhead(body.modelKey, body.modelName);
    for (size_t i = 0; i < world.carModelKeys.size() && i < world.carModelNames.size(); ++i)
        prepareLiveryAhead(world.carModelKeys[i], world.carModelNames[i]);
    for (auto at = aheadList_.begin(); at != aheadList_.end();) {
        const int32_t state = *at ? (*at)->state() : 0;
        if (state == 0) {
            ++at;
            continue;
        }
        // A package asked for both queued and at once is in the list twice, each time through
        // a view of its own, and the two may finish refreshes apart; it is handed over once.
        if (state > 0 && (*at)->modelIdentity() != 0 && handedPackages_.insert((*at)->name()).second)
            loadedList_.push_back(*at);
        at = aheadList_.erase(at);
    }
    // The stage's own scenery was read with the folder; the renderer uploads it once.
    if (!sceneryHanded_ && heldStage_ && heldStageName_ == world.stageFolder) {
        sceneryHanded_ = true;
        for (const StageFrame::Scenery& scenery : heldStage_->scenery)
            if (scenery.package)
                loadedScenery_.push_back(scenery.package);
    }
}

std::vector<std::shared_ptr<const ModelPackage>> HostWorld::takeLoaded()
{
    std::vector<std::shared_ptr<const ModelPackage>> loaded = std::exchange(loadedScenery_, {});
    for (const std::shared_ptr<WorldPackage>& package : std::exchange(loadedList_, {}))
        if (std::shared_ptr<const ModelPackage> drawable = package->drawable())
            loaded.push_back(std::move(drawable));
    return loaded;
}

void HostWorld::reportPackageWaits(const std::function<void(const std::string&)>& write)
{
    if (packageWaits_ == waitsReported_ || !write)
        return;
    std::string text = strprintf("the world waited for %u body package(s) still loading when first drawn (%.0f ms "
                                 "in all over the run):",
                                 packageWaits_ - waitsReported_, waitMsTotal_);
    for (const std::string& name : waitedNames_)
        text += " " + name;
    waitedNames_.clear();
    waitsReported_ = packageWaits_;
    write(text);
}

} // namespace qv
