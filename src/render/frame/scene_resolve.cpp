#include "render/frame/scene_resolve.h"

#include "base/fnv64.h"
#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/frame/frame_models_objects.h"
#include "world/bake/tile_bake.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage_build/ground_load_task.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint32_t sunBody = 1;
constexpr uint32_t lensFlare = 2;
constexpr uint32_t terrainGround = 8;
constexpr uint32_t terrainObject = 9;
constexpr uint32_t hudPart = 10;

uint8_t markOf(const std::vector<uint8_t>& marks, uint32_t sequence)
{
    return sequence < marks.size() ? marks[sequence] : 0;
}

// The stage's tasks: the ground (with the folder's city) and the tile set are read from their
// bakes in the ground cache, or built and baked there.
TerrainStageTasks stageTasks()
{
    TerrainStageTasks tasks;
    tasks.groundLoad = groundLoadTaskRun;
    tasks.tileLoad = tileBakeLoad;
    return tasks;
}

} // namespace

SceneResolve::SceneResolve() : terrain(std::make_unique<TerrainStage>(stageTasks())) {}

SceneResolve::~SceneResolve() = default;

void SceneResolve::beginFrame()
{
    ++cameraFrames;
    cameras.clear();
    sun = FrameSun{};
    pass.scales[0] = pass.scales[1] = 1.0f;
    worldDrawnFrame = -1;
    gradientSeen = false;
    skyBackdrop.beginFrame();
    resetFrameRecord();
}

void SceneResolve::count(PartTally which, uint32_t part)
{
    if (part < partSlots)
        ++tallies[size_t(which)][part];
}

void SceneResolve::resetPartTallies(uint8_t group)
{
    for (const ScenePart& part : partNames())
        if (uint8_t(part.group) == group)
            for (auto& tally : tallies)
                tally[part.id] = 0;
    if (group == 0)
        sunSpritesLeft = {};
}

bool SceneResolve::worldDrawnThisFrame()
{
    if (worldDrawnFrame < 0)
        worldDrawnFrame = titleWorld && atmosphere.ready() && skyArea.valid ? 1 : 0;
    return worldDrawnFrame == 1;
}

bool SceneResolve::skyRecordByEngine() const
{
    return options && options->skyMode == SkyMode::modern && options->engineSky && caps.engineSky && skyRecordValid &&
           skyRecordShape == SkyShape::layered;
}

bool SceneResolve::partInModels(uint32_t part) const
{
    return std::any_of(models.begin(), models.end(),
                       [part](const ModelRecord& model) { return model.inUse && (model.parts >> (part & 31) & 1); });
}

bool SceneResolve::hasActiveModels() const
{
    return modelPass && worldDrawsObjects && std::any_of(models.begin(), models.end(), [](const ModelRecord& model) {
               return model.inUse && model.drawOn;
           });
}

bool SceneResolve::takeGroundOwnership(const GroundRule* stage)
{
    const bool titleDraws = title && title->holdsGround(nullptr, 0);
    ground.ownGround = stage ? stage->always || (!titleDraws && !stage->never) : !titleDraws;
    return !titleDraws;
}

DrawRoute SceneResolve::hideDecision(const DrawCmd& cmd, uint32_t part)
{
    if (cmd.kind == DrawCmd::vramWrite) {
        count(PartTally::uploadKept, part);
        return DrawRoute::console;
    }
    const ScenePart* row = partRow(part);
    if (row && row->recolour) {
        if (skyColourKnown) {
            count(PartTally::recoloured, part);
            return DrawRoute::recoloured;
        }
        count(PartTally::keptGradient, part);
        return DrawRoute::console;
    }
    count(PartTally::hiddenByMode, part);
    return DrawRoute::hidden;
}

DrawRoute SceneResolve::classifyDraw(const DrawCmd& cmd, uint32_t& part)
{
    part = 0;
    if (!options)
        return DrawRoute::console;
    const bool upload = cmd.kind == DrawCmd::vramWrite;
    if (options->hudMode != lastHud) {
        lastHud = options->hudMode;
        resetPartTallies(3);
    }
    if (hud.drawsRecreated() && markOf(hud.marks, cmd.sequence) && !upload) {
        part = hudPart;
        count(PartTally::hud, part);
        count(PartTally::hudTotal, part);
        count(PartTally::hudHidden, part);
        return DrawRoute::hidden;
    }
    if (markOf(hiddenMarks, cmd.sequence) && !upload)
        return DrawRoute::hidden;
    if (options->sunMode != lastSun) {
        lastSun = options->sunMode;
        resetPartTallies(0);
        textureIdReasons = {};
    }
    if (options->skyMode != lastSky || options->skyParts != lastSkyParts) {
        lastSky = options->skyMode;
        lastSkyParts = options->skyParts;
        resetPartTallies(1);
    }
    if (options->terrainMode != lastTerrain) {
        lastTerrain = options->terrainMode;
        resetPartTallies(2);
    }
    if (!title)
        return DrawRoute::console;
    const SunMode sunMode = options->sunMode;
    const SkyMode skyMode = options->skyMode;
    const TerrainMode terrainMode = options->terrainMode;
    if (sunMode == SunMode::game && skyMode == SkyMode::game && terrainMode == TerrainMode::game &&
        (worldParts & partMaskOfKind(PartKind::takenOver)) == 0)
        return DrawRoute::console;

    uint32_t m = uint32_t(std::max(title->partOfDraw(cmd), 0));
    if (m == 0)
        m = markOf(commandPart, cmd.sequence);
    const ScenePart* row = partRow(m);
    if (!row)
        return DrawRoute::console;
    if (hasActiveModels() && !upload && !markOf(drawsObject, cmd.sequence) && partInModels(m)) {
        part = m;
        count(PartTally::modelHidden, m);
        return DrawRoute::hidden;
    }
    if (row->layer == SkyLayer::gradient && !upload)
        gradientSeen = true;

    switch (row->group) {
    case PartGroup::object:
        if ((worldParts >> (m & 31) & 1) && !upload) {
            part = m;
            count(PartTally::objectHidden, m);
            count(PartTally::objectPartHidden, m);
            exhaustLeftOut += row->effect == ObjectEffect::exhaustsAndFlames;
            return DrawRoute::hidden;
        }
        return DrawRoute::console;
    case PartGroup::hud: return DrawRoute::console;
    default: break;
    }

    // The title's sun stays drawn as the title drew it where the stage has none to draw.
    if (row->group == PartGroup::sun && sunMode == SunMode::advanced && !sunBodyTakenOver()) {
        part = m;
        count(PartTally::handled, m);
        return m == sunBody ? DrawRoute::sunBodyNoted : DrawRoute::console;
    }
    const bool advanced = (row->group == PartGroup::sky && skyMode == SkyMode::physical) ||
                          (row->group == PartGroup::sun && sunMode == SunMode::advanced);
    if (advanced && worldDrawnThisFrame() && row->worldHides && !upload) {
        part = m;
        count(PartTally::worldHidden, m);
        return DrawRoute::hidden;
    }

    if (row->group == PartGroup::sun) {
        if (sunMode == SunMode::game) {
            if (m == sunBody && skyMode == SkyMode::physical) {
                part = m;
                return DrawRoute::sunBodyNoted;
            }
            return DrawRoute::console;
        }
        part = m;
        count(PartTally::handled, m);
        if (sunMode == SunMode::none)
            return hideDecision(cmd, m);
        if (sunMode == SunMode::modern) {
            // A draw whose sprite has no fitted profile stays the console's: counted by why.
            const uint8_t why = spriteShapes.find(cmd).status;
            if (why != 0 && why < sunSpritesLeft.size())
                ++sunSpritesLeft[why];
            return DrawRoute::replacement;
        }
        if (m == sunBody || m == lensFlare) {
            count(PartTally::taken, m);
            return DrawRoute::worldMarker;
        }
        return DrawRoute::console;
    }

    if (row->group == PartGroup::sky) {
        if (skyMode == SkyMode::game)
            return DrawRoute::console;
        part = m;
        count(PartTally::handled, m);
        if (!(options->skyParts >> (m & 31) & 1)) {
            count(PartTally::notTaken, m);
            count(PartTally::notInSkyParts, m);
            return DrawRoute::console;
        }
        if (skyMode == SkyMode::none)
            return hideDecision(cmd, m);
        if (upload) {
            count(PartTally::uploadKept, m);
            return DrawRoute::console;
        }
        const SkyLayer layer = row->layer;
        bool qualifies = layer != SkyLayer::none;
        if (layer == SkyLayer::stars)
            qualifies = cmd.kind == DrawCmd::rectangle;
        else if (layer == SkyLayer::gradient)
            qualifies = cmd.kind == DrawCmd::triangle || cmd.kind == DrawCmd::quad || cmd.kind == DrawCmd::rectangle;
        if (!qualifies || !groupReady[1]) {
            count(PartTally::notTaken, m);
            count(qualifies ? PartTally::noSkyStage : PartTally::nothingToRebuild, m);
            return DrawRoute::console;
        }
        count(PartTally::taken, m);
        if (layer == SkyLayer::gradient) {
            if (skyRecordByEngine()) {
                count(PartTally::byEngineSky, m);
                skyBackdrop.drawnFrom(skyFit);
                return DrawRoute::engineSky;
            }
            if (skyMode == SkyMode::physical && atmosphere.ready()) {
                count(PartTally::byAtmosphere, m);
                return DrawRoute::atmosphereSky;
            }
        }
        count(PartTally::bySkyStage, m);
        return DrawRoute::skyLayer;
    }

    // The terrain.
    if (terrainMode == TerrainMode::game)
        return DrawRoute::console;
    if (m == terrainGround && markOf(drawsObject, cmd.sequence)) {
        part = terrainObject;
        count(PartTally::handled, part);
    } else {
        part = m;
        count(PartTally::handled, part);
        if (m == terrainGround)
            ++ground.groundDraws;
        else
            ++ground.objectDraws;
    }
    if (terrainMode == TerrainMode::none)
        return hideDecision(cmd, part);
    if (part == terrainGround && !upload && ground.ready) {
        count(PartTally::taken, part);
        return DrawRoute::worldMarker;
    }
    count(PartTally::notTaken, part);
    return DrawRoute::console;
}

void readVramRow(const Gpu& gpu, uint32_t x, uint32_t y, uint32_t count, uint16_t* out)
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = gpu.vram.at((x + i) & 1023, y & 511);
}

const CaptureFrame* linkedFrame(const SceneCapture& capture, uint32_t located, uint32_t& index)
{
    if (located == noRecord)
        return nullptr;
    // The link's depths are one behind the kept frames; the oldest cannot be read.
    const uint32_t depth = (located >> 30) + 1;
    index = located & 0x3FFFFFFF;
    return depth <= 3 ? &capture.frames[depth] : nullptr;
}

uint64_t hashHalfwords(const uint16_t* values, size_t count)
{
    uint64_t hash = fnv64Start;
    for (size_t i = 0; i < count; ++i)
        hash = fnv64Step(hash, values[i]);
    return hash;
}

bool SceneResolve::updateWorldFlags()
{
    feedback.readsOwn = caps.feedback != 0;
    return feedback.tracked();
}

std::optional<std::vector<uint16_t>> SceneResolve::stagedPalette(const Gpu& gpu, const DrawCmd& cmd, uint64_t& hash)
{
    const bool fogOff = options && options->textureFogOff;
    return stagedPaletteWith(gpu, cmd, hash, feedback.tracked(), fogOff || atmosphere.holdsEnvironment());
}

std::optional<std::vector<uint16_t>> SceneResolve::stagedPaletteWith(const Gpu& gpu, const DrawCmd& cmd, uint64_t& hash,
                                                                     bool ramp, bool staged)
{
    hash = cmd.paletteHash;
    if (ramp && paletteSprite(cmd)) {
        std::vector<uint16_t> words(16);
        for (uint16_t i = 0; i < 16; ++i)
            words[i] = uint16_t(0xFC00 + i);
        hash = 0xC96553CA7B8B9A44ull;
        return words;
    }
    if (!staged || !title || (cmd.depth != 1 && cmd.depth != 2))
        return std::nullopt;
    int x = 0, y = 0;
    if (!title->paletteFor(cmd, x, y))
        return std::nullopt;
    if (markOf(ownPalette, cmd.sequence)) {
        ++palettesKept;
        return std::nullopt;
    }
    const uint32_t count = cmd.depth == 1 ? 16 : 256;
    std::vector<uint16_t> palette(count);
    readVramRow(gpu, uint32_t(x), uint32_t(y), count, palette.data());
    for (uint32_t i = 0; i < count; ++i) {
        const auto written = vramPixels.find((uint32_t(y) & 511) * 1024 + ((uint32_t(x) + i) & 0x3FF));
        if (written != vramPixels.end())
            palette[i] = written->second;
    }
    hash = hashHalfwords(palette.data(), count);
    return palette;
}

uint32_t SceneResolve::vertexColour(const SceneCapture& capture, const CaptureLink* link, int vertex,
                                    const DrawCmd& cmd)
{
    const DrawVertex& own = cmd.vertices[vertex];
    const uint32_t ownColour = own.r | uint32_t(own.g) << 8 | uint32_t(own.b) << 16 | 0xFF000000u;
    const bool fogOff = options && options->vertexFogOff;
    if (!(fogOff || atmosphere.holdsEnvironment()) || !link || !(link->cueTagged >> vertex & 1))
        return ownColour;
    uint32_t index = 0;
    const CaptureFrame* linked = linkedFrame(capture, link->cueRecords[vertex], index);
    if (!linked || index >= linked->cues.size())
        return ownColour;
    const CaptureFrame& frame = *linked;
    const CaptureCue& cue = frame.cues[index];
    if (!frame.cueHistory.matchesFarColour(cue)) {
        if (frame.cueHistory.settle().uses != 0)
            ++coloursOtherRamp;
        else
            ++coloursNoCue;
        return ownColour;
    }
    ++coloursFromEvent;
    auto channel = [](float value) { return uint32_t(std::clamp(int(value + 0.5f), 0, 255)); };
    return channel(cue.input[0]) | channel(cue.input[1]) << 8 | channel(cue.input[2]) << 16 | 0xFF000000u;
}

void SceneResolve::noteGroundDraw(const SceneCapture& capture, const CaptureLink* link, const DrawCmd& cmd)
{
    // Without a link of its own the draw is seen through the camera the ground follows: the
    // frame's first placed one (a rotation and a position), else its first.
    const auto positioned = std::find_if(cameras.begin(), cameras.end(),
                                         [](const FrameCamera& c) { return c.hasRotation && c.hasPosition; });
    const FrameCamera lens = positioned != cameras.end() ? *positioned
                             : cameras.empty()           ? FrameCamera{}
                                                         : cameras.front();
    const float h = lens.lensH;
    float ofx = float(lens.lensOfx) / 65536.0f;
    float ofy = float(lens.lensOfy) / 65536.0f;
    if (link && link->linked && link->chosen[0] != noRecord && (link->chosen[0] >> 30) <= 2) {
        // The link's depths are one behind the kept frames.
        const CaptureFrame& frame = capture.frames[(link->chosen[0] >> 30) + 1];
        const uint32_t index = link->chosen[0] & 0x3FFFFFFF;
        if (index < frame.vertices.size() && frame.vertices[index].transform < frame.transforms.size()) {
            const CaptureTransform& transform = frame.transforms[frame.vertices[index].transform];
            ofx = float(transform.ofx) / 65536.0f;
            ofy = float(transform.ofy) / 65536.0f;
        }
    }
    uint32_t colours[4] = {};
    const int count = std::min<int>(cmd.vertexCount, 4);
    for (int i = 0; i < count; ++i)
        colours[i] = vertexColour(capture, link, i, cmd);
    const std::array<float, 10> record{1.0f,
                                       1.0f,
                                       h,
                                       float(cmd.areaX1),
                                       float(cmd.areaY1),
                                       ofx + float(cmd.offsetX) - float(cmd.areaX1),
                                       ofy + float(cmd.offsetY) - float(cmd.areaY1),
                                       float(cmd.areaX2 - cmd.areaX1),
                                       float(cmd.areaY2 - cmd.areaY1),
                                       0.0f};
    ground.noteDraw(record, cmd.maskSet != 0, colours, count);

    // The terrain stage takes the draw's projection (the frame's first wins) and its
    // colours as samples of the title's lighting.
    GroundProjection projection;
    projection.valid = true;
    projection.h = h;
    projection.centreX = record[5];
    projection.centreY = record[6];
    projection.x1 = cmd.areaX2 - cmd.areaX1;
    projection.y1 = cmd.areaY2 - cmd.areaY1;
    projection.offsetX = cmd.areaX1;
    projection.offsetY = cmd.areaY1;
    uint8_t rgb[4][3] = {};
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i][c] = uint8_t(colours[i] >> (8 * c));
    terrain->takeGroundPrimitive(projection, cmd.maskSet != 0, rgb, count);
}

StarPlace SceneResolve::starPlace(size_t index) const
{
    StarPlace place;
    if (index >= skyCapture.stars.size())
        return place;
    const StarRecord& star = skyCapture.stars[index];
    const float r = world.starRadius;
    const float px = star.x + 0.5f, py = star.y + 0.5f;
    place.rect[0] = px - r;
    place.rect[1] = py - r;
    place.rect[2] = px + r;
    place.rect[3] = py + r;
    place.centre[0] = px;
    place.centre[1] = py;
    const float brightness = options ? options->skyStars : 1.0f;
    place.colour[0] = star.red * brightness;
    place.colour[1] = star.green * brightness;
    place.colour[2] = star.blue * brightness;
    return place;
}

const TextureIdRecord* SceneResolve::lookupTextureId(const SceneCapture& capture, const DrawCmd& cmd, uint32_t part)
{
    TextureIdMiss why = TextureIdMiss::untextured;
    const TextureIdRecord* record = textureIds.find(capture, cmd, why);
    if (record) {
        if (part < partSlots)
            ++textureIdsFound[part];
        return record;
    }
    if (part < partSlots)
        ++textureIdsMissing[part];
    ++textureIdReasons[size_t(why)];
    return nullptr;
}

void BuildTimings::note(const std::array<float, 4>& times, uint64_t frame, uint32_t draws)
{
    last = times;
    lastFrame = frame;
    lastDraws = draws;
    auto sum = [](const std::array<float, 4>& t) { return t[0] + t[1] + t[2] + t[3]; };
    if (sum(times) > sum(worst)) {
        worst = times;
        worstFrame = frame;
        worstDraws = draws;
    }
    ++timedFrames;
}

void GroundState::noteDraw(const std::array<float, 10>& record, bool maskSet, const uint32_t* colours, int count)
{
    ++draws;
    if (maskSet)
        ++maskedDraws;
    view = record;
    for (int i = 0; i < count; ++i) {
        ++samples;
        const uint32_t c = colours[i];
        brightness += double((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)) / 3.0 / 128.0;
    }
}

} // namespace qv
