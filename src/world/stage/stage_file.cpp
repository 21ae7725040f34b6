#include "world/stage/stage_frame.h"

#include "core/scene_parts.h"
#include "platform/file_read.h"
#include "world/stage/archive_cache.h"
#include "world/stage/archive_path.h"
#include "world/stage/environment_file.h"
#include "world/stage/folder_source.h"
#include "world/stage/stage_args.h"
#include "world/stage/stage_lines.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace qv {

namespace {

constexpr unsigned kStageVersion = 1;
constexpr size_t kDirectiveLimit = 63;
constexpr size_t kFogWordLimit = 15;

// What one pass over stage.txt keeps besides the frame itself.
struct StageReading {
    std::optional<uint32_t> version;
    std::optional<int32_t> sunPresent;
    uint32_t ruleBits = 0;
    std::optional<FrameCamera> openCamera;
};

// The line up to its comment: a "#" at the start or after a space or a tab.
std::string_view cutComment(std::string_view line)
{
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

void readLight(std::string_view arguments, StageFrame& frame)
{
    StageArgs args(arguments);
    double numbers[19] = {};
    int count = 0;
    for (; count < 19; ++count) {
        bool ok;
        if (count == 15 || count == 17 || count == 18) {
            int32_t whole = 0;
            ok = args.integer(whole);
            numbers[count] = whole;
        } else {
            ok = args.real(numbers[count]);
        }
        if (!ok)
            break;
    }
    if (count < 7 || !(numbers[3] > 0.0))
        return;
    StageLight light;
    for (int i = 0; i < 3; ++i) {
        light.position[i] = numbers[i];
        light.colour[i] = float(numbers[4 + i]);
    }
    light.reach = float(numbers[3]);
    if (count >= 11) {
        for (int i = 0; i < 3; ++i)
            light.facing[i] = float(numbers[7 + i]);
        light.radius = float(numbers[10]);
    }
    if (count >= 15) {
        for (int i = 0; i < 3; ++i)
            light.glowU[i] = float(numbers[11 + i]);
        light.glowV = float(numbers[14]);
    }
    if (count >= 17) {
        light.dial = int32_t(numbers[15]);
        light.share = float(numbers[16]);
    }
    light.fitting = count >= 18 ? int32_t(numbers[17]) : -1;
    light.side = count == 19 && numbers[18] < 0 ? -1 : 1;
    frame.lights.push_back(light);
}

void readLampBeam(std::string_view arguments, StageFrame& frame)
{
    StageArgs args(arguments);
    int32_t kind = 0, row = 0;
    if (!args.integer(kind) || !args.integer(row) || kind < 0 || kind >= int32_t(StageFrame::lampKinds) || row < 0 ||
        row >= int32_t(StageFrame::lampBeamRows))
        return;
    const size_t rowStride = StageFrame::lampBeamColumns * StageFrame::lampKinds;
    frame.lampBeam.resize(StageFrame::lampBeamRows * rowStride, 0.0f);
    for (size_t column = 0; column < StageFrame::lampBeamColumns; ++column) {
        float value = 0.0f;
        if (!args.real(value))
            break;
        frame.lampBeam[size_t(row) * rowStride + column * StageFrame::lampKinds + size_t(kind)] = value;
    }
}

void readReplaces(std::string_view arguments, StageFrame::Scenery& scenery)
{
    scenery.replaces.clear();
    const std::string list = trimText(arguments);
    size_t at = 0;
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string name = trimText(std::string_view(list).substr(at, comma - at));
        at = comma + 1;
        uint8_t id = 0;
        if (!name.empty() && name != "none" && partFromName(name, PartGroup::any, id))
            scenery.replaces.push_back(id);
    }
}

// The scenery lines; false for any other directive. They change the entry opened last.
bool readSceneryLine(std::string_view directive, std::string_view arguments, StageFrame& frame)
{
    if (directive == "scenery") {
        const std::string text = trimText(arguments);
        if (!text.empty()) {
            StageFrame::Scenery entry;
            entry.path = entry.name = text;
            frame.scenery.push_back(std::move(entry));
        }
        return true;
    }
    if (directive.substr(0, 8) != "scenery_")
        return false;
    if (frame.scenery.empty())
        return true;
    StageFrame::Scenery& s = frame.scenery.back();
    StageArgs args(arguments);
    int32_t whole = 0;
    if (directive == "scenery_name") {
        s.name = trimText(arguments);
    } else if (directive == "scenery_at") {
        for (double& at : s.at)
            if (!args.real(at))
                break;
    } else if (directive == "scenery_axes") {
        (void)args.reals(s.axes, 9);
    } else if (directive == "scenery_units_per_metre") {
        (void)args.real(s.unitsPerMetre);
    } else if (directive == "scenery_colour_scale") {
        (void)args.real(s.colourScale);
    } else if (directive == "scenery_console") {
        if (args.integer(whole))
            s.console = whole != 0;
    } else if (directive == "scenery_shown") {
        std::string word;
        if (args.word(word)) {
            (void)parseSceneryShown(word, s.shown);
            const std::string keeps = trimText(arguments.substr(arguments.find(word) + word.size()));
            if (!keeps.empty())
                s.keepsPlaceOf = keeps;
        }
    } else if (directive == "scenery_replaces") {
        readReplaces(arguments, s);
    }
    return true;
}

void closeCamera(StageReading& reading, StageFrame& frame)
{
    if (reading.openCamera)
        frame.cameras.push_back(*reading.openCamera);
    reading.openCamera.reset();
}

// The viewpoint lines; false for any other directive.
bool readCameraLine(std::string_view directive, std::string_view arguments, StageReading& reading, StageFrame& frame)
{
    StageArgs args(arguments);
    if (directive == "camera_r") {
        float rotation[9];
        if (args.reals(rotation, 9)) {
            closeCamera(reading, frame);
            FrameCamera camera;
            camera.hasRotation = true;
            std::copy(rotation, rotation + 9, camera.rotation);
            reading.openCamera = camera;
        }
    } else if (directive == "camera_pos") {
        float position[3];
        if (reading.openCamera && args.reals(position, 3)) {
            std::copy(position, position + 3, reading.openCamera->position);
            reading.openCamera->hasPosition = true;
        }
    } else if (directive == "camera_lens") {
        uint32_t h = 0;
        int32_t ofx = 0, ofy = 0;
        if (reading.openCamera && args.number(h) && args.integer(ofx) && args.integer(ofy)) {
            reading.openCamera->lensH = uint16_t(h);
            reading.openCamera->lensOfx = ofx;
            reading.openCamera->lensOfy = ofy;
        }
    } else if (directive == "camera_end") {
        closeCamera(reading, frame);
    } else {
        return false;
    }
    return true;
}

// The sun's light lines; false for any other directive.
bool readSunLightLine(std::string_view directive, std::string_view arguments, StageReading& reading, StageFrame& frame)
{
    SunLight& sun = frame.sun;
    StageArgs args(arguments);
    if (directive == "sun_world") {
        if (args.reals(sun.world, 3))
            sun.worldGiven = frame.hasSunLight = true;
    } else if (directive == "sun_colour") {
        (void)args.reals(sun.colour, 3);
    } else if (directive == "sun_sprite_colour") {
        (void)args.reals(sun.spriteColour, 3);
    } else if (directive == "sun_size") {
        (void)args.reals(sun.size, 3);
    } else if (directive == "sun_angle") {
        (void)args.reals(sun.angle, 3);
    } else if (directive == "sun_present") {
        int32_t present = 0;
        if (args.integer(present))
            reading.sunPresent = present;
    } else if (directive == "sun_power") {
        float power[2];
        uint32_t count = 0;
        if (args.reals(power, 2) && args.number(count)) {
            sun.power = power[0];
            sun.opacity = power[1];
            sun.primitives = count;
            sun.drawn = count != 0;
        }
    } else if (directive == "sun_modulate") {
        float modulate[2];
        if (args.reals(modulate, 2)) {
            sun.coreModulate = modulate[0];
            sun.coronaModulate = modulate[1];
        }
    } else if (directive == "sun_blend") {
        int32_t blend = 0;
        if (args.integer(blend) && blend >= 0 && blend <= 4) {
            sun.blend = uint8_t(blend);
            sun.blendGiven = true;
        }
    } else {
        return false;
    }
    return true;
}

// The console's drawing, the clock and the ground; false for any other directive.
bool readFrameLine(std::string_view directive, std::string_view arguments, StageReading& reading, StageFrame& frame)
{
    StageArgs args(arguments);
    if (directive == "version") {
        uint32_t version = 0;
        reading.version = args.number(version) ? std::optional<uint32_t>(version) : std::nullopt;
    } else if (directive == "from") {
        // A frame read from a folder is always marked as read from a stage folder.
    } else if (directive == "frame") {
        uint64_t number = 0;
        frame.frame = args.number64(number) ? number : 0;
    } else if (directive == "time") {
        (void)args.real(frame.worldClock);
    } else if (directive == "terrain") {
        const std::string text = trimText(arguments);
        if (text == "none") {
            frame.noTerrain = true;
            frame.hasTerrain = false;
            frame.terrainFolder.clear();
        } else if (!text.empty()) {
            frame.terrainFolder = text;
            frame.hasTerrain = true;
            frame.noTerrain = false;
        }
    } else if (directive == "terrain_name") {
        frame.terrainName = trimText(arguments);
    } else if (directive == "terrain_hash") {
        uint64_t hash = 0;
        frame.terrainHash = args.number64(hash) ? hash : 0;
    } else if (directive == "ground_level") {
        float level = 0.0f;
        uint32_t count = 0;
        if (args.real(level) && args.number(count)) {
            frame.groundLevel = level;
            frame.groundLevelVertices = count;
        }
    } else if (directive == "light") {
        readLight(arguments, frame);
    } else if (directive == "lamp_beam_tilt") {
        (void)args.real(frame.lampBeamTilt);
    } else if (directive == "lamp_beam") {
        readLampBeam(arguments, frame);
    } else if (directive == "projection") {
        float h = 0.0f, centre[2];
        int32_t area[4];
        if (args.real(h) && args.reals(centre, 2) && args.integer(area[0]) && args.integer(area[1]) &&
            args.integer(area[2]) && args.integer(area[3])) {
            StageFrame::Projection& p = frame.projection;
            p = StageFrame::Projection();
            p.present = true;
            p.h = h;
            p.centre[0] = centre[0] - float(area[0]);
            p.centre[1] = centre[1] - float(area[1]);
            // The file's corners may lie anywhere in 32 bits: the spans wrap as the console's do.
            p.area[2] = int32_t(uint32_t(area[2]) - uint32_t(area[0]));
            p.area[3] = int32_t(uint32_t(area[3]) - uint32_t(area[1]));
        }
    } else if (directive == "display") {
        int32_t x = 0, y = 0, flag = 0;
        uint32_t w = 0, h = 0;
        if (args.integer(x) && args.integer(y) && args.number(w) && args.number(h) && args.integer(flag))
            frame.display = {true, x, y, w, h, flag != 0};
    } else if (directive == "ramp") {
        int32_t a = 0, b = 0;
        uint32_t n = 0;
        if (args.integer(a) && args.integer(b) && args.number(n)) {
            frame.ramp[0] = a;
            frame.ramp[1] = b;
            frame.rampH = n;
            frame.hasRamp = true;
        }
    } else if (directive == "ramp_far") {
        int32_t far[3];
        if (args.integer(far[0]) && args.integer(far[1]) && args.integer(far[2]))
            std::copy(far, far + 3, frame.rampFar);
    } else if (directive == "ramp_events") {
        uint64_t events = 0;
        frame.rampEvents = args.number64(events) ? events : 0;
    } else if (directive == "ramp_share") {
        double share = 0.0;
        uint32_t count = 0;
        int32_t overflow = 0;
        if (args.real(share) && args.number(count) && args.integer(overflow)) {
            frame.rampShare = share;
            frame.rampDistinct = count;
            frame.rampOverflow = overflow != 0;
        }
    } else if (directive == "haze") {
        uint32_t rgb[3];
        if (args.number(rgb[0]) && args.number(rgb[1]) && args.number(rgb[2])) {
            for (int c = 0; c < 3; ++c)
                frame.haze[c] = uint8_t(rgb[c]);
            frame.hasHaze = true;
        }
    } else if (directive == "fog_band") {
        float band[3];
        std::string metric, whose;
        if (args.reals(band, 3) && args.word(metric, kFogWordLimit) && args.word(whose, kFogWordLimit)) {
            frame.fogBand = {band[0], band[1], band[2], metric == "radial", metric != "unsaid", whose == "own"};
            frame.hasFogBand = true;
        }
    } else if (directive == "ground_reach") {
        float reach = 0.0f;
        if (args.real(reach) && reach > 0.0f)
            frame.groundReach = reach;
    } else {
        return false;
    }
    return true;
}

void noteAbsences(const StageReading& reading, StageFrame& frame)
{
    auto note = [&](StagePart part, bool absent, const char* text) { frame.missing(part) = absent ? text : nullptr; };
    note(StagePart::cameras, frame.cameras.empty(), "the folder names no viewpoint");
    note(StagePart::projection, !frame.projection.present, "the folder states no projection");
    note(StagePart::display, !frame.display.present, "the folder states no display rectangle");
    note(StagePart::ramp, !frame.hasRamp, "the folder states no depth-cue ramp");
    note(StagePart::hazeColour, !frame.hasHaze, "the folder names no haze colour");
    note(StagePart::fogBand, !frame.hasFogBand, "the folder carries no band for the fog");
    note(StagePart::skyRecord, !frame.hasSky, "the folder holds no sky record");
    note(StagePart::skyElements, true,
         "a folder cannot yet carry the sky's own elements: they are screen positions of the frame that drew them, "
         "and need re-deriving as world directions first");
    note(StagePart::sun, !frame.hasSunLight, "the folder holds no sun");
    note(StagePart::sunProfiles, !(frame.hasSunCore && frame.hasSunCorona),
         frame.hasSunLight ? "the folder carries the sun's light but not both of its curves"
                           : "the folder holds no sun, so there is nothing for a curve to shape");
    const bool rules = (reading.ruleBits & kSunDrawingRules) == kSunDrawingRules;
    frame.sunRecord.hasRules = rules;
    frame.sunRecord.glareRules = (reading.ruleBits & kSunGlareRules) == kSunGlareRules;
    frame.hasSunRecord = frame.sunRecordUsable = rules || frame.sunRecord.hasLight;
    if (!frame.hasSunRecord)
        frame.missing(StagePart::sunRecord) =
            "the folder carries no record of the sun (written before it existed, or by a title with none)";
    else if (!rules)
        frame.missing(StagePart::sunRecord) = "the folder carries the sun's light but not all of its rules";
    if (frame.noTerrain)
        frame.missing(StagePart::ground) = "the folder says this world has no ground (`terrain none`)";
    else if (!frame.hasTerrain)
        frame.missing(StagePart::ground) = "the folder names no ground";
}

// A relative name joined under the folder; false when it climbs out of it.
bool underFolder(const std::string& folder, const std::string& name, std::string& out)
{
    std::string inside;
    if (!normaliseArchivePath(name, inside))
        return false;
    out = folder + "/" + inside;
    return true;
}

void placeGround(const std::string& folder, StageFrame& frame)
{
    if (!frame.hasTerrain || isAbsolutePath(frame.terrainFolder))
        return;
    std::string joined;
    if (!underFolder(folder, frame.terrainFolder, joined)) {
        frame.hasTerrain = false;
        frame.terrainFolder.clear();
        frame.missing(StagePart::ground) = "the folder names a ground outside itself, which is not read";
        return;
    }
    // Looked at, not opened: opening a pipe put there would wait for a writer.
    if (plat::hostFileKind(joined + "/terrain.txt") == plat::HostFileKind::Regular)
        frame.terrainFolder = joined;
}

void readScenery(const std::string& folder, const SceneryReader& models, StageFrame& frame)
{
    // The reading's own: an archive that several entries name is looked into once.
    ArchiveCache archives;
    for (StageFrame::Scenery& entry : frame.scenery) {
        std::string path = entry.path;
        if (!isAbsolutePath(path)) {
            std::string joined;
            if (!underFolder(folder, path, joined)) {
                entry.why = path + " lies outside the stage folder, which is not read";
                continue;
            }
            if (modelPathExists(joined, archives))
                path = joined;
        }
        entry.resolvedPath = path;
        std::string why;
        if (models.readPackage(path, entry.package, entry.files, why))
            continue;
        entry.package.reset();
        entry.why = why.empty() ? "cannot read " + path : why;
    }
}

} // namespace

const FrameCamera* StageFrame::firstCamera() const
{
    for (const FrameCamera& camera : cameras)
        if (camera.hasRotation)
            return &camera;
    return nullptr;
}

const FrameCamera* StageFrame::firstPlacedCamera() const
{
    for (const FrameCamera& camera : cameras)
        if (camera.hasRotation && camera.hasPosition)
            return &camera;
    return nullptr;
}

bool parseSceneryShown(const std::string& word, SceneryShown& shown)
{
    static constexpr std::pair<const char*, SceneryShown> kWords[] = {{"always", SceneryShown::always},
                                                                      {"lit", SceneryShown::lit},
                                                                      {"unlit", SceneryShown::unlit}};
    for (const auto& [text, value] : kWords) {
        if (word == text) {
            shown = value;
            return true;
        }
    }
    return false;
}

bool StageFrame::readStageTxt(const std::string& folder, StageFrame& frame, std::string* reason,
                              const SceneryReader* models)
{
    frame = StageFrame();
    frame.source = StageSource::stageFolder;
    const std::string path = folder + "/stage.txt";
    // The placements of a whole course, far under this.
    constexpr plat::FileCap stageTextCap{"a stage.txt", 64u << 20};
    std::vector<uint8_t> bytes;
    std::string why;
    if (!plat::readFileInFolder(folder, path, stageTextCap, bytes, why)) {
        if (reason)
            *reason = why;
        return false;
    }
    return readStageText(folder, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), frame,
                         reason, models);
}

bool StageFrame::readStageText(const std::string& folder, std::string_view text, StageFrame& frame, std::string* reason,
                               const SceneryReader* models)
{
    frame = StageFrame();
    frame.source = StageSource::stageFolder;
    const std::string path = folder + "/stage.txt";
    StageReading reading;
    size_t at = 0;
    uint32_t lineNumber = 0;
    while (at < text.size()) {
        ++lineNumber;
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = cutComment(text.substr(at, end - at));
        at = end + 1;
        StageArgs words(line);
        std::string directive;
        if (!words.word(directive, kDirectiveLimit))
            continue;
        const std::string_view arguments = line.substr(line.find(directive) + directive.size());
        if (readFrameLine(directive, arguments, reading, frame) || readSceneryLine(directive, arguments, frame) ||
            readCameraLine(directive, arguments, reading, frame) ||
            readSunLightLine(directive, arguments, reading, frame))
            continue;
        if (directive.rfind("sky_", 0) == 0) {
            readSkyLine(directive, arguments, frame);
            continue;
        }
        if (readSpriteProfileLine("sun_core", directive, arguments, frame.sunCore, frame.hasSunCore) ||
            readSpriteProfileLine("sun_corona", directive, arguments, frame.sunCorona, frame.hasSunCorona))
            continue;
        if (readSunRecordLine(directive, arguments, frame, reading.ruleBits))
            continue;
        if (frame.unknownLines++ == 0)
            frame.firstUnknownLine = "line " + std::to_string(lineNumber) + ": `" + printableText(directive) + "`";
    }
    closeCamera(reading, frame);
    if (frame.sun.worldGiven && reading.sunPresent)
        frame.sun.drawn = *reading.sunPresent != 0;

    auto fail = [&](const std::string& sentence) {
        if (reason)
            *reason = sentence;
        return false;
    };
    if (!reading.version)
        return fail(path + " names no version, so this build cannot tell what it is (a stage written by this "
                           "engine says `version 1`)");
    if (*reading.version != kStageVersion)
        return fail(path + " says version " + std::to_string(*reading.version) + ", which this build does not read");
    std::string environmentWhy;
    if (!readEnvironmentTxt(frame.environment, folder + "/environment.txt", environmentWhy))
        return fail(environmentWhy);
    if (frame.environment.present && frame.environment.hasSunElevation() && frame.hasSky)
        frame.sky.sunAt[1] = frame.environment.sunElevation;
    noteAbsences(reading, frame);
    placeGround(folder, frame);
    if (models)
        readScenery(folder, *models, frame);
    return true;
}

} // namespace qv
