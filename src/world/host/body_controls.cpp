#include "world/host/body_controls.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t channels = 4;

// Piecewise linear over rising inputs: the first output at or below the first input, the
// last above the last.
float tableAt(const PackageControls::Drive& drive, float x)
{
    const size_t n = std::min(drive.inputs.size(), drive.outputs.size());
    if (n == 0)
        return 1.0f;
    if (x <= drive.inputs[0])
        return drive.outputs[0];
    for (size_t i = 1; i < n; ++i) {
        if (x <= drive.inputs[i]) {
            const float span = drive.inputs[i] - drive.inputs[i - 1];
            const float t = span > 0 ? (x - drive.inputs[i - 1]) / span : 1.0f;
            return drive.outputs[i - 1] + t * (drive.outputs[i] - drive.outputs[i - 1]);
        }
    }
    return drive.outputs[n - 1];
}

int32_t channelOf(const std::string& parameter)
{
    return parameter == "emissive_strength" ? 0 : parameter == "temperature" ? 1 : parameter == "heat" ? 2 : -1;
}

// Whether node n is `top` or lies below it; a parent chain longer than the nodes is a loop.
bool below(const BodyMesh& model, size_t n, size_t top)
{
    for (size_t steps = 0; steps <= model.nodes.size(); ++steps) {
        if (n == top)
            return true;
        const int32_t parent = model.nodes[n].parent;
        if (parent < 0 || size_t(parent) >= model.nodes.size())
            return false;
        n = size_t(parent);
    }
    return false;
}

} // namespace

int32_t applyControls(const PackageControls& package, const BodyMesh& model, const BodyControls& given,
                      std::vector<float>& nodeMultipliers, std::vector<float>& materialMultipliers)
{
    std::vector<float> values;
    for (const PackageControls::Control& control : package.controls)
        values.push_back(control.rest);
    int32_t unknown = 0;
    for (const BodyControl& level : given) {
        const auto at = std::find_if(package.controls.begin(), package.controls.end(),
                                     [&](const PackageControls::Control& c) { return c.name == level.name; });
        if (at == package.controls.end())
            ++unknown;
        else
            values[size_t(at - package.controls.begin())] = level.value;
    }
    nodeMultipliers.clear();
    materialMultipliers.clear();
    for (const PackageControls::Drive& drive : package.drives) {
        const auto control = std::find_if(package.controls.begin(), package.controls.end(),
                                          [&](const PackageControls::Control& c) { return c.name == drive.control; });
        const int32_t channel = channelOf(drive.parameter);
        if (control == package.controls.end() || channel < 0)
            continue;
        const float value = tableAt(drive, values[size_t(control - package.controls.begin())]);
        const auto material = std::find(package.materials.begin(), package.materials.end(), drive.target);
        if (material != package.materials.end()) {
            if (materialMultipliers.empty())
                materialMultipliers.assign(package.materials.size() * channels, 1.0f);
            materialMultipliers[size_t(material - package.materials.begin()) * channels + size_t(channel)] *= value;
            continue;
        }
        const auto node = std::find_if(model.nodes.begin(), model.nodes.end(),
                                       [&](const BodyMesh::Node& n) { return n.name == drive.target; });
        if (node == model.nodes.end())
            continue;
        if (nodeMultipliers.empty())
            nodeMultipliers.assign(model.nodes.size() * channels, 1.0f);
        const size_t top = size_t(node - model.nodes.begin());
        for (size_t n = 0; n < model.nodes.size(); ++n) {
            if (below(model, n, top))
                nodeMultipliers[n * channels + size_t(channel)] *= value;
        }
    }
    return unknown;
}

} // namespace qv
