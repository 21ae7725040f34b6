#include "model/model_pose.h"

#include "model/model_asset.h"
#include "model/model_parameters.h"
#include "model/placed_model.h"
#include "model/point_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr double pi = 3.14159265358979323846;

// The node and every node below it, depth first; a node met twice is not walked again.
std::vector<int32_t> subtree(const ModelAsset& asset, int32_t node)
{
    std::vector<int32_t> order;
    std::vector<uint8_t> seen(asset.nodes.size(), 0);
    std::vector<int32_t> stack{node};
    while (!stack.empty()) {
        const int32_t at = stack.back();
        stack.pop_back();
        if (at < 0 || size_t(at) >= asset.nodes.size() || seen[size_t(at)])
            continue;
        seen[size_t(at)] = 1;
        order.push_back(at);
        const std::vector<int32_t>& children = asset.nodes[size_t(at)].children;
        for (size_t i = children.size(); i-- > 0;)
            stack.push_back(children[i]);
    }
    return order;
}

void setMorphInSubtree(const ModelAsset& asset, int32_t node, const std::string& target, float value,
                       std::vector<float>& weights)
{
    for (int32_t at : subtree(asset, node)) {
        const int32_t mesh = asset.nodes[size_t(at)].mesh;
        if (mesh < 0 || size_t(mesh) >= asset.morphWeightBase.size())
            continue;
        const int32_t index = asset.findMorphTarget(mesh, target);
        const size_t slot = asset.morphWeightBase[size_t(mesh)] + size_t(index);
        if (index >= 0 && slot < weights.size())
            weights[slot] = value;
    }
}

std::array<double, 16> times(const std::array<double, 16>& a, const std::array<double, 16>& b)
{
    std::array<double, 16> out;
    multiplyMatrix4(a.data(), b.data(), out.data());
    return out;
}

std::array<double, 16> translation(float t, const float axis[3])
{
    std::array<double, 16> out{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        out[size_t(12 + i)] = double(t) * axis[i];
    return out;
}

// A control's value: the list's when it covers the control, else its rest; 0 for none.
float controlValue(const PoseInputs& inputs, const std::string& name, bool* found = nullptr)
{
    if (found)
        *found = false;
    if (!inputs.controls || name.empty())
        return 0.0f;
    for (size_t i = 0; i < inputs.controls->size(); ++i) {
        if ((*inputs.controls)[i].name != name)
            continue;
        if (found)
            *found = true;
        if (inputs.controlValues && i < inputs.controlValues->size())
            return (*inputs.controlValues)[i];
        return (*inputs.controls)[i].rest;
    }
    return 0.0f;
}

// A part on a node with derived rotations: the rotation whose axis best matches the part's
// turn takes the share of it that its own angle covers; the others are off.
void poseDerived(const ModelAsset& asset, const ModelAsset::NodeInfo& node, const AircraftDescription::Part& part,
                 float value, std::vector<float>& weights)
{
    double a[3];
    for (int r = 0; r < 3; ++r)
        a[r] = node.local[size_t(r)] * part.axis[0] + node.local[size_t(4 + r)] * part.axis[1] +
               node.local[size_t(8 + r)] * part.axis[2];
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (length > 0)
        for (double& v : a)
            v /= length;
    int32_t chosen = -1;
    double best = 0, chosenProjection = 0;
    const size_t base = node.mesh >= 0 && size_t(node.mesh) < asset.morphWeightBase.size()
                            ? asset.morphWeightBase[size_t(node.mesh)]
                            : weights.size();
    for (size_t k = 0; k < node.derivedRotations.size(); ++k) {
        const ModelAsset::DerivedRotation& derived = node.derivedRotations[k];
        const double* u = derived.axis;
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const double dot = ul > 0 ? (a[0] * u[0] + a[1] * u[1] + a[2] * u[2]) / ul : 0;
        const double projection = dot * derived.degrees;
        if (double(value) * projection > 0 && std::fabs(projection) > best) {
            best = std::fabs(projection);
            chosen = int32_t(k);
            chosenProjection = projection;
        }
        if (derived.target >= 0 && base + size_t(derived.target) < weights.size())
            weights[base + size_t(derived.target)] = 0.0f;
    }
    if (chosen < 0)
        return;
    const int32_t target = node.derivedRotations[size_t(chosen)].target;
    if (target >= 0 && base + size_t(target) < weights.size())
        weights[base + size_t(target)] = float(std::clamp(double(value) / chosenProjection, 0.0, 1.0));
}

void poseNozzles(const PoseInputs& inputs, PlacedModel& model)
{
    if (!inputs.nozzles)
        return;
    for (const AircraftDescription::Nozzle& nozzle : *inputs.nozzles) {
        bool exitFound = false;
        const float control = controlValue(inputs, nozzle.exitControl, &exitFound);
        float exit = nozzle.radius;
        if (exitFound && !nozzle.exitInputs.empty() && !nozzle.exitOutputs.empty())
            exit = tableValue(nozzle.exitInputs, nozzle.exitOutputs, control);
        int32_t flameIndex = -1;
        if (!nozzle.flameControl.empty() || !nozzle.gasControl.empty()) {
            PlacedModel::Exhaust flame;
            std::copy_n(nozzle.position, 3, flame.position);
            std::copy_n(nozzle.axis, 3, flame.axis);
            flame.exit = exit;
            flame.radius = nozzle.radius;
            flame.depth = nozzle.holders > 0.0f ? nozzle.holders : nozzle.depth;
            flame.flame = controlValue(inputs, nozzle.flameControl);
            flame.gas = controlValue(inputs, nozzle.gasControl);
            flame.kelvin = nozzle.kelvin;
            flame.gutters = nozzle.gutters;
            flame.phase = nozzle.phase;
            for (size_t i = 0; i < 2 && i < nozzle.rings.size(); ++i)
                flame.rings[i] = nozzle.rings[i];
            flameIndex = int32_t(model.exhausts.size());
            model.exhausts.push_back(flame);
        }
        if (nozzle.depth > 0.0f) {
            PlacedModel::Nozzle record;
            std::copy_n(nozzle.position, 3, record.position);
            std::copy_n(nozzle.axis, 3, record.axis);
            record.radius = nozzle.radius;
            record.exit = exit;
            record.depth = nozzle.depth;
            record.flame = float(flameIndex);
            model.nozzles.push_back(record);
        }
    }
}

} // namespace

float AircraftDescription::Drive::valueAt(float x) const
{
    return tableValue(inputs, outputs, x);
}

std::vector<std::pair<int32_t, int32_t>> scheduleControls(const AircraftDescription& description)
{
    const auto indexOf = [&](const std::string& name) {
        int32_t found = -1;
        for (size_t i = 0; i < description.controls.size(); ++i)
            if (description.controls[i].name == name)
                found = int32_t(i);
        return found;
    };
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const AircraftDescription::Schedule& schedule : description.schedules)
        out.emplace_back(indexOf(schedule.target), indexOf(schedule.source));
    return out;
}

void AircraftDescription::advanceSchedules(std::vector<float>& values, float seconds, bool snap) const
{
    if (values.size() < controls.size())
        return;
    const std::vector<std::pair<int32_t, int32_t>> indices = scheduleControls(*this);
    for (size_t k = 0; k < schedules.size(); ++k) {
        const Schedule& schedule = schedules[k];
        const auto [target, source] = indices[k];
        if (target < 0 || source < 0)
            continue;
        const Control& control = controls[size_t(target)];
        float& value = values[size_t(target)];
        const float goal = std::clamp(tableValue(schedule.inputs, schedule.outputs, values[size_t(source)]), control.lo,
                                      control.hi);
        if (snap) {
            value = goal;
            continue;
        }
        if (!(seconds > 0.0f))
            continue;
        float gap = goal - value;
        const float lag = gap > 0.0f ? schedule.lag : schedule.fallingLag;
        if (lag > 0.0f)
            gap *= 1.0f - std::exp(-seconds / lag);
        if (schedule.rate > 0.0f) {
            const float most = (control.hi - control.lo) * schedule.rate * seconds;
            gap = std::clamp(gap, -most, most);
        }
        value += gap;
        if (std::fabs(goal - value) < std::max(control.hi - control.lo, 1e-6f) * 1e-5f)
            value = goal;
    }
}

bool ObjectState::channel(const std::string& name, float unitsPerMetre, float& out) const
{
    if (name == "burning") {
        out = (flags & 1) ? 1.0f : 0.0f;
        return true;
    }
    if (name == "speed_mps") {
        const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] +
                                      velocity[2] * velocity[2]);
        out = speed / std::max(unitsPerMetre, 1e-6f);
        return true;
    }
    if (name == "life_s" && life >= 0.0f) {
        out = life;
        return true;
    }
    return false;
}

void applyRegistryControls(const AircraftDescription& description, const ModelRegistry::Entry& entry,
                           const std::vector<NamedValue>* named, std::vector<float>& values)
{
    if (values.size() < description.controls.size()) {
        const size_t from = values.size();
        values.resize(description.controls.size());
        for (size_t i = from; i < values.size(); ++i)
            values[i] = description.controls[i].rest;
    }
    if (named) {
        for (const ModelRegistry::Bind& bind : entry.binds) {
            float value = 0;
            if (bind.evaluate(*named, value))
                setModelParameter(description.controls, values, bind.control, value);
        }
        return;
    }
    for (const ModelRegistry::Bind& bind : entry.binds)
        for (size_t i = 0; i < description.controls.size(); ++i)
            if (description.controls[i].name == bind.control)
                values[i] = description.controls[i].rest;
    for (const ModelRegistry::Still& still : entry.stills)
        setModelParameter(description.controls, values, still.control, still.value);
}

void poseControls(const AircraftDescription& description, const ModelAsset& asset, const ModelRegistry::Entry* entry,
                  const ObjectState* state, PlacedModel& model, std::vector<float>* valuesOut)
{
    std::vector<float> values(description.controls.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = description.controls[i].rest;
    if (entry && state) {
        for (const ModelRegistry::Bind& bind : entry->binds) {
            float combined = 0;
            bool read = true;
            for (const ModelRegistry::Channel& channel : bind.channels) {
                float reading = 0;
                if (!state->channel(channel.channel, model.unitsPerMetre, reading)) {
                    read = false;
                    break;
                }
                combined = combineChannel(channel.combine, combined,
                                          tableValue(channel.points, channel.values, reading));
            }
            if (!read)
                continue;
            setModelParameter(description.controls, values, bind.control, combined);
        }
    }
    applyDrives(description, asset, values, entry && state, model);
    model.shadowLevel = description.shadowLevel;
    if (valuesOut)
        *valuesOut = std::move(values);
}

void applyDrives(const AircraftDescription& description, const ModelAsset& asset,
                 const std::vector<float>& controlValues, bool withMotors, PlacedModel& model)
{
    std::vector<float> partValues(description.parts.size());
    for (size_t i = 0; i < partValues.size(); ++i)
        partValues[i] = description.parts[i].rest;
    PoseInputs inputs;
    inputs.parts = &description.parts;
    inputs.partValues = &partValues;
    inputs.controls = &description.controls;
    inputs.controlValues = &controlValues;
    inputs.drives = &description.drives;
    inputs.nozzles = &description.nozzles;
    inputs.motors = withMotors ? &description.motors : nullptr;
    int32_t unresolved = 0;
    poseModel(asset, inputs, model, unresolved);
}

int32_t applyParameterDrives(const ModelAsset& asset, const PoseInputs& inputs, PlacedModel& model)
{
    model.nodeFactors.clear();
    model.materialFactors.clear();
    if (!inputs.drives)
        return 0;
    int32_t unresolved = 0;
    for (const AircraftDescription::Drive& drive : *inputs.drives) {
        if (drive.kind != AircraftDescription::Parameter)
            continue;
        bool found = false;
        const float control = controlValue(inputs, drive.control, &found);
        const int32_t parameter = driveParameterIndex(drive.parameter);
        if (!found || parameter < 0)
            continue;
        const float b = drive.valueAt(control);
        const int32_t material = asset.findMaterial(drive.target);
        if (material >= 0) {
            if (model.materialFactors.empty())
                model.materialFactors.assign(asset.materials.size() * 4, 1.0f);
            model.materialFactors[size_t(material) * 4 + size_t(parameter)] *= b;
            continue;
        }
        const int32_t node = asset.findNode(drive.target);
        if (node < 0) {
            ++unresolved;
            continue;
        }
        if (model.nodeFactors.empty())
            model.nodeFactors.assign(asset.nodes.size() * 4, 1.0f);
        for (int32_t at : subtree(asset, node))
            model.nodeFactors[size_t(at) * 4 + size_t(parameter)] *= b;
    }
    return unresolved;
}

void poseModel(const ModelAsset& asset, const PoseInputs& inputs, PlacedModel& model, int32_t& unresolved)
{
    unresolved = 0;
    model.nozzles.clear();
    model.exhausts.clear();
    model.motors.clear();
    poseNozzles(inputs, model);
    if (inputs.motors) {
        for (const AircraftDescription::Motor& motor : *inputs.motors) {
            MotorRecord record;
            std::copy_n(motor.position, 3, record.position);
            std::copy_n(motor.axis, 3, record.axis);
            record.radius = motor.radius;
            record.value = controlValue(inputs, motor.control);
            record.motor = &motor;
            model.motors.push_back(record);
        }
    }

    std::vector<std::array<double, 16>> locals(asset.nodes.size());
    for (size_t i = 0; i < locals.size(); ++i)
        locals[i] = asset.nodes[i].local;

    std::vector<float>& weights = model.morphWeights;
    weights.assign(asset.morphWeightCount, 0.0f);
    const std::vector<gltf::Mesh>& meshes = asset.gltf.meshes;
    auto copyWeights = [&](size_t mesh, const std::vector<float>& from) {
        if (mesh >= asset.morphWeightBase.size())
            return;
        const size_t base = asset.morphWeightBase[mesh];
        const size_t room = std::min(from.size(), meshes[mesh].weights.size());
        for (size_t k = 0; k < room && base + k < weights.size(); ++k)
            weights[base + k] = from[k];
    };
    for (size_t m = 0; m < meshes.size(); ++m)
        copyWeights(m, meshes[m].weights);
    for (size_t n = 0; n < asset.nodes.size() && n < asset.gltf.nodes.size(); ++n)
        if (asset.nodes[n].mesh >= 0 && !asset.gltf.nodes[n].weights.empty())
            copyWeights(size_t(asset.nodes[n].mesh), asset.gltf.nodes[n].weights);

    if (inputs.parts) {
        for (size_t p = 0; p < inputs.parts->size(); ++p) {
            const AircraftDescription::Part& part = (*inputs.parts)[p];
            const float value = inputs.partValues && p < inputs.partValues->size() ? (*inputs.partValues)[p]
                                                                                   : part.rest;
            const int32_t node = asset.findNode(part.node);
            if (node < 0) {
                ++unresolved;
                continue;
            }
            const ModelAsset::NodeInfo& info = asset.nodes[size_t(node)];
            if (!part.morph.empty())
                setMorphInSubtree(asset, node, part.morph, value, weights);
            else if (info.derivedRotations.empty())
                locals[size_t(node)] = times(info.local, axisAngleMatrix(part.axis, value));
            else
                poseDerived(asset, info, part, value, weights);
        }
    }

    unresolved += applyParameterDrives(asset, inputs, model);

    if (inputs.drives) {
        for (const AircraftDescription::Drive& drive : *inputs.drives) {
            if (drive.kind == AircraftDescription::Parameter)
                continue;
            bool found = false;
            const float control = controlValue(inputs, drive.control, &found);
            if (!found)
                continue;
            const float t = drive.valueAt(control);
            const int32_t node = asset.findNode(drive.target);
            if (node < 0) {
                ++unresolved;
                continue;
            }
            if (drive.kind == AircraftDescription::Morph)
                setMorphInSubtree(asset, node, drive.parameter, t, weights);
            else if (drive.kind == AircraftDescription::Move)
                locals[size_t(node)] = times(locals[size_t(node)], translation(t, drive.axis));
            else
                locals[size_t(node)] = times(locals[size_t(node)], axisAngleMatrix(drive.axis, t));
        }
    }

    const std::vector<std::array<double, 16>> world = worldMatricesOver(asset, locals);
    model.nodePoses.resize(world.size() * 16);
    for (size_t n = 0; n < world.size(); ++n)
        for (size_t k = 0; k < 16; ++k)
            model.nodePoses[n * 16 + k] = float(world[n][k]);
}

std::array<double, 16> axisAngleMatrix(const float axis[3], double degrees)
{
    std::array<double, 16> out{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double length = std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] + double(axis[2]) * axis[2]);
    if (!(length > 0))
        return out;
    const double half = degrees * pi / 360.0;
    const double s = std::sin(half) / length;
    const double rotation[4] = {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half)};
    const double none[3] = {0, 0, 0};
    const double unit[3] = {1, 1, 1};
    gltf::trsMatrix(out.data(), none, rotation, unit);
    return out;
}

std::vector<std::array<double, 16>> worldMatricesOver(const ModelAsset& asset,
                                                      const std::vector<std::array<double, 16>>& locals)
{
    const size_t count = std::min(asset.nodes.size(), locals.size());
    std::vector<std::array<double, 16>> world(count);
    std::vector<uint8_t> done(count, 0);
    std::vector<size_t> chain;
    for (size_t i = 0; i < count; ++i) {
        // Up to a node already done or a root, cut where it would loop.
        chain.clear();
        for (int32_t at = int32_t(i); at >= 0 && size_t(at) < count && !done[size_t(at)] && chain.size() <= count;
             at = asset.nodes[size_t(at)].parent)
            chain.push_back(size_t(at));
        for (size_t k = chain.size(); k-- > 0;) {
            const size_t node = chain[k];
            const int32_t parent = asset.nodes[node].parent;
            if (parent >= 0 && size_t(parent) < count && done[size_t(parent)])
                world[node] = times(world[size_t(parent)], locals[node]);
            else
                world[node] = locals[node];
            done[node] = 1;
        }
    }
    return world;
}

} // namespace qv
