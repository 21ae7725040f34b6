#include <algorithm>

#include "core/game_camera.h"
#include "core/title_frame_answers.h"
#include "core/title_module.h"
#include "core/title_object.h"
#include "cpu/gte.h"
#include "render/capture/scene_capture.h"

// The geometry engine's records: transforms, projected vertices, depth-cue events and
// their setups, and the lighting setups of the normal-colour commands.
namespace qv {

namespace {

bool sameLaw(const DepthCue& a, const DepthCue& b)
{
    return a.dqa == b.dqa && a.dqb == b.dqb && a.h == b.h &&
           std::equal(std::begin(a.farColour), std::end(a.farColour), b.farColour);
}

} // namespace

void SceneCapture::transformChanged(uint32_t controlRegister, uint32_t pc, uint32_t ra)
{
    frames[0].transformDirty = 1;
    if (pc == 0)
        return;
    if (controlRegister <= 4) {
        rotationPc = pc;
        rotationRa = ra;
    } else if (controlRegister <= 7) {
        translationPc = pc;
        translationRa = ra;
    }
}

CapturedTransform CaptureTransform::shownToTitle() const
{
    CapturedTransform shown;
    std::copy(std::begin(rotation), std::end(rotation), shown.rotation);
    std::copy(std::begin(translation), std::end(translation), shown.translation);
    shown.ofx = ofx;
    shown.ofy = ofy;
    shown.h = h;
    shown.rotationPc = rotationPc;
    shown.translationPc = translationPc;
    std::copy(std::begin(firstVertex), std::end(firstVertex), shown.firstVertex);
    return shown;
}

void SceneCapture::askObject(CaptureFrame& frame, CaptureTransform& t)
{
    if (!title || !bus)
        return;
    const CapturedTransform asked = t.shownToTitle();
    // The title's own camera with the transform, when it reads one the camera fit can take.
    WorldCameraAnswer pose;
    if (title->gameCamera(*bus, pose)) {
        std::copy(std::begin(pose.rotation), std::end(pose.rotation), t.titleRotation);
        std::copy(std::begin(pose.position), std::end(pose.position), t.titlePosition);
        t.hasTitleRotation = pose.hasRotation ? 1 : 0;
        t.hasTitlePosition = pose.hasPosition ? 1 : 0;
        t.titleUsable = pose.fromGame ? 1 : 0;
    }
    CarModelAnswer answer;
    title->carModel(*bus, asked, answer);
    if (answer.kind == 1) {
        std::vector<TextureSample> parts;
        if (!title->carParts(*bus, asked, answer, parts))
            parts.clear();
        answer.object.fartherFaces = std::move(parts);
        answer.object.transform = uint32_t(frame.transforms.size());
        t.object = int32_t(frame.objects.size());
        frame.objects.push_back(std::move(answer.object));
    } else if (answer.kind == 2 && !frame.objects.empty()) {
        t.object = int32_t(frame.objects.size() - 1);
    }
}

void SceneCapture::askFrame(CaptureFrame& frame)
{
    frame.world = WorldBlock{};
    frame.hasWorld = title && bus && title->worldBlock(*bus, frame.world);
    if (!frame.hasWorld)
        frame.world = WorldBlock{};
    frame.readings = TitleFrameReadings{};
    frame.rebuiltCamera = RebuiltCamera{};
    frame.ground.repeats.clear();
    frame.ground.hasMap = false;
    frame.ground.map.clear();
    if (!title || !bus)
        return;
    // The ground the frame draws, as the title names it: its repeats and its own map.
    GroundAnswer named;
    if (title->groundFor(*bus, named)) {
        frame.ground.repeats = std::move(named.repeats);
        frame.ground.hasMap = !named.map.empty();
        frame.ground.map = std::move(named.map);
    }
    TitleFrameReadings& readings = frame.readings;
    readings.hasFirst = title->captureFlagA(*bus, readings.first);
    readings.hasSecond = title->captureFlagB(*bus, readings.second);
    readings.hasList = title->captureList(*bus, readings.list);
    if (!readings.hasList)
        readings.list.clear();
    // The camera the title rebuilt for the frame: asked, and rebuilt only when the title
    // answered and says it rebuilt it.
    CameraRebuild rebuild;
    RebuiltCamera& camera = frame.rebuiltCamera;
    camera.asked = true;
    const bool answered = title->readCamera(*bus, rebuild, 0);
    camera.rebuilt = answered && rebuild.rebuilt;
    camera.reason = rebuild.reason;
    if (!camera.rebuilt)
        return;
    std::copy(rebuild.rotation.begin(), rebuild.rotation.end(), camera.rotation);
    std::copy(rebuild.eye.begin(), rebuild.eye.end(), camera.position);
    camera.corrections[0] = rebuild.pitchOffset;
    camera.corrections[1] = rebuild.yawOffset;
    camera.corrections[2] = rebuild.rollOffset;
}

void SceneCapture::noteVertex(const Gte& gte, int vertex)
{
    CaptureFrame& frame = frames[0];
    if (frame.transformDirty || frame.transforms.empty()) {
        CaptureTransform t;
        std::copy(std::begin(gte.rotation), std::end(gte.rotation), t.rotation);
        std::copy(std::begin(gte.translation), std::end(gte.translation), t.translation);
        t.ofx = gte.ofx;
        t.ofy = gte.ofy;
        t.h = gte.h;
        t.state = uint8_t(gte.sf);
        t.rotationPc = rotationPc;
        t.translationPc = translationPc;
        t.rotationRa = rotationRa;
        t.translationRa = translationRa;
        if (frame.pendingLighting.set) {
            t.lighting = frame.pendingLighting;
            frame.pendingLighting = LightingBlock{};
        }
        std::copy(std::begin(gte.v[vertex]), std::end(gte.v[vertex]), t.firstVertex);
        if (frame.transforms.empty())
            askFrame(frame);
        askObject(frame, t);
        frame.transforms.push_back(t);
        frame.transformDirty = 0;
    }
    CaptureVertex record;
    record.x = gte.v[vertex][0];
    record.y = gte.v[vertex][1];
    record.z = gte.v[vertex][2];
    record.sx = gte.sxy[2][0];
    record.sy = gte.sxy[2][1];
    record.sz = gte.sz[3];
    record.transform = uint32_t(frame.transforms.size() - 1);
    record.serial = frame.vertexSerial++;
    record.flag = gte.flag;
    record.pc = gte.commandSite.pc;
    record.ra = gte.commandSite.ra;
    if (frame.firstVertexTag == 0)
        frame.firstVertexTag = vertexTagId;
    const uint32_t key = packXY(record.sx, record.sy);
    frame.coordMap[key].push_back(uint32_t(frame.vertices.size()));
    frame.vertices.push_back(record);
    setGteTag(15, vertexTagId++);
}

void SceneCapture::colourPushed()
{
    rgbTags[0] = rgbTags[1];
    rgbTags[1] = rgbTags[2];
    rgbTags[2] = 0;
}

void SceneCapture::noteDepthCue(const Gte& gte, int64_t in1, int64_t in2, int64_t in3)
{
    CaptureFrame& frame = frames[0];
    DepthCueHistory& history = frame.cueHistory;
    ++history.events;
    DepthCue law;
    law.dqa = gte.dqa;
    law.dqb = gte.dqb;
    law.h = gte.h;
    std::copy(std::begin(gte.farColour), std::end(gte.farColour), law.farColour);
    DepthCue* row = std::find_if(std::begin(history.setups), std::end(history.setups),
                                 [&](const DepthCue& s) { return s.uses > 0 && sameLaw(s, law); });
    if (row == std::end(history.setups)) {
        row = std::find_if(std::begin(history.setups), std::end(history.setups),
                           [](const DepthCue& s) { return s.uses == 0; });
        if (row == std::end(history.setups)) {
            row = std::min_element(std::begin(history.setups), std::end(history.setups),
                                   [](const DepthCue& a, const DepthCue& b) { return a.uses < b.uses; });
            history.evictedUses += row->uses;
        }
        law.uses = row->uses;
        *row = law;
    }
    ++row->uses;

    CaptureCue cue;
    const int64_t inputs[3] = {in1, in2, in3};
    for (int i = 0; i < 3; ++i) {
        cue.input[i] = float(double(inputs[i]) / 65536.0);
        cue.output[i] = gte.rgb[2][i];
        cue.farColour[i] = gte.farColour[i];
    }
    cue.ir0 = gte.ir[0];
    cue.vertexSerial = frame.vertexSerial;
    if (frame.firstCueTag == 0)
        frame.firstCueTag = cueTagId;
    frame.cues.push_back(cue);
    rgbTags[2] = cueTagId++ | 0x80000000u;
}

void SceneCapture::noteLightSetup(const Gte& gte, uint8_t opcode, uint8_t extra)
{
    LightingBlock fresh;
    fresh.set = 1;
    std::copy(std::begin(gte.lightMatrix), std::end(gte.lightMatrix), fresh.light);
    std::copy(std::begin(gte.colourMatrixRows), std::end(gte.colourMatrixRows), fresh.lightColour);
    std::copy(std::begin(gte.background), std::end(gte.background), fresh.back);
    std::copy(gte.rgbc, gte.rgbc + 3, fresh.material);
    fresh.command[0] = opcode;
    fresh.command[1] = extra;
    CaptureFrame& frame = frames[0];
    LightingBlock* slot;
    if (frame.transformDirty || frame.transforms.empty()) {
        slot = &frame.pendingLighting;
        ++frame.pendingLightingCount;
    } else {
        slot = &frame.transforms.back().lighting;
    }
    if (!slot->set) {
        *slot = fresh;
        slot->uses = 1;
        return;
    }
    ++slot->uses;
    const uint8_t mask = compareLightSetups(*slot, fresh);
    if (mask) {
        ++slot->differing;
        slot->differences |= mask;
    }
}

} // namespace qv
