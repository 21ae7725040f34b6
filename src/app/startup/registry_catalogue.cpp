#include "app/startup/registry_catalogue.h"

#include "model/model_asset.h"
#include "model/scheme_choice.h"

#include <algorithm>

namespace qv {

RegistryCatalogue::RegistryCatalogue(const ModelRegistry& registry, Request request)
    : registryLoaded(registry.loaded), registryAxes(registry.axes), registryEntries(registry.entries),
      axesStated(registry.axes.given), request(std::move(request))
{
    for (int k = 0; k < 3; ++k) {
        objectAxes.axis[k] = registry.axes.axis[k];
        objectAxes.sign[k] = registry.axes.sign[k];
    }
    for (const ModelRegistry::Entry& from : registry.entries) {
        CatalogueEntry& entry = entries.emplace_back();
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

const CatalogueEntry* RegistryCatalogue::entryForKey(uint64_t key) const
{
    for (const CatalogueEntry& entry : entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

const CatalogueEntry* RegistryCatalogue::entryForName(const std::string& name) const
{
    for (const CatalogueEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

const CataloguePackage& RegistryCatalogue::package(const std::string& name)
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

const ModelAssetView* RegistryCatalogue::lendAsset(const std::string& name)
{
    const auto it = asked.find(name);
    if (it == asked.end() || !it->second || it->second->state.load() <= 0 || !it->second->asset) {
        lent.erase(name);
        return nullptr;
    }
    std::unique_ptr<LentModelAsset>& view = lent[name];
    if (!view || view->asset() != it->second->asset.get())
        view = std::make_unique<LentModelAsset>(it->second->asset);
    return &view->view();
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
