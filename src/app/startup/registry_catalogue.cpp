#include "app/startup/registry_catalogue.h"

#include "model/model_asset.h"
#include "model/scheme_choice.h"

#include <algorithm>

namespace qv {

namespace {

// The view lent under the key: made for the model (with the textures the model's other
// views share), made again for another, and let go with none.
template <class Key>
const ModelAssetView* lendView(std::map<Key, std::unique_ptr<LentModelAsset>>& views, const Key& key,
                               const std::shared_ptr<const ModelAsset>& model, LentTextureStore& textures)
{
    if (!model) {
        views.erase(key);
        return nullptr;
    }
    std::unique_ptr<LentModelAsset>& view = views[key];
    if (!view || view->asset() != model.get())
        view = std::make_unique<LentModelAsset>(model, textures.of(*model));
    return &view->view();
}

} // namespace

RegistryCatalogue::RegistryCatalogue(const ModelRegistry& registry, Request request)
    : registryLoaded(registry.loaded), notes(registry.notes), registryAxes(registry.axes),
      registryEntries(registry.entries), axesStated(registry.axes.given), request(std::move(request))
{
    for (int k = 0; k < 3; ++k) {
        objectAxes.axis[k] = registry.axes.axis[k];
        objectAxes.sign[k] = registry.axes.sign[k];
    }
    for (const ModelRegistry::Entry& from : registry.entries) {
        RegistryEntry& entry = entries.emplace_back();
        entry.name = from.name;
        entry.key = from.key;
        entry.modernPackage = from.modernPackage;
        entry.advancedPackage = from.advancedPackage;
        entry.moreModern = from.moreModernPackages;
        entry.moreAdvanced = from.moreAdvancedPackages;
        for (const ModelRegistry::Station& station : from.stations)
            if (station.index >= 0 && station.index <= 0xFFFF)
                entry.stations.push_back({uint16_t(station.index), station.node, station.entry});
        entry.leaveSeconds = from.launch.seconds;
        entry.reach = from.launch.nearMetres;
        entry.parts = from.dropMask;
    }
}

const RegistryEntry* RegistryCatalogue::entryForKey(uint64_t key) const
{
    for (const RegistryEntry& entry : entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

const RegistryEntry* RegistryCatalogue::entryForName(const std::string& name) const
{
    for (const RegistryEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

const CataloguePackage& RegistryCatalogue::packageFor(const std::string& name)
{
    // Held here so that the package registry's lock is taken once a package, not a frame.
    ModelPackages::Entry& held = asked[name];
    if (!held && request)
        held = request(name);
    CataloguePackage& answer = answers[name];
    answer = CataloguePackage{};
    if (!held)
        return answer;
    answer.state = held->state.load();
    if (answer.state < 0) {
        answer.reason = held->error;
    } else if (answer.state > 0 && held->hasDescription) {
        answer.unitsPerMetre = held->description.unitsPerMetre;
        std::copy(held->description.origin, held->description.origin + 3, answer.originMetres);
    }
    return answer;
}

const ModelPackages::Package* RegistryCatalogue::loadedPackage(const std::string& name) const
{
    const auto it = asked.find(name);
    // The loading thread writes the package before its state leaves 0.
    if (it == asked.end() || !it->second || it->second->state.load() <= 0 || !it->second->asset)
        return nullptr;
    return it->second.get();
}

const ModelAssetView* RegistryCatalogue::lendAsset(const std::string& name)
{
    const ModelPackages::Package* held = loadedPackage(name);
    return lendView(lent, name, held ? held->asset : nullptr, textures);
}

const ModelAssetView* RegistryCatalogue::lendScenery(const std::string& path, const ModelPackage* package)
{
    return lendView(scenery, path, package ? package->asset : nullptr, textures);
}

const ModelAssetView* RegistryCatalogue::assetOf(const ModelPackage& package) const
{
    return package.asset ? lendView(handed, package.asset->serial, package.asset, textures) : nullptr;
}

std::vector<CataloguePackageRecord> RegistryCatalogue::packageRecords() const
{
    std::vector<CataloguePackageRecord> records;
    for (const auto& [name, held] : asked) {
        if (!held)
            continue;
        CataloguePackageRecord& record = records.emplace_back();
        record.name = name;
        record.state = held->state.load();
        if (record.state == 0)
            continue;
        record.problems = held->problems;
        record.archive = held->archivePath;
        record.standsFor = held->shadowedFolder;
        if (held->asset)
            record.textures = textures.notesOf(*held->asset);
    }
    return records;
}

int32_t RegistryCatalogue::pickScheme(const std::vector<std::string>& candidates, int32_t previous,
                                      const std::vector<uint64_t>& sampled, std::string& status)
{
    std::vector<const std::vector<uint64_t>*> lists;
    for (const std::string& name : candidates) {
        const auto it = asked.find(name);
        const bool loaded = it != asked.end() && it->second && it->second->state.load() > 0 &&
                            it->second->hasDescription;
        lists.push_back(loaded ? &it->second->description.palettes : nullptr);
    }
    return qv::pickScheme(lists, sampled, previous, status);
}

bool RegistryCatalogue::findNode(const std::string& package, const std::string& node, double matrix[16]) const
{
    const auto it = asked.find(package);
    if (it == asked.end() || !it->second || it->second->state.load() <= 0 || !it->second->asset)
        return false;
    const ModelAsset& asset = *it->second->asset;
    const int32_t index = asset.findNode(node);
    if (index < 0)
        return false;
    const std::array<double, 16> world = asset.nodeWorldMatrices()[size_t(index)];
    std::copy(world.begin(), world.end(), matrix);
    return true;
}

} // namespace qv
