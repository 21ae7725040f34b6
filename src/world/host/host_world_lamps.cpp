// The bodies' own lamps as lights of the step's stage: each lamp a package declares, driven
// by the body's control through its curve, placed on its node and measured by its table.

#include "base/format_text.h"
#include "world/bodies/rest_vectors.h"
#include "world/host/host_world.h"
#include "world/host/lamp_table.h"
#include "world/host/node_in_world.h"
#include "world/stage/package_folder.h"

#include <algorithm>
#include <cmath>

namespace qv {

float lampCandelas(const PackageLamp& lamp, float value)
{
    const std::vector<float>& v = lamp.values;
    const std::vector<float>& c = lamp.candelas;
    const size_t n = std::min(v.size(), c.size());
    if (n == 0)
        return 0.0f;
    if (value <= v[0])
        return c[0];
    for (size_t i = 1; i < n; ++i) {
        if (value <= v[i]) {
            const float span = v[i] - v[i - 1];
            const float t = span > 0 ? (value - v[i - 1]) / span : 1.0f;
            return c[i - 1] + (c[i] - c[i - 1]) * t;
        }
    }
    return c[n - 1];
}

namespace {

using Triple = std::array<double, 3>;

// The control's value: the body's last of that name, else the package's last rest value,
// else 0.
float controlValue(const std::string& name, const WorldBody& body, const PackageControls* controls)
{
    for (auto at = body.controls.rbegin(); at != body.controls.rend(); ++at)
        if (at->name == name)
            return at->value;
    if (controls)
        for (auto at = controls->controls.rbegin(); at != controls->controls.rend(); ++at)
            if (at->name == name)
                return at->rest;
    return 0.0f;
}

using rest::cross;
using rest::dot;

// Made unit length; false when it has none.
bool unit(Triple& v)
{
    const double length = std::sqrt(dot(v, v));
    if (!(length > 0))
        return false;
    for (double& x : v)
        x /= length;
    return true;
}

} // namespace

void HostWorld::bodyLamps(const WorldPackage& package, const WorldBody& body, const BodyModel& drawn, StageFrame& stage)
{
    const std::vector<PackageLamp>& lamps = package.lamps();
    if (lamps.empty() || !settings_.objectsAdvanced || settings_.bodyLamps == BodyLamps::off ||
        (settings_.bodyLamps == BodyLamps::player && !body.cameraCar))
        return;
    const float unitCdm2 = stage.environment.luminanceUnit;
    if (!(unitCdm2 > 0)) {
        lampReason_ = "the stage names no unit of light (luminance_unit_cdm2)";
        return;
    }
    const float exposure = stage.environment.present ? stage.environment.medium.radianceExposure : 1.0f;
    const BodyMesh* mesh = package.bodyMesh();
    const PackageFolder* folder = package.folder();
    const ResolvedModel& model = drawn.model;
    std::vector<float> rest;
    const std::vector<float>* matrices = mesh ? &bodyNodeMatrices(drawn.nodeMatrices, *mesh, rest) : nullptr;
    uint32_t lit = 0;
    for (const PackageLamp& lamp : lamps) {
        const float candelas = lampCandelas(lamp, controlValue(lamp.control, body, package.controls()));
        if (!(candelas > 0))
            continue;
        size_t node = 0;
        while (mesh && node < mesh->nodes.size() && mesh->nodes[node].name != lamp.node)
            ++node;
        if (!mesh || node == mesh->nodes.size()) {
            lampReason_ = "lamp " + lamp.name + " names no node of its model";
            continue;
        }
        std::string why;
        const std::shared_ptr<const LampTable> table = folder ? lampTables_.get(lamp.table, *folder, &why) : nullptr;
        if (!table) {
            lampReason_ = "lamp " + lamp.name + ": " + (folder ? why : "its package has no folder");
            continue;
        }
        const auto known = std::find(stage.lampTables.rbegin(), stage.lampTables.rend(), table);
        int32_t tableIndex = 0;
        if (known == stage.lampTables.rend()) {
            tableIndex = int32_t(stage.lampTables.size());
            stage.lampTables.push_back(table);
        } else {
            tableIndex = int32_t(stage.lampTables.rend() - known) - 1;
        }

        const NodeInWorld world = nodeInWorld(model, matrices->data() + node * 16);
        Triple axis = world.apply(lamp.axis, false);
        Triple up = world.apply(lamp.up, false);
        const Triple along = cross({lamp.axis[0], lamp.axis[1], lamp.axis[2]}, {lamp.up[0], lamp.up[1], lamp.up[2]});
        Triple right = world.apply({float(along[0]), float(along[1]), float(along[2])}, false);
        const Triple position = world.apply(lamp.at, true);
        if (!unit(axis) || !unit(up) || !unit(right))
            continue;

        StageLight light;
        constexpr float pi = 3.1415927f;
        for (int i = 0; i < 3; ++i) {
            light.position[i] = position[size_t(i)];
            light.colour[i] = candelas * lamp.colour[size_t(i)] * exposure / (pi * unitCdm2);
            light.facing[i] = float(axis[size_t(i)]);
            light.glowU[i] = float(right[size_t(i)] * lamp.width / 2);
        }
        light.reach = lamp.reach * model.scale;
        light.radius = std::sqrt(lamp.width * lamp.height / pi);
        light.glowV = lamp.height / 2;
        light.table = tableIndex;
        light.tableUpSign = dot(cross(axis, right), up) >= 0 ? 1.0f : -1.0f;
        stage.lights.push_back(light);

        LampReport report;
        report.bodyId = body.id;
        report.name = lamp.name;
        report.tablePath = table->path;
        report.position = position;
        report.axis = axis;
        report.right = right;
        report.up = up;
        report.width = lamp.width;
        report.height = lamp.height;
        report.candelas = candelas;
        report.colour = lamp.colour;
        report.reach = lamp.reach;
        lampReports_.push_back(std::move(report));
        ++lit;
    }
    if (lit > 0) {
        lampsLit_ += lit;
        ++bodiesLit_;
    }
}

std::string HostWorld::lampsText() const
{
    if (!worldDrawn_)
        return "no world drawn";
    if (lampReports_.empty())
        return "no lamp lit";
    std::string text;
    for (const LampReport& l : lampReports_)
        text += strprintf("lamp body %llu %s at %.3f %.3f %.3f axis %.5f %.5f %.5f right %.5f %.5f %.5f up %.5f %.5f "
                          "%.5f size %.4f %.4f cd %.2f colour %.4f %.4f %.4f reach %.1f table %s\n",
                          (unsigned long long)l.bodyId, l.name.c_str(), l.position[0], l.position[1], l.position[2],
                          l.axis[0], l.axis[1], l.axis[2], l.right[0], l.right[1], l.right[2], l.up[0], l.up[1],
                          l.up[2], l.width, l.height, l.candelas, l.colour[0], l.colour[1], l.colour[2], l.reach,
                          l.tablePath.c_str());
    return text;
}

std::string HostWorld::lampsLine() const
{
    const char* mode = !settings_.objectsAdvanced                 ? "none - the modern style's frames take none"
                       : settings_.bodyLamps == BodyLamps::off    ? "none - renderer.body_lamps off"
                       : settings_.bodyLamps == BodyLamps::player ? "the player's (renderer.body_lamps player)"
                                                                  : "every body's (renderer.body_lamps all)";
    return strprintf("    lamps as lights: %s; %u lit on %u bodies through %zu measured tables%s%s\n", mode, lampsLit_,
                     bodiesLit_, stage_.lampTables.size(), lampReason_.empty() ? "" : "; ", lampReason_.c_str());
}

} // namespace qv
