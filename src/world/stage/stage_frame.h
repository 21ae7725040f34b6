#pragma once
#include "core/sky_record.h"
#include "core/sun_record.h"
#include "world/stage/sky_elements.h"
#include "world/stage/stage_environment.h"
#include "world/stage/stage_model_look.h"
#include "world/stage/sun_light.h"
#include "world/stage/sun_profile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct LampTable;
struct ModelPackage;
struct PrimAtlasImage;

// One viewpoint: a world-to-view rotation, the lens as the geometry unit holds it, and a
// position when one is known. A camera without its rotation is skipped by every user.
struct FrameCamera {
    bool hasRotation = false;
    float rotation[9] = {};
    uint16_t lensH = 0;
    int32_t lensOfx = 0; // 1/65536 of a pixel
    int32_t lensOfy = 0;
    // The camera estimate's lens values; -1 until it has made one.
    float lensEstimate[3] = {-1.0f, -1.0f, -1.0f};
    bool hasPosition = false;
    float position[3] = {};
    // How far the camera stands over the middle of the far geometry in view, in the title's
    // units (its y points down, so the height is that middle's y less the camera's), when the
    // camera's estimate found the middle.
    bool knowsFarHeight = false;
    float farHeight = 0.0f;
    // -1 for a mirror's image, whose view turns the picture's handedness.
    float handedness = 1.0f;
    const char* status = "not attempted";
};

// A model drawn in one inset view by parameters of its own: the model's index in the
// frame's model list and its multipliers, four channels a node and a material.
struct InsetModel {
    size_t model = 0;
    std::vector<float> nodeMultipliers;
    std::vector<float> materialMultipliers;
};

// A lamp streak's or flare's quad in the world, as a view saw it drawn: corners in world
// units, their colours (0 to 1, and as bytes), its size, and two constants of its drawing.
struct StreakWorldQuad {
    double corners[4][3] = {};
    float colours[4][3] = {};
    uint8_t bytes[4][3] = {};
    float size = 0.0f;
    float one = 1.0f;
    float range = 512.0f;
};

// One of the title's effect primitives as a view draws it: its corners in the world (a
// triangle repeats its third corner as the fourth), their colours (0 to 1), its two shading
// values, whether it is drawn behind, its blend (0 opaque, else 1 + the console's
// semi-transparency mode), whether its texels are in the effects atlas and taken raw, and
// its corners' places in the atlas, in texels.
struct EffectDraw {
    double corners[4][3] = {};
    float colours[4][3] = {};
    float shading[2] = {};
    bool behind = false;
    uint8_t blend = 0;
    bool inAtlas = false;
    bool raw = false;
    bool valid = true;
    float atlas[4][2] = {};
};

// A view the title draws inside its picture (a mirror and the like), drawn with the modern
// world seen through its rectangle on the canvas.
struct StageInset {
    FrameCamera camera;
    bool projectionPresent = false;
    float lens = 0.0f;
    float lensYScale = 1.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    int32_t area[4] = {};
    int32_t areaTail[2] = {};
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool mirror = false;
    bool backing = false;
    // The title's own further values and flags, carried to the renderers unchanged.
    float values[4] = {};
    uint8_t flags[3] = {};
    std::string name;
    // How many times the camera's view the inset's view is.
    float viewScale = 1.0f;
    size_t insetIndex = 0;
    std::vector<InsetModel> ownModels;
    std::vector<StreakWorldQuad> streakQuads;
    std::vector<EffectDraw> effectDraws;
};

// The parts of a frame that may be absent, in the order of StageFrame::missingWhy.
enum class StagePart : uint8_t {
    cameras,
    projection,
    display,
    ramp,
    hazeColour,
    fogBand,
    skyRecord,
    skyElements,
    sun,
    sunProfiles,
    sunRecord,
    ground,
    models,
};
constexpr size_t kStagePartCount = 13;

// Reads a package for a scenery entry. The model packages' owner supplies it; a stage
// read without one places no packages.
class SceneryReader {
public:
    virtual ~SceneryReader() = default;
    [[nodiscard]] virtual bool readPackage(const std::string& path, std::shared_ptr<const ModelPackage>& package,
                                           std::vector<std::string>& files, std::string& reason) const = 0;
};

// Where a stage frame came from.
enum class StageSource : uint8_t { nothing, gameFrame, stageFolder, titleWorld };

// When a piece of scenery is drawn: always, or only under the lit or the unlit look.
enum class SceneryShown : uint8_t { always, lit, unlit };

// One light of the stage frame, as the renderers read it.
struct StageLight {
    double position[3] = {};
    float reach = 0.0f;
    float colour[3] = {};
    float facing[3] = {};
    float radius = 0.0f;
    float glowU[3] = {};
    float glowV = 0.0f;
    int32_t dial = 0;
    float share = 0.0f;
    int32_t fitting = -1;
    int32_t side = 1;
    // How the shader shapes the beam (1: a plain lamp), the lamp table it is measured by
    // (an index into the frame's tables, -1 none) and which way up the table lies.
    float beamCode = 1.0f;
    int32_t table = -1;
    float tableUpSign = 1.0f;
};

// One scene of the modern world: where it came from, the viewpoints, the projection and
// display, the depth cue and haze, the sky and the sun, the ground, the stage's own
// scenery and lights, and its environment.
struct StageFrame {
    struct Scenery {
        std::string path;
        std::string resolvedPath;
        std::string name;
        double at[3] = {};
        float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        float unitsPerMetre = 1.0f;
        float colourScale = 1.0f;
        bool console = false;
        std::vector<uint8_t> replaces = {8};
        SceneryShown shown = SceneryShown::always;
        std::string keepsPlaceOf;
        std::shared_ptr<const ModelPackage> package;
        std::string why;
        std::vector<std::string> files;
    };
    struct Projection {
        bool present = false;
        float h = 0.0f;
        float yStretch = 1.0f;
        float centre[2] = {};
        int32_t area[4] = {}; // x0, y0, x1, y1
        int32_t offset[2] = {};
    };
    struct Display {
        bool present = false;
        int32_t x = 0, y = 0;
        uint32_t width = 0, height = 0;
        bool depth24 = false;
    };
    struct FogBand {
        float start = -1.0f, end = -1.0f, curve = -1.0f;
        bool radial = false;
        bool metricStated = false;
        bool ownColour = false;
    };

    static constexpr size_t lampBeamRows = 21;
    static constexpr size_t lampBeamColumns = 13;
    static constexpr size_t lampKinds = 4;

    // Which of the title's steps a frame made from its world was drawn between.
    struct Interpolation {
        bool present = false;
        // The refresh on which the step drawn from landed, and the one the newer step did.
        uint64_t landed = 0;
        uint64_t newerLanded = 0;
        float fraction = 0.0f;
        uint32_t shot = 0;
    };

    StageSource source = StageSource::nothing;
    uint64_t frame = 0;
    Interpolation steps;
    std::array<const char*, kStagePartCount> missingWhy = {};
    double worldClock = 0.0;
    std::vector<FrameCamera> cameras;
    std::vector<StageInset> insets;
    // Where the title draws its HUD quads and insets on the screen.
    int32_t drawOffset[2] = {};
    float subPixelOffset[2] = {};
    uint32_t captureDepth = 0;
    Projection projection;
    Display display;
    StageEnvironment environment;
    // How the models are lit and shaded.
    ModelLook modelLook;
    int32_t ramp[2] = {};
    uint32_t rampH = 0;
    int32_t rampFar[3] = {};
    uint64_t rampEvents = 0;
    double rampShare = 0.0;
    uint32_t rampDistinct = 0;
    bool rampOverflow = false;
    bool hasRamp = false;
    uint8_t haze[3] = {};
    bool hasHaze = false;
    FogBand fogBand;
    float groundReach = -1.0f;
    bool hasFogBand = false;
    SkyRecord sky;
    bool hasSky = false;
    SkyElements skyElements;
    bool hasSkyElements = false;
    bool skyMaskStated = false;
    bool skyMaskRaised = false;
    SunLight sun;
    bool hasSunLight = false;
    SunProfile sunCore, sunCorona;
    bool hasSunCore = false, hasSunCorona = false;
    SunRecord sunRecord;
    bool hasSunRecord = false;
    bool sunRecordUsable = false;
    std::vector<SunProfile> sunRecordProfiles;
    std::string terrainFolder;
    std::string terrainName;
    uint64_t terrainHash = 0;
    bool hasTerrain = false;
    bool noTerrain = false;
    float groundLevel = 0.0f;
    uint32_t groundLevelVertices = 0;
    // The title's own map of its ground and the offsets it draws its ground again at, when
    // the frame's world came from the title (a folder carries neither).
    bool hasTitleMap = false;
    std::vector<uint16_t> titleMap;
    std::vector<std::array<double, 3>> groundRepeats;
    std::vector<Scenery> scenery;
    std::vector<StageLight> lights;
    // The bodies' lamp streaks and flares seen by the camera's view, the title's effect
    // primitives drawn in it and the atlas of their texels (none: untextured).
    std::vector<StreakWorldQuad> streakQuads;
    std::vector<EffectDraw> effectDraws;
    std::shared_ptr<const PrimAtlasImage> effectAtlas;
    // The measured tables the lights name, each once.
    std::vector<std::shared_ptr<const LampTable>> lampTables;
    // Dial d, row r, column c at r x 52 + c x 4 + d.
    std::vector<float> lampBeam;
    float lampBeamTilt = 0.0f;
    // The lines of stage.txt whose directive no reader knows (they are skipped), and the
    // first of them as "line N: `directive`".
    uint32_t unknownLines = 0;
    std::string firstUnknownLine;

    const char*& missing(StagePart part) { return missingWhy[size_t(part)]; }
    const char* missing(StagePart part) const { return missingWhy[size_t(part)]; }
    // The first camera with its rotation, or null.
    const FrameCamera* firstCamera() const;
    // The first camera with both its rotation and its position, or null.
    const FrameCamera* firstPlacedCamera() const;

    // Reads a stage folder's stage.txt (version 1) and its environment.txt into the frame,
    // reset first and marked as read from a folder; it is filled even when the read fails.
    // With a scenery reader the scenery's packages are read too.
    [[nodiscard]] static bool readStageTxt(const std::string& folder, StageFrame& frame, std::string* reason,
                                           const SceneryReader* models);
    // The same over stage.txt's text, already read; the environment is still read from the folder.
    [[nodiscard]] static bool readStageText(const std::string& folder, std::string_view text, StageFrame& frame,
                                            std::string* reason, const SceneryReader* models);
};

// "always", "lit" or "unlit" (exact); false for any other word, leaving shown alone.
[[nodiscard]] bool parseSceneryShown(const std::string& word, SceneryShown& shown);

} // namespace qv
