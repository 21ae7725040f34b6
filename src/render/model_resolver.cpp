#include "render/model_resolver.h"

#include "render/model_catalogue.h"
#include "render/title_object.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t stationLimit = 16;

} // namespace

const ObjectModel* ModelResolver::carrierModel(int32_t objectId, int32_t* index) const
{
    for (size_t i = 0; i < objectModels.size(); ++i)
        if (int64_t((*lastObjects)[objectModels[i].object].id) == objectId) {
            if (index)
                *index = int32_t(i);
            return &objectModels[i];
        }
    return nullptr;
}

void ModelResolver::attachAtNodes(const Frame& frame)
{
    const TitleWorldBlock* world = frame.world;
    const size_t count = world ? std::min(world->stations.size(), stationLimit) : 0;
    stations.assign(count, StationModel{});
    attachmentTexts.assign(count, "its object is not drawn as a model");
    if (!world || !world->present || world->stop)
        return;
    ModelCatalogue& catalogue = *frame.catalogue;
    for (size_t g = 0; g < count; ++g) {
        const WorldStation& station = world->stations[g];
        std::string& text = attachmentTexts[g];
        int32_t carrierIndex = -1;
        const ObjectModel* carrier = carrierModel(station.carrier, &carrierIndex);
        if (!carrier)
            continue;
        const CatalogueEntry* carrierEntry = catalogue.entryForKey((*lastObjects)[carrier->object].modelKey);
        const CatalogueEntry::Station* named = nullptr;
        for (size_t i = 0; carrierEntry && !named && i < carrierEntry->stations.size(); ++i)
            if (carrierEntry->stations[i].number == station.number)
                named = &carrierEntry->stations[i];
        if (!named) {
            text = "the registry names no node for it";
            continue;
        }
        const CatalogueEntry* entry = catalogue.entryForName(named->entry);
        if (!entry) {
            text = "the registry has no entry " + named->entry;
            continue;
        }
        const std::string name = frame.mode == 2 && !entry->advancedPackage.empty() ? entry->advancedPackage
                                                                                    : entry->modernPackage;
        const CataloguePackage* package = nullptr;
        text = packageStatus(catalogue, name, frame.mode, package);
        if (!package)
            continue;
        double node[16];
        if (!catalogue.findNode(carrier->package, named->node, node)) {
            text = "its object's model has no node " + named->node;
            continue;
        }
        const float scale = unitsPerMetre(*package, frame.metresPerUnit);
        if (!(scale > 0.0f)) {
            text = "its package's units_per_metre is 0 (the stage's own) and the frame says no metres per unit";
            continue;
        }
        StationModel& model = stations[g];
        const double offset[3] = {package->originMetres[0], package->originMetres[1], package->originMetres[2]};
        placeAtNode(carrier->pose, node, scale, offset, model.pose);
        model.valid = true;
        model.entry = entry->name;
        model.package = name;
        model.carrierModel = carrierIndex;
        model.carrierId = station.carrier;
        text.clear();
    }
}

void ModelResolver::resolve(const Frame& frame)
{
    static const std::vector<TitleObject> noObjects;
    const std::vector<TitleObject>& objects = frame.objects ? *frame.objects : noObjects;
    lastObjects = &objects;
    bool paused = false;
    for (const TitleObject& object : objects)
        paused = paused || object.paused;
    clock.advance(frame.frameCounter, frame.pal, paused);

    reports.assign(objects.size(), ObjectReport{});
    objectModels.clear();
    modelIndex.assign(objects.size(), -1);
    ObjectPlacer::Frame objectFrame;
    objectFrame.catalogue = frame.catalogue;
    objectFrame.mode = frame.mode;
    objectFrame.reason = frame.reason;
    objectFrame.axesGiven = frame.axesGiven;
    objectFrame.axes = frame.axes;
    objectFrame.metresPerUnit = frame.metresPerUnit;
    objectFrame.modelLimit = frame.modelLimit;
    objectFrame.transforms = frame.transforms;
    objectFrame.seconds = clock.seconds;
    for (uint32_t i = 0; i < objects.size(); ++i) {
        placer.place(objectFrame, objects, i, reports[i], objectModels);
        if (reports[i].placed)
            modelIndex[i] = int32_t(objectModels.size() - 1);
    }

    attachAtNodes(frame);

    bodyModels.clear();
    worldBodyTexts.assign(frame.world ? frame.world->bodies.size() : 0, std::string());
    if (frame.world && frame.world->present && !frame.world->off) {
        std::vector<StationPlace> places(stations.size());
        for (size_t g = 0; g < stations.size(); ++g) {
            places[g].valid = stations[g].valid;
            places[g].shown = frame.world->stations[g].busy != 0;
            places[g].carrier = stations[g].carrierId;
            places[g].pose = stations[g].pose;
        }
        WorldBodies::Frame bodyFrame;
        bodyFrame.catalogue = frame.catalogue;
        bodyFrame.mode = frame.mode;
        bodyFrame.reason = frame.reason;
        bodyFrame.cameraKnown = frame.cameraKnown;
        bodyFrame.seconds = clock.seconds;
        bodyFrame.metresPerUnit = frame.metresPerUnit;
        bodyFrame.modelsHeld = objectModels.size();
        bodyFrame.modelLimit = frame.modelLimit;
        bodyFrame.stations = &places;
        bodyFrame.carrier = [this](int32_t id) {
            const ObjectModel* model = carrierModel(id);
            return model ? &model->pose : nullptr;
        };
        bodies.place(bodyFrame, frame.world->bodies, bodyModels, worldBodyTexts);
        // The objects a body stands for are drawn by the body's model.
        for (size_t b = 0; b < bodyModels.size(); ++b)
            for (size_t i = 0; i < objects.size(); ++i)
                if (int64_t(objects[i].body) == int64_t(bodyModels[b].number) + 1) {
                    modelIndex[i] = int32_t(objectModels.size() + b);
                    reports[i].placed = true;
                    reports[i].reason.clear();
                    reports[i].entry = bodyModels[b].entry;
                    reports[i].package = bodyModels[b].package;
                }
    }

    models.clear();
    for (const ObjectModel& m : objectModels)
        models.push_back({m.identity, m.entry, m.package, m.pose, -1});
    for (const PlacedBody& m : bodyModels)
        models.push_back({m.identity, m.entry, m.package, m.pose, -2});
    linkDraws(frame);
    attachedCount = 0;
    for (size_t g = 0; g < stations.size(); ++g) {
        const StationModel& s = stations[g];
        if (!s.valid || !frame.world->stations[g].busy || models.size() >= frame.modelLimit)
            continue;
        const uint64_t carrier = objectModels[size_t(s.carrierModel)].identity;
        models.push_back({attachmentIdentity(carrier, uint32_t(g)), s.entry, s.package, s.pose, s.carrierModel,
                          models[size_t(s.carrierModel)].drawSlot});
        ++attachedCount;
    }
    std::vector<int32_t> instances;
    for (const FrameModel& m : models)
        instances.push_back(m.instanceOf);
    instancesDropped = capInstances(instances, std::vector<bool>(models.size(), true), frame.instanceCap);
    for (size_t i = 0; i < models.size(); ++i)
        models[i].instanceOf = instances[i];
    firstDrawSlot = 0xFFFFFFFF;
    for (const FrameModel& m : models)
        firstDrawSlot = std::min(firstDrawSlot, m.drawSlot);
}

} // namespace qv
