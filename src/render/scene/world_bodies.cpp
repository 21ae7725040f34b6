#include "render/scene/world_bodies.h"

#include "base/format_text.h"
#include "base/frame_change.h"
#include "render/scene/model_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv {

namespace {

// The carrier's axes as rows (its rotation's columns, the world directions of its axes): the
// turn from the world into the carrier's axes.
Rows3 carrierRows(const float c[9])
{
    Rows3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[size_t(i)][size_t(j)] = double(c[3 * i + j]);
    return m;
}

// m times v, and m transposed times v.
void applyRows(const Rows3& m, const double v[3], double out[3])
{
    for (size_t i = 0; i < 3; ++i)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
}

void applyColumns(const Rows3& m, const double v[3], double out[3])
{
    for (size_t i = 0; i < 3; ++i)
        out[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
}

Rows3 rowsOf(const std::array<double, 9>& m)
{
    Rows3 rows;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            rows[i][j] = m[3 * i + j];
    return rows;
}

std::array<double, 9> flatOf(const Rows3& m)
{
    std::array<double, 9> flat;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            flat[3 * i + j] = m[i][j];
    return flat;
}

constexpr size_t worldBodyLimit = 32;

} // namespace

void WorldBodies::leaveStation(const Frame& frame, const StoreBody& body, float leaveSeconds, float reach,
                               ModelPose& pose, std::string& text)
{
    BodyTrack& track = tracks[body.number];
    const bool restart = track.last < 0.0 || track.key != body.key || body.share - track.share > 0.05f ||
                         frame.seconds - track.last > 1.0;
    if (restart) {
        track = BodyTrack{};
        track.key = body.key;
        track.start = frame.seconds;
        track.id = ++counter;
        const std::vector<StationPlace>* stations = frame.stations;
        double bound = double(reach) * double(pose.scale);
        for (size_t i = 0; stations && leaveSeconds > 0.0f && i < stations->size(); ++i) {
            const StationPlace& station = (*stations)[i];
            if (!station.valid || station.shown || station.carrier != body.owner)
                continue;
            const ModelPose* carrier = frame.carrier ? frame.carrier(station.carrier) : nullptr;
            if (!carrier)
                continue;
            const double gap[3] = {station.pose.position[0] - pose.position[0],
                                   station.pose.position[1] - pose.position[1],
                                   station.pose.position[2] - pose.position[2]};
            const double d = std::sqrt(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2]);
            if (!(d < bound))
                continue;
            bound = d;
            const Rows3 toCarrier = carrierRows(carrier->rotation);
            applyRows(toCarrier, gap, track.offset);
            // The turn from where the body is to where the station holds it, kept in the
            // carrier's axes so that it follows the carrier while the body leaves.
            track.turn = frameChangeColumns(toCarrier, rowsOf(relativeRotation(station.pose.rotation, pose.rotation)));
            track.station = int32_t(i);
            track.carrier = station.carrier;
            track.stationFound = true;
        }
    }
    track.share = body.share;
    track.last = frame.seconds;

    if (!track.stationFound || !(leaveSeconds > 0.0f))
        return;
    const double d = (frame.seconds - track.start) / double(leaveSeconds);
    const ModelPose* carrier = frame.carrier ? frame.carrier(track.carrier) : nullptr;
    if (d >= 1.0 || !carrier) {
        track.stationFound = false;
        return;
    }
    const double s = std::clamp(d, 0.0, 1.0);
    const double f = 1.0 - s * s * (3.0 - 2.0 * s);
    double moved[3];
    applyColumns(carrierRows(carrier->rotation), track.offset, moved);
    for (int i = 0; i < 3; ++i)
        pose.position[i] += f * moved[i];
    // The kept turn back in the world's axes, taken by the share still to go, turns the
    // body's axes.
    const Rows3 turnNow = frameChangeRows(carrier->rotation, track.turn);
    float axes[3][3];
    std::memcpy(axes, pose.rotation, sizeof axes);
    applyMatrixToThree(rowsOf(rotationPower(flatOf(turnNow), f)), axes);
    std::memcpy(pose.rotation, axes, sizeof axes);
    char line[96];
    std::snprintf(line, sizeof line, "leaving station %d, %.0f%% of the way to its path; ", track.station,
                  (1.0 - f) * 100.0);
    text = line;
}

void WorldBodies::placeBodies(const Frame& frame, const std::vector<StoreBody>& bodies, std::vector<PlacedBody>& out,
                              std::vector<std::string>& texts)
{
    out.clear();
    texts.assign(bodies.size(), std::string());
    std::string reason;
    if (frame.mode != 1 && frame.mode != 2)
        reason = "modern.objects is console";
    else if (frame.reason)
        reason = frame.reason;
    else if (!frame.cameraKnown)
        reason = "the world's camera was not known when the frame began";

    for (size_t b = 0; b < std::min(bodies.size(), worldBodyLimit); ++b) {
        const StoreBody& body = bodies[b];
        std::string& text = texts[b];
        if (!reason.empty()) {
            text = reason;
            continue;
        }
        ModelCatalogue& catalogue = *frame.catalogue;
        const RegistryEntry* entry = catalogue.entryForKey(body.key);
        if (!entry) {
            text = catalogue.hasRegistry() ? "no registry entry has its key" : "the title has no model registry";
            continue;
        }
        const RegistryEntry* variant = body.variant != 0 ? catalogue.entryForKey(body.variant) : nullptr;
        std::string name;
        if (frame.mode == 2 && variant && !variant->advancedPackage.empty())
            name = variant->advancedPackage;
        else if (frame.mode == 2 && !entry->advancedPackage.empty())
            name = entry->advancedPackage;
        else if (variant && !variant->modernPackage.empty())
            name = variant->modernPackage;
        else
            name = entry->modernPackage;
        const CataloguePackage* package = nullptr;
        text = packageStatus(catalogue, name, frame.mode, package);
        if (!package)
            continue;
        if (frame.modelsHeld + out.size() >= frame.modelLimit) {
            text = "more models than the backend draws a frame (SceneResolve::Caps::maxModels)";
            continue;
        }
        const float u = unitsPerMetre(*package, frame.metresPerUnit);
        if (!(u > 0.0f)) {
            text = "its package's units_per_metre is 0 (the stage's own) and the frame says no metres per unit";
            continue;
        }
        PlacedBody model;
        model.number = body.number;
        model.entry = entry->name;
        model.package = name;
        // A half turn about the model's z axis: the title's bodies face the other way.
        std::copy(body.rotation, body.rotation + 9, model.pose.rotation);
        for (int i = 0; i < 6; ++i)
            model.pose.rotation[i] = -model.pose.rotation[i];
        model.pose.scale = u;
        for (int i = 0; i < 3; ++i) {
            double shift = 0.0;
            for (int k = 0; k < 3; ++k)
                shift += double(model.pose.rotation[3 * k + i]) * double(package->originMetres[k]) * u;
            model.pose.position[i] = body.position[i] - shift;
        }
        leaveStation(frame, body, entry->leaveSeconds, entry->reach, model.pose, text);
        model.identity = bodyIdentity(tracks[body.number].id);
        // Posed by its package's drives and its flight, its level judged from the frame's
        // camera.
        ModelPoseAsk ask;
        ask.package = name;
        ask.entry = entry->name;
        ask.pose = model.pose;
        ask.fromRest = true;
        ask.body.given = true;
        std::copy_n(body.velocity, 3, ask.body.velocity);
        ask.body.life = float(frame.seconds - tracks[body.number].start);
        ask.body.flags = body.flags;
        std::copy_n(frame.cameraPosition, 3, ask.cameraPosition);
        std::copy_n(frame.cameraForward, 3, ask.cameraForward);
        ask.lens = frame.lens;
        ask.displayHeight = frame.displayHeight > 0.0f ? frame.displayHeight : 240.0f;
        std::vector<float> values;
        ModelPoseAnswer answer;
        catalogue.poseModel(ask, values, answer);
        model.level = {answer.level, answer.fadeLevel, answer.fade, answer.shadowLevel};
        model.emitters = std::move(answer.emitters);
        model.exhausts = std::move(answer.jets);
        model.filler = std::move(answer.filler);
        model.parts = entry->parts;
        text += "drawn from " + name;
        if (!answer.controls.empty()) {
            text += ", its controls";
            for (const auto& [control, value] : answer.controls)
                text += strprintf(" %s %.3f", control.c_str(), double(value));
        }
        out.push_back(model);
    }
}

} // namespace qv
