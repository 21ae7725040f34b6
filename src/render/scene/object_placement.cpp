#include "render/scene/object_placement.h"

#include "base/format_text.h"
#include "render/capture/capture_records.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/title_object_records.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A choice of package, and an object's controls, are kept while the object was drawn
// within this many seconds of the title's time.
constexpr double modelMemorySeconds = 2.0;

// The console's turns are 4.12 fixed-point, and the object's is carried into the world
// through its camera's: as the camera turns, a still object's turn in the world strays by a
// few of those steps from frame to frame (up to seven and a half seen in the race). A turn
// within this of the one held is taken as that one.
constexpr float kTurnStray = 12.0f / 4096.0f;

// A still object stands still (its self-shadow kept, no motion of its own), and one that
// turns moves on as soon as it has turned past the stray from where it was held.
void holdTurn(std::array<float, 9>& held, bool& turned, bool restart, ModelPose& pose)
{
    bool within = turned && !restart;
    for (size_t i = 0; within && i < held.size(); ++i)
        within = std::abs(pose.rotation[i] - held[i]) <= kTurnStray;
    if (within)
        std::copy(held.begin(), held.end(), pose.rotation);
    else
        std::copy_n(pose.rotation, held.size(), held.begin());
    turned = true;
}

double objectTranslationScale(const TitleObject& object)
{
    if (!object.unvouched.empty())
        return 1.0;
    return object.shift >= 1 && object.shift <= 16 ? 1.0 / double(1u << object.shift) : 1.0;
}

// The model's paint: the livery chosen for it, else the paint made from the colours its
// primitives sampled (or, drawn from a farther record, those of its own model's faces);
// source says where it came from.
void paintModel(const ObjectPlacer::Frame& frame, const TitleObject& object, uint32_t index, std::string& source,
                ObjectModel& model)
{
    static const std::vector<PaintArea> none;
    const std::vector<PaintArea>* drawn = frame.samples && index < frame.samples->size() ? &(*frame.samples)[index]
                                                                                         : &none;
    const bool byFaces = object.fromFartherRecord != 0 && !object.fartherFaces.empty();
    const std::vector<PaintArea> faces = byFaces ? fartherFaces(object.fartherFaces) : none;
    PaintAsk ask;
    ask.package = model.package;
    ask.entry = model.entry;
    ask.modelKey = object.modelKey;
    ask.objectId = object.id;
    ask.livery = object.livery;
    ask.sampled = object.fromFartherRecord != 0 ? &faces : drawn;
    ask.liveries = frame.liveries;
    ask.seconds = frame.seconds;
    ask.vram = frame.vram;
    ask.vramWords = frame.vramWords;
    PaintAnswer answer;
    if (frame.catalogue->pickLivery(ask, answer)) {
        source = answer.status;
    } else {
        source = answer.status;
        frame.catalogue->paintFromSamples(ask, answer);
        if (!answer.status.empty())
            source = source.empty() ? answer.status : answer.status + "; " + source;
    }
    model.paint = answer.paint;
    model.livery = answer.livery;
    if (byFaces)
        source = "drawn from a farther record of its model, placed by its own model's faces (" +
                 std::to_string(object.fartherFaces.size()) + " places, the title's read): " + source;
    else if (object.fromFartherRecord != 0)
        source = "drawn from a farther record of its model, its primitives not its faces: " + source;
}

} // namespace

double TitleClock::advance(uint64_t frame, bool pal, bool paused)
{
    const double rate = pal ? 50.0 : 60.0;
    if (valid && lastFrame < frame && !paused) {
        // A long gap (a load, a stall) counts as a quarter second at most.
        const double step = std::min(double(frame - lastFrame) / rate, 0.25);
        seconds += step;
        lastFrame = frame;
        return step;
    }
    if (!(valid && frame == lastFrame)) {
        lastFrame = frame;
        valid = true;
    }
    return 0.0;
}

std::vector<std::string> ObjectPlacer::packageNames(const RegistryEntry& entry, bool advanced)
{
    std::vector<std::string> names;
    if (advanced && !entry.advancedPackage.empty()) {
        names.push_back(entry.advancedPackage);
        names.insert(names.end(), entry.moreAdvanced.begin(), entry.moreAdvanced.end());
    } else if (!entry.modernPackage.empty()) {
        names.push_back(entry.modernPackage);
        names.insert(names.end(), entry.moreModern.begin(), entry.moreModern.end());
    }
    return names;
}

std::string ObjectPlacer::pickPackage(const Frame& frame, const RegistryEntry& entry, const TitleObject& object,
                                      uint32_t index, std::string& paint)
{
    paint.clear();
    const std::vector<std::string> candidates = packageNames(entry, frame.mode == 2);
    if (candidates.size() < 2)
        return candidates.empty() ? std::string() : candidates[0];
    for (const std::string& name : candidates)
        frame.catalogue->packageFor(name);
    Choice& memory = choices[{object.modelKey, object.id}];
    int32_t previous = -1;
    if (memory.time >= 0.0 && frame.seconds - memory.time <= modelMemorySeconds)
        for (size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i] == memory.package)
                previous = int32_t(i);
    static const std::vector<uint64_t> none;
    const std::vector<uint64_t>& sampled = frame.palettes && index < frame.palettes->size() ? (*frame.palettes)[index]
                                                                                            : none;
    int32_t chosen = frame.catalogue->pickScheme(candidates, previous, sampled, paint);
    chosen = std::clamp(chosen, 0, int32_t(candidates.size()) - 1);
    memory.package = candidates[size_t(chosen)];
    memory.time = frame.seconds;
    return memory.package;
}

void ObjectPlacer::place(const Frame& frame, const std::vector<TitleObject>& objects, uint32_t index,
                         ObjectReport& report, std::vector<ObjectModel>& models)
{
    const TitleObject& object = objects[index];
    report = ObjectReport{};
    report.id = object.id;
    report.modelKey = object.modelKey;
    report.withValues = object.hasControlValues;
    report.paused = object.paused;
    report.scaleLevel = object.shift;
    report.values = object.namedValues;
    if (object.body != 0) {
        report.reason = "a body the title draws itself (body " + std::to_string(int64_t(object.body) - 1) + ")";
        return;
    }
    if (frame.reason && frame.mode != 0) {
        report.reason = frame.reason;
        return;
    }

    ModelCatalogue& catalogue = *frame.catalogue;
    const RegistryEntry* entry = catalogue.entryForKey(object.modelKey);
    if (entry)
        report.entry = entry->name;
    if (frame.mode != 1 && frame.mode != 2) {
        report.reason = "modern.objects is console";
        return;
    }
    if (!object.unvouched.empty()) {
        report.reason = "the title could not vouch for its read: " + object.unvouched;
        return;
    }
    if (object.modelKey == 0) {
        report.reason = "the title did not name its model";
        return;
    }
    if (!entry) {
        report.reason = catalogue.hasRegistry() ? "no registry entry has its key" : "the title has no model registry";
        return;
    }
    if (!frame.axesGiven) {
        report.reason = "the registry does not say how the title's object axes lie in a model's (`axes`)";
        return;
    }
    const std::string name = pickPackage(frame, *entry, object, index, report.paint);
    const CataloguePackage* package = nullptr;
    const std::string status = packageStatus(catalogue, name, frame.mode, package);
    if (!name.empty())
        report.package = name;
    if (!package) {
        report.reason = status;
        return;
    }
    if (!frame.transforms || object.transform >= frame.transforms->size()) {
        report.reason = "its transform is not in the frame";
        return;
    }
    if (models.size() >= frame.modelLimit) {
        report.reason = "more models than the backend draws a frame (SceneResolve::Caps::maxModels)";
        return;
    }
    const CaptureTransform& t = (*frame.transforms)[object.transform];
    if (!t.hasTitleRotation || !t.hasTitlePosition) {
        report.reason = "the world's camera was not known when it was drawn";
        return;
    }
    const float u = unitsPerMetre(*package, frame.metresPerUnit);
    if (!(u > 0.0f)) {
        report.reason = "its package's units_per_metre is 0 (the stage's own) and the frame says no metres per unit";
        return;
    }

    ObjectModel model;
    model.object = index;
    model.entry = entry->name;
    model.package = name;
    const double s = objectTranslationScale(object);
    double position[3], rotation[9];
    for (int i = 0; i < 3; ++i)
        position[i] = object.hasViewPosition ? double(object.viewPosition[i]) : double(t.translation[i]) * s;
    for (int i = 0; i < 9; ++i)
        rotation[i] = object.hasViewRotation ? double(object.viewRotation[i]) : double(t.rotation[i]) / 4096.0;
    poseFromConsole(rotation, position, t.titleRotation, t.titlePosition, u, package->originMetres, frame.axes,
                    model.pose);
    if (object.hasViewPosition && object.viewPosition[2] > 0.0f) {
        const double dx = double(t.translation[0]) * s - object.viewPosition[0];
        const double dy = double(t.translation[1]) * s - object.viewPosition[1];
        report.screenGap = float(std::sqrt(dx * dx + dy * dy) * double(t.h) / double(object.viewPosition[2]));
    }

    model.controls = controlKey(object.id, name);
    Controls& memory = controls[model.controls];
    model.restartControls = memory.last < 0.0 || frame.seconds - memory.last > modelMemorySeconds;
    memory.last = frame.seconds;
    holdTurn(memory.turn, memory.turned, model.restartControls, model.pose);
    ModelPoseAsk ask;
    ask.package = name;
    ask.entry = entry->name;
    ask.pose = model.pose;
    ask.titleValues = object.hasControlValues != 0;
    ask.named = object.namedValues;
    ask.seconds = model.restartControls ? 0.0 : frame.step;
    ask.restart = model.restartControls;
    // The level of detail is judged from the camera the title drew the object through.
    std::copy_n(t.titlePosition, 3, ask.cameraPosition);
    std::copy_n(t.titleRotation + 6, 3, ask.cameraForward);
    ask.lens = float(t.h);
    ask.displayHeight = frame.displayHeight > 0.0f ? frame.displayHeight : 240.0f;
    ask.transforms = frame.transforms;
    ask.transform = object.transform;
    ask.title = frame.title;
    ModelPoseAnswer answer;
    catalogue.poseModel(ask, memory.values, answer);
    report.controls = answer.controls;
    report.consoleLight = consoleLightText(answer);
    model.level = {answer.level, answer.fadeLevel, answer.fade, answer.shadowLevel};
    model.lightOp = answer.lightOp;
    model.emitters = std::move(answer.emitters);
    model.exhausts = std::move(answer.jets);
    model.filler = std::move(answer.filler);
    if (answer.exhausts)
        leftOutParts |= entry->dropsOfKind(ObjectEffect::exhaustsAndFlames);
    paintModel(frame, object, index, report.source, model);

    model.identity = objectIdentity(object.id, object.modelKey);
    report.placed = true;
    models.push_back(std::move(model));
}

std::string consoleLightText(const ModelPoseAnswer& answer)
{
    const char* op = "no GTE light";
    switch (answer.lightOp) {
    case 0x13: op = "NCDS"; break;
    case 0x1B: op = "NCCS"; break;
    case 0x1E: op = "NCS"; break;
    case 0x20: op = "NCT"; break;
    case 0x3F: op = "NCCT"; break;
    case 0x16: op = "NCDT"; break;
    default: break;
    }
    const float* l = answer.lightMatrix;
    const float* c = answer.colourMatrix;
    const float* b = answer.backColour;
    std::string text = formatCut(512,
                                 "console light (%s; in the GPU's modulation, 1 the texel): lights (world) %.4f %.4f "
                                 "%.4f | %.4f %.4f %.4f | %.4f %.4f %.4f; colours %.4f %.4f %.4f | %.4f %.4f %.4f | "
                                 "%.4f %.4f %.4f; back %.4f %.4f %.4f",
                                 op, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], c[0], c[1], c[2], c[3], c[4],
                                 c[5], c[6], c[7], c[8], b[0], b[1], b[2]);
    if (answer.lightOp == 0)
        return text;
    if (answer.opsCounted > 0) {
        text += strprintf("; %u normal-colour ops under its transforms, %u of them under another light than this",
                          answer.opsCounted, answer.opsOtherLight);
        if (!answer.otherLight.empty())
            text += " (another " + answer.otherLight + ")";
    } else {
        text += "; its ops not counted (a replay: the trace carries the light, not the count)";
    }
    return text;
}

int32_t capInstances(std::vector<int32_t>& instanceOf, const std::vector<bool>& hasAsset, uint32_t cap)
{
    int32_t dropped = 0;
    uint32_t kept = 0;
    for (size_t i = 0; i < instanceOf.size(); ++i) {
        if (instanceOf[i] != -1 || i >= hasAsset.size() || !hasAsset[i])
            continue;
        if (kept < cap) {
            ++kept;
        } else {
            instanceOf[i] = -2;
            ++dropped;
        }
    }
    for (int32_t& shared : instanceOf)
        if (shared >= 0 && (size_t(shared) >= instanceOf.size() || instanceOf[size_t(shared)] != -1))
            shared = -2;
    return dropped;
}

} // namespace qv
