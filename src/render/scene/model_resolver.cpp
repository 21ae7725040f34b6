#include "render/scene/model_resolver.h"

#include "render/capture/capture_records.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/title_object_records.h"
#include "render/scene/world_block_check.h"

#include <algorithm>

namespace qv {

namespace {

const RegistryEntry* worldBodyKeyOf(const std::vector<WorldBodyKey>& keys, int32_t model)
{
    for (const WorldBodyKey& key : keys)
        if (int64_t(key.model) == model)
            return key.entry;
    return nullptr;
}

} // namespace

const ObjectModel* ModelResolver::carrierModel(int32_t objectId, int32_t* index) const
{
    for (const WorldBodyKey& key : worldBodyKeys)
        if (key.objectId == objectId && key.model < objectModels.size()) {
            if (index)
                *index = int32_t(key.model);
            return &objectModels[key.model];
        }
    return nullptr;
}

void ModelResolver::attachAtNodes(const Frame& frame)
{
    const WorldBlock* world = frame.world;
    const size_t count = world ? world->stations.size() : 0;
    stations.assign(count, StationModel{});
    attachmentTexts.assign(count, "its object is not drawn as a model");
    if (!world || !world->present || world->stop)
        return;
    ModelCatalogue& catalogue = *frame.catalogue;
    for (size_t g = 0; g < count; ++g) {
        const StoreStation& station = world->stations[g];
        std::string& text = attachmentTexts[g];
        int32_t carrierIndex = -1;
        const ObjectModel* carrier = carrierModel(station.carrier, &carrierIndex);
        if (!carrier)
            continue;
        const RegistryEntry* carrierEntry = worldBodyKeyOf(worldBodyKeys, carrierIndex);
        const RegistryEntry::Station* named = nullptr;
        for (size_t i = 0; carrierEntry && !named && i < carrierEntry->stations.size(); ++i)
            if (carrierEntry->stations[i].number == station.number)
                named = &carrierEntry->stations[i];
        if (!named) {
            text = "the registry names no node for it";
            continue;
        }
        const RegistryEntry* entry = catalogue.entryForName(named->entry);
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

void ModelResolver::resolve(const Frame& asked)
{
    // A world block that cannot be used places none of its stores, and the report says why.
    storesUnusable = asked.world && asked.world->present ? unusableStores(*asked.world) : std::string();
    Frame frame = asked;
    if (!storesUnusable.empty())
        frame.world = nullptr;
    static const std::vector<TitleObject> noObjects;
    const std::vector<TitleObject>& objects = frame.objects ? *frame.objects : noObjects;
    lastObjects = &objects;
    partMask = 0;
    attachedCount = 0;
    firstDrawSlot = 0xFFFFFFFF;
    worldBodyKeys.clear();
    emitterModels.clear();
    emitted.clear();
    trailPuffs.clear();
    trailRibbons.clear();
    commandParts(frame);

    pal = frame.pal;
    rate = pal ? 50.0 : 60.0;
    bool paused = false;
    for (const TitleObject& object : objects)
        paused = paused || object.paused;
    const double step = clock.advance(frame.frameCounter, frame.pal, paused);
    this->paused = paused;
    hasTitleWorld = asked.world && asked.world->present;
    titleWorld = frame.world && frame.world->present ? *frame.world : WorldBlock{};

    reports.assign(objects.size(), ObjectReport{});
    objectModels.clear();
    modelIndex.assign(objects.size(), -1);
    placer.leftOutParts = 0;
    ObjectPlacer::Frame objectFrame;
    objectFrame.catalogue = frame.catalogue;
    objectFrame.mode = frame.mode;
    objectFrame.reason = frame.reason;
    objectFrame.axesGiven = frame.axesGiven;
    objectFrame.axes = frame.axes;
    objectFrame.metresPerUnit = frame.metresPerUnit;
    objectFrame.modelLimit = frame.modelLimit;
    objectFrame.transforms = frame.transforms;
    objectFrame.title = frame.title;
    objectFrame.seconds = clock.seconds;
    objectFrame.step = step;
    objectFrame.displayHeight = frame.displayHeight;
    objectDraws(frame, objects.size());
    objectFrame.palettes = &objectKeys;
    objectSamples.assign(objectWindows.size(), {});
    for (size_t i = 0; i < objectWindows.size(); ++i)
        for (const ObjectWindow& w : objectWindows[i])
            objectSamples[i].push_back({w.pageX, w.pageY, w.clutX, w.clutY, w.bits, uint16_t(w.u0), uint16_t(w.v0),
                                        uint16_t(w.u1), uint16_t(w.v1), w.uses});
    objectFrame.samples = &objectSamples;
    objectFrame.liveries = frame.liveries;
    objectFrame.vram = frame.vram;
    objectFrame.vramWords = frame.vramWords;
    for (uint32_t i = 0; i < objects.size(); ++i) {
        placer.place(objectFrame, objects, i, reports[i], objectModels);
        if (!reports[i].placed)
            continue;
        modelIndex[i] = int32_t(objectModels.size() - 1);
        const RegistryEntry* entry = frame.catalogue->entryForKey(objects[i].modelKey);
        if (entry && !entry->stations.empty())
            worldBodyKeys.push_back({uint32_t(objectModels.size() - 1), int32_t(objects[i].id), entry});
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
        std::copy_n(frame.cameraPosition, 3, bodyFrame.cameraPosition);
        std::copy_n(frame.cameraForward, 3, bodyFrame.cameraForward);
        bodyFrame.lens = frame.transforms && !frame.transforms->empty() ? float(frame.transforms->front().h) : 0.0f;
        bodyFrame.displayHeight = frame.displayHeight;
        bodies.placeBodies(bodyFrame, frame.world->bodies, bodyModels, worldBodyTexts);
        for (size_t b = 0; b < bodyModels.size(); ++b) {
            emitterModels.push_back({uint32_t(objectModels.size() + b), bodyModels[b].number,
                                     frame.catalogue->entryForName(bodyModels[b].entry)});
            // The objects a body stands for are drawn by the body's model.
            for (size_t i = 0; i < objects.size(); ++i)
                if (int64_t(objects[i].body) == int64_t(bodyModels[b].number) + 1) {
                    modelIndex[i] = int32_t(objectModels.size() + b);
                    reports[i].placed = true;
                    reports[i].reason.clear();
                    reports[i].entry = bodyModels[b].entry;
                    reports[i].package = bodyModels[b].package;
                }
        }
    }

    models.clear();
    for (const ObjectModel& m : objectModels)
        models.push_back({m.identity,
                          m.entry,
                          m.package,
                          m.pose,
                          -1,
                          0xFFFFFFFF,
                          m.level,
                          {},
                          m.exhausts,
                          m.paint,
                          m.livery,
                          m.filler});
    for (const PlacedBody& m : bodyModels)
        models.push_back(
            {m.identity, m.entry, m.package, m.pose, -2, 0xFFFFFFFF, m.level, {}, m.exhausts, {}, -1, m.filler});

    runFrameEmitters(frame);
    partMaskDrawn = partMask;
    linkDraws(frame);
    addStationModels(frame);
    std::vector<int32_t> instances;
    for (const FrameModel& m : models)
        instances.push_back(m.instanceOf);
    instancesDropped = capInstances(instances, std::vector<bool>(models.size(), true), frame.instanceCap);
    for (size_t i = 0; i < models.size(); ++i)
        models[i].instanceOf = instances[i];
    for (const FrameModel& m : models)
        firstDrawSlot = std::min(firstDrawSlot, m.drawSlot);
}

void ModelResolver::addStationModels(const Frame& frame)
{
    for (size_t g = 0; g < stations.size(); ++g) {
        const StationModel& s = stations[g];
        if (!s.valid || !frame.world->stations[g].busy)
            continue;
        // At the cap the models already listed keep their places.
        if (models.size() >= frame.modelLimit) {
            attachmentTexts[g] = "more models than the backend draws a frame (SceneResolve::Caps::maxModels)";
            continue;
        }
        const uint64_t carrier = objectModels[size_t(s.carrierModel)].identity;
        models.push_back({attachmentIdentity(carrier, uint32_t(g)),
                          s.entry,
                          s.package,
                          s.pose,
                          s.carrierModel,
                          models[size_t(s.carrierModel)].drawSlot,
                          models[size_t(s.carrierModel)].level,
                          {},
                          {},
                          {},
                          -1,
                          {}});
        attachmentTexts[g] = "drawn from " + s.package;
        ++attachedCount;
    }
}

void ModelResolver::runFrameEmitters(const Frame& frame)
{
    const WorldBlock* world = frame.world;
    if (!world || !world->present || world->stop || (frame.mode != 1 && frame.mode != 2) || !frame.emittersOn) {
        trails.clear();
        partSmoke.clear();
        trailCount = 0;
        trailsLeftOut = 0;
        trailOrigin = {};
        return;
    }
    if (!frame.reason) {
        for (const EmitterModel& emitter : emitterModels) {
            const PlacedBody& body = bodyModels[emitter.model - objectModels.size()];
            const auto track = bodies.tracks.find(emitter.body);
            const uint32_t id = track != bodies.tracks.end() ? track->second.id : 0;
            const double age = track != bodies.tracks.end() ? clock.seconds - track->second.start : 1e9;
            const bool lit = runEmitters(body.pose, body.package, body.emitters, uint64_t(id) * 256, age, emitted);
            if (lit && emitter.entry)
                partMask |= emitter.entry->dropsOfKind(ObjectEffect::glows);
            if (emitter.entry)
                if (const uint32_t smoke = emitter.entry->dropsOfKind(ObjectEffect::smoke); smoke != 0)
                    partSmoke[id] = smoke;
        }
        if (world->hasColour)
            for (TrailAsk& trail : emitted.trails)
                if (trail.worldColour)
                    for (int c = 0; c < 3; ++c)
                        trail.colour[c] = float(world->colour[c]) / 255.0f;
    }
    frame.catalogue->advanceTrails(clock.seconds, emitted.trails, trails);
    // A body's smoke parts stay the models' while one of its trails lives.
    std::map<uint32_t, uint32_t> live;
    for (const SmokeTrail& trail : trails)
        if (const auto it = partSmoke.find(uint32_t(trail.key / 256)); it != partSmoke.end()) {
            live.insert(*it);
            partMask |= it->second;
        }
    partSmoke = std::move(live);
    std::vector<SmokeEmitter> emitters;
    emitters.reserve(trails.size());
    for (const SmokeTrail& trail : trails)
        emitters.push_back(trail.emitter);
    for (int i = 0; i < 3; ++i)
        trailOrigin[size_t(i)] = frame.worldCamera ? double(frame.cameraPosition[i]) : 0.0;
    // The emitters' lamps light the smoke.
    std::vector<SmokeLamp> lamps;
    for (const EmitterLamp& lamp : emitted.lamps) {
        SmokeLamp& smokeLamp = lamps.emplace_back();
        std::copy_n(lamp.position, 3, smokeLamp.place);
        for (int c = 0; c < 3; ++c)
            smokeLamp.colour[c] = lamp.light[c] * lamp.strength;
        smokeLamp.radius = lamp.reach;
    }
    trailsLeftOut = 0;
    trailDrawLists(emitters, clock.seconds, trailOrigin.data(), lamps, trailPuffs, puffRecordCap, &trailRibbons,
                   ribbonRecordCap, trailsLeftOut);
    trailCount = uint32_t(trails.size());
}

} // namespace qv
