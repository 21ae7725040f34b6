// The frame's models posed by their packages: the controls kept across frames and set by
// the registry's binds and stills, advanced by the package's schedules; the drives that
// pose the nodes, nozzles and motors; the level of detail by the model's size on screen;
// the console light the title shaded the object with; and the smoke the motors lay.
#include "app/startup/registry_catalogue.h"

#include "app/startup/posed_draw_filler.h"

#include "model/model_lighting.h"
#include "model/model_pose.h"
#include "model/placed_model.h"
#include "render/capture/capture_records.h"
#include "render/scene/smoke_trails.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

const ModelRegistry::Entry* registryEntry(const std::vector<ModelRegistry::Entry>& entries, const std::string& name)
{
    for (const ModelRegistry::Entry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::vector<NamedValue> namedValues(const std::vector<std::pair<std::string, float>>& named)
{
    std::vector<NamedValue> out;
    for (const auto& [name, value] : named) {
        NamedValue& v = out.emplace_back();
        std::strncpy(v.name, name.c_str(), sizeof v.name - 1);
        v.value = value;
    }
    return out;
}

// A motor smokes when it lays puffs, wisps or a ribbon.
bool smokes(const AircraftDescription::Motor& motor)
{
    return motor.puffSpacing > 0.0f || motor.wispRate > 0.0f || motor.ribbonSpacing > 0.0f;
}

// A trail as the trail shader's records read it.
SmokeEmitter smokeEmitterOf(const Trail& trail)
{
    SmokeEmitter out;
    const AircraftDescription::Motor::WorldParams& p = trail.params;
    out.spacing = p.puffSpacing;
    out.puffOpacity = p.puffOpacity;
    out.drag = p.puffDrag;
    out.wispOpacity = p.wispOpacity;
    out.ribbonWidth = p.ribbonWidth;
    out.ribbonLife = p.ribbonLife;
    out.ribbonOpacity = p.ribbonOpacity;
    out.metreScale = p.unitsPerMetre;
    if (p.hasConsole) {
        out.flame = 1;
        std::copy_n(p.consoleColour, 3, out.flameColour);
        out.flameSteps = uint32_t(std::clamp(p.consoleCount, 0, 8));
        for (uint32_t i = 0; i < out.flameSteps; ++i)
            out.flameTable[i] = {p.consoleTimes[i], p.consoleValues[i]};
    }
    for (const TrailParticle& particle : trail.particles) {
        SmokePuff& puff = out.puffs.emplace_back();
        std::copy_n(particle.position, 3, puff.start);
        puff.birth = particle.birth;
        puff.along = particle.pathDistance;
        puff.life = particle.life;
        puff.size = particle.size;
        const float drift = particle.kind == 0 ? p.puffDrift : p.wispDrift;
        for (int i = 0; i < 3; ++i) {
            puff.velocity[i] = trail.axis[i] * drift;
            puff.axis[i] = trail.axis[i];
        }
        puff.strength = trail.intensity;
        puff.kind = particle.kind;
    }
    for (const RibbonPoint& point : trail.ribbon) {
        SmokeRibbonPoint& ring = out.ring.emplace_back();
        std::copy_n(point.position, 3, ring.place);
        ring.time = point.time;
        ring.distance = point.length;
        ring.along = point.pathDistance;
        ring.strength = point.intensity;
    }
    out.ringCount = out.ring.size();
    out.emitting = trail.emitting ? 1 : 0;
    std::copy_n(trail.last, 3, out.head);
    out.headAlong = trail.distance;
    out.headStrength = trail.intensity;
    return out;
}

// A nozzle with a flame or a gas control as its exhaust jet: its exit and axis in model
// units, its radii and holders in metres, the flame control as the afterburner and the gas
// control as the throttle, as the nozzle's cavity reads them too.
PlacedExhaust jetOf(const PlacedModel::Exhaust& flame)
{
    PlacedExhaust jet;
    std::copy_n(flame.position, 3, jet.exit.begin());
    std::copy_n(flame.axis, 3, jet.axis.begin());
    ExhaustNozzleState& state = jet.state;
    state.exitRadius = flame.exit;
    state.nozzleRadius = flame.radius;
    state.holdersDepth = flame.depth;
    state.afterburner = flame.flame;
    state.throttle = flame.gas;
    state.dryGasKelvin = flame.kelvin;
    state.gutters = int32_t(flame.gutters);
    state.gutterPhaseDegrees = flame.phase;
    std::copy_n(flame.rings, 2, state.ringRadii);
    return jet;
}

// Control values from the title's named values or their rest, advanced by the package's
// schedules, and the model posed with them.
void poseFromControls(const ModelPoseAsk& ask, const ModelPackages::Package& package, const ModelRegistry::Entry* entry,
                      std::vector<float>& values, PlacedModel& model)
{
    const AircraftDescription& description = package.description;
    // Controls that do not fit the package start again at their rest.
    bool restart = ask.restart || ask.fromRest;
    if (values.size() != description.controls.size()) {
        values.resize(description.controls.size());
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = description.controls[i].rest;
        restart = true;
    }
    if (ask.fromRest) {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = description.controls[i].rest;
    } else if (entry) {
        const std::vector<NamedValue> named = namedValues(ask.named);
        applyRegistryControls(description, *entry, ask.titleValues ? &named : nullptr, values);
    }
    description.advanceSchedules(values, restart ? 0.0f : float(ask.seconds), restart);
    applyDrives(description, *package.asset, values, true, model);
}

} // namespace

void RegistryCatalogue::poseModel(const ModelPoseAsk& ask, std::vector<float>& values, ModelPoseAnswer& out)
{
    out = ModelPoseAnswer{};
    const auto held = asked.find(ask.package);
    if (held == asked.end() || !held->second || held->second->state.load() <= 0 || !held->second->asset ||
        !held->second->hasDescription) {
        values.clear();
        return;
    }
    const ModelPackages::Package& package = *held->second;
    const AircraftDescription& description = package.description;
    const ModelRegistry::Entry* entry = registryEntry(registryEntries, ask.entry);

    PlacedModel model;
    model.asset = package.asset;
    std::copy_n(ask.pose.position, 3, model.position);
    std::copy_n(ask.pose.rotation, 9, model.rotation);
    model.unitsPerMetre = ask.pose.scale;
    if (ask.fromRest && ask.body.given && entry) {
        // A body in flight: its entry's binds read its speed, its life and whether it burns.
        ObjectState state;
        std::copy_n(ask.body.velocity, 3, state.velocity);
        state.life = ask.body.life;
        state.flags = ask.body.flags;
        poseControls(description, *package.asset, entry, &state, model, &values);
    } else
        poseFromControls(ask, package, entry, values, model);
    for (size_t i = 0; i < values.size(); ++i)
        out.controls.emplace_back(description.controls[i].name, values[i]);
    out.exhausts = !model.exhausts.empty();
    for (const PlacedModel::Exhaust& flame : model.exhausts)
        out.jets.push_back(jetOf(flame));

    LodCamera camera;
    std::copy_n(ask.cameraPosition, 3, camera.position);
    std::copy_n(ask.cameraForward, 3, camera.forward);
    model.fitLod(description, camera, ask.lens, ask.displayHeight > 0.0f ? ask.displayHeight : 240.0f);
    out.level = model.lod;
    out.fadeLevel = model.lodNext;
    out.fade = model.lodBlend;
    out.shadowLevel = description.shadowLevel;

    for (size_t i = 0; i < model.motors.size(); ++i) {
        const MotorRecord& record = model.motors[i];
        const AircraftDescription::Motor& motor = *record.motor;
        ModelEmitter& emitter = out.emitters.emplace_back();
        emitter.index = uint32_t(i);
        std::copy_n(record.position, 3, emitter.place);
        std::copy_n(record.axis, 3, emitter.direction);
        emitter.strength = record.value;
        emitter.smoke = smokes(motor);
        emitter.glowSize = motor.flameLength;
        emitter.glowRadius = motor.radius;
        std::copy_n(motor.flameColour, 3, emitter.glow);
        emitter.intensity = motor.lightReach;
        std::copy_n(motor.lightColour, 3, emitter.light);
        emitter.reach = motor.lightReach;
        emitter.flashTime = motor.lightTime;
    }

    std::vector<RecordedLight> setups;
    for (size_t i = 0; ask.transforms && i < ask.transforms->size(); ++i)
        if ((*ask.transforms)[i].lighting.set)
            setups.push_back({uint32_t(i), (*ask.transforms)[i].lighting});
    if (ask.transform < (ask.transforms ? ask.transforms->size() : 0) &&
        (*ask.transforms)[ask.transform].lighting.set) {
        model.takeConsoleLight(ask.transform, setups, registryAxes, ask.title);
        const ConsoleLightBlock& light = model.consoleLight;
        std::copy_n(light.lightMatrix, 9, out.lightMatrix);
        std::copy_n(light.colourMatrix, 9, out.colourMatrix);
        std::copy_n(light.backColour, 3, out.backColour);
        out.lightOp = light.op;
        out.opsCounted = uint32_t(std::max(light.opCount, 0));
        out.opsOtherLight = uint32_t(std::max(light.otherLightCount, 0));
        if (light.differences != 0)
            out.otherLight = lightingNames(light.differences);
    }
    model.colourScale = description.colourScale;
    model.shadowLevel = description.shadowLevel;
    out.filler = std::make_shared<PosedDrawFiller>(std::move(model));
}

void RegistryCatalogue::advanceTrails(double seconds, const std::vector<TrailAsk>& asks, std::vector<SmokeTrail>& live)
{
    std::vector<TrailSource> sources;
    for (const TrailAsk& ask : asks) {
        const auto held = asked.find(ask.package);
        if (held == asked.end() || !held->second || held->second->state.load() <= 0 ||
            ask.emitter >= held->second->description.motors.size())
            continue;
        const AircraftDescription::Motor& motor = held->second->description.motors[ask.emitter];
        TrailSource& source = sources.emplace_back();
        source.id = ask.key;
        std::copy_n(ask.position, 3, source.position);
        std::copy_n(ask.direction, 3, source.axis);
        source.intensity = ask.strength;
        source.params = motor.worldParams(ask.unitsPerMetre);
        if (ask.worldColour)
            std::copy_n(ask.colour, 3, source.params.consoleColour);
        source.motor = &motor;
    }
    trailSet.update(seconds, sources);
    live.clear();
    for (const auto& [key, trail] : trailSet.trails())
        live.push_back({key, smokeEmitterOf(trail)});
}

} // namespace qv
