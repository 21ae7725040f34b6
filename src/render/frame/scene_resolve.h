#pragma once

// The backend-independent state of the modern frame: what the title and the stage said
// about this frame, the sun and the stars, the ground, the hidden draws, the per-part
// tallies and the backend's capabilities. Each Direct3D backend owns one and hands it to
// the frame builder every frame; beginFrame resets it at the start of each frame.

#include "core/title_frame_answers.h"
#include "render/capture/pass_camera.h"
#include "render/display/display_map.h"
#include "render/display/frame_ledger.h"
#include "render/frame/captured_vertices.h"
#include "render/frame/feedback_pictures.h"
#include "render/frame/frame_draws.h"
#include "render/frame/frame_entries.h"
#include "render/frame/frame_pictures.h"
#include "render/frame/frame_record.h"
#include "render/frame/frame_world.h"
#include "render/frame/ground_follow.h"
#include "render/frame/scene_picture.h"
#include "render/frame/sky_capture.h"
#include "render/frame/sky_stage_stats.h"
#include "render/frame/sprite_shapes.h"
#include "render/frame/stage_take.h"
#include "render/frame/texture_identities.h"
#include "render/frame/title_picture_record.h"
#include "render/frame/vram_pixel_map.h"
#include "render/frame/wide_view.h"
#include "render/hud/hud_stage.h"
#include "render/movie/movie_packs.h"
#include "render/scene/model_history.h"
#include "render/sky/engine_sky.h"
#include "render/sky/fog.h"
#include "render/sky/sky_backdrop.h"
#include "render/sun/picture_sun_bodies.h"
#include "render/sun/sun_draw_tally.h"
#include "render/sun/sun_law_check.h"
#include "render/sun/sun_on_screen.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/atmosphere/sky_record_fit.h"
#include "world/stage/stage_folders.h"
#include "world/stage/stage_frame.h"
#include "world/sun/held_sun.h"
#include "world/sun/standing_light.h"
#include "world/sun/sun_tally.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class Bus;
class Gpu;
class TerrainStage;
class TitleModule;
struct CaptureFrame;
struct CaptureLink;
struct SceneModels;
struct DrawCmd;
struct PlacedModelView;
struct RendererOptions;
class SceneCapture;
class TerrainStage;

// Routes of a console draw in the modern frame.
enum class DrawRoute : uint8_t {
    console,       // drawn as the console drew it
    hidden,        // the modern frame draws this part
    replacement,   // the part's replacement picture
    worldMarker,   // the sun or the ground
    recoloured,    // drawn in the sky colour
    skyLayer,      // a layer of the sky
    atmosphereSky, // a gradient the atmosphere replaces
    engineSky,     // a gradient redrawn from the modern sky record
    sunBodyNoted,  // the sun body, noted and drawn as the console drew it
};

// The per-part tallies the classification keeps, one array of 22 each.
enum class PartTally : uint8_t {
    hud,
    hudTotal,
    hudHidden,
    modelHidden,
    objectHidden,
    objectPartHidden,
    worldHidden,
    handled,
    hiddenByMode,
    recoloured,
    keptGradient,
    uploadKept,
    taken,
    notTaken,
    // Of the sky's parts taken, who drew them; of those left, why.
    bySkyStage,
    byAtmosphere,
    byEngineSky,
    notInSkyParts,
    noSkyStage,
    nothingToRebuild,
};
constexpr size_t partTallyCount = 20;
constexpr size_t partSlots = 22;

// How a star is drawn: its rectangle, centre and colour.
struct StarPlace {
    float rect[4] = {};
    float centre[2] = {};
    float colour[3] = {};
};

// What the title's ground is drawn as.
enum class GroundKind : uint8_t { none = 0, terrain = 2, tileSet = 3 };

// The sky record's shape.
enum class SkyShape : uint8_t { layered, dome };

// The ground as the frame's draws see it.
struct GroundState {
    // A draw of the ground: its view record and the colours of its vertices.
    void noteDraw(const std::array<float, 10>& record, bool maskSet, const uint32_t* colours, int count);

    GroundKind kind = GroundKind::none;
    bool ready = false;
    bool ownGround = false;
    uint64_t draws = 0;
    uint64_t maskedDraws = 0;
    uint64_t groundDraws = 0;
    uint64_t objectDraws = 0;
    std::array<float, 10> view{};
    uint64_t samples = 0;
    double brightness = 0.0;
    // The frame's ground request (named when requested) with the depth switch and whether
    // the world view has no folder; the last name requested, held while none is; whether
    // this title's worlds hold no ground; the world folder's ground level.
    GroundAnswer request;
    bool requested = false;
    bool requestDepth = false;
    bool noFolder = false;
    std::string heldName;
    bool titleHoldsNoGround = false;
    float level = 0.0f;
    uint32_t levelVertices = 0;
    // The world camera the ground is drawn through, and the world's top-left on the screen.
    bool hasCamera = false;
    PassCamera camera;
    int32_t screenOrigin[2] = {};
};

// A glow the title drew: its position in 16.16 fixed point and its size.
struct GlowRecord {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t size = 0;
};

// A point of a sky gradient that glows (at most 64 a frame): its position, the glow's
// position and size, its colour and whether it lies outside the drawing area's rows.
struct GlowPoint {
    float x = 0.0f;
    float y = 0.0f;
    float glow[3] = {};
    uint32_t colour = 0;
    bool outside = false;
};

// The last build's four stage times (ms: asks, models and sun, draw loop, after the loop)
// with its frame and draw count, and the worst frame's.
struct BuildTimings {
    // Keeps the frame's times; they become the worst when their sum exceeds the worst's.
    void note(const std::array<float, 4>& times, uint64_t frame, uint32_t draws);

    std::array<float, 4> last{};
    uint64_t lastFrame = 0;
    uint32_t lastDraws = 0;
    std::array<float, 4> worst{};
    uint64_t worstFrame = 0;
    uint32_t worstDraws = 0;
    uint64_t timedFrames = 0;
};

// The drawing area the dropped draws kept (x1, y1, x2, y2 exclusive) and the sequence
// number of the draw that held it.
struct HeldArea {
    bool held = false;
    int32_t rect[4] = {};
    uint32_t sequence = 0;
};

// The stage's rule for who draws the ground.
struct GroundRule {
    bool always = false;
    bool never = false;
};

// Where the title's sky lies on the screen: its rectangle (inclusive) and the offset it is
// drawn at, and the view its sky is seen through (the glow: the projection's centre within
// the rectangle and, as its size, the projection's distance), in console pixels.
struct SkyArea {
    bool valid = false;
    float glowSize = 0.0f;
    float glow[2] = {};
    int32_t rect[4] = {};
    int32_t offset[2] = {};
};

// The distances over which a sky part fades out behind its far edge.
struct FadeRange {
    // The fade's width for the sky blend s; 0 when it does not fade.
    float width(float s) const;

    bool enabled = false;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float margin = 0.0f;
};

struct ExtraRecord;

// A rotation and translation that carry a point from a fitted camera's view into the view
// of the camera the title rebuilt, with the fitted camera's lens and offsets.
struct PassOverride {
    bool on = false;
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float translation[3] = {};
    float lensH = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// The title's rebuilt cameras taken over the run, the refusals with the last one's frame
// and reason, and the rebuild's correction values.
struct TitleCameraTally {
    uint64_t rebuilt = 0;
    uint64_t refusals = 0;
    uint64_t refusedFrame = 0;
    std::string refusal;
    float corrections[3] = {};
    float largestCorrection = 0.0f;
    uint64_t tag = 0;
};

// The remembered lookup of a stage folder by name: its stage record while found, and the
// reason of the last failed lookup.
struct FolderLookup {
    std::string name;
    std::shared_ptr<const StageFrame> stage;
    bool found = false;
    std::string reason;
};

// Hands an inset the models it shows in place of the frame's: a copy of the placed models
// with the inset's own changes and one shown byte a model. Lent by the model packages.
class InsetModelLists {
public:
    virtual ~InsetModelLists() = default;
    // True when the inset has a list of its own, filled into list and shown.
    virtual bool insetList(const StageInset& inset, std::vector<PlacedModelView>& list,
                           std::vector<uint8_t>& shown) const = 0;
};

class SceneResolve {
public:
    // What the backend draws; zeroed here, then set by the backend's renderer.
    struct Caps {
        uint8_t skyRecolour = 0;
        uint8_t engineSky = 0;
        uint8_t fogComposite = 0;
        uint32_t maxModels = 0; // 0: "this backend draws no models (SceneResolve::Caps::maxModels)"
        uint8_t lines = 0;      // lines drawn as strips ("SceneResolve::Caps::lines")
        uint8_t insets = 0;
        uint8_t feedback = 0;
        uint8_t modelShadows = 0;
        uint8_t trails = 0;
        uint8_t titleTextures = 0;
        uint8_t structures = 0; // the ground folder's structures drawn with the ground's buildings
    };

    // The sun as this frame knows it.
    struct FrameSun {
        bool visible = false;
        float x = 0.0f;
        float y = 0.0f;
        float coreRadius = 0.0f;
        float glowRadius = 0.0f;
        float direction[3] = {};
        float colour[3] = {1.0f, 1.0f, 1.0f};
        float discStrength = 1.0f;
        float glowStrength = 1.0f;
        uint64_t discPicture = 0;
        uint64_t glowPicture = 0;
        // The advanced sun is drawn as a batch of its own among the extras, with its blend.
        bool batchOn = false;
        uint8_t batchBlend = 0;
    };

    // One model the frame may draw and the parts it stands for.
    struct ModelRecord {
        bool inUse = false;
        bool drawOn = false;
        uint32_t parts = 0;
    };

    // The camera fit's pass state of the frame (4 at first), the pass camera given to the
    // fit when valid, and its scales.
    struct PassState {
        uint32_t state = 4;
        bool cameraValid = false;
        FrameCamera camera;
        float scales[2] = {1.0f, 1.0f};
    };

    // Whether the frame draws a sky gradient of its own, and whether every such draw is
    // semi-transparent.
    struct SkyMarks {
        bool ownGradient = false;
        bool allSemiTransparent = false;
    };

    // The world pass's camera.
    struct WorldCamera {
        bool valid = false;
        float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        float projection = 1.0f;
        std::string status = "no camera: neither the ground nor a positioned camera with its own pass's projection";
    };

    SceneResolve();
    ~SceneResolve();
    SceneResolve(const SceneResolve&) = delete;
    SceneResolve& operator=(const SceneResolve&) = delete;

    void beginFrame();
    // Once a frame: framebuffer feedback is on when this backend reads its own pictures and
    // the title names pictures a sprite reads back; answers it. (Whether fogged palettes are
    // resolved is worked out where the per-command resolve reads it, stagedPalette.)
    bool updateWorldFlags();

    // The route of the draw and the part it draws (0 none).
    DrawRoute classifyDraw(const DrawCmd& cmd, uint32_t& part);
    // The route of a draw of the part while its group is hidden.
    DrawRoute hideDecision(const DrawCmd& cmd, uint32_t part);
    void resetPartTallies(uint8_t group);
    bool worldDrawnThisFrame();
    bool skyRecordByEngine() const;
    bool partInModels(uint32_t part) const;
    bool hasActiveModels() const;
    // Whether the title leaves the ground to the modern frame; sets the ground's own mark.
    bool takeGroundOwnership(const GroundRule* stage);

    // The palette the command's texels should be read through when the title staged it
    // elsewhere in video memory, with its hash; none when it cannot say.
    std::optional<std::vector<uint16_t>> stagedPalette(const Gpu& gpu, const DrawCmd& cmd, uint64_t& hash);
    // The same with its two cases as switches: the test ramp of tracked pictures, and the
    // palette where the title staged it.
    std::optional<std::vector<uint16_t>> stagedPaletteWith(const Gpu& gpu, const DrawCmd& cmd, uint64_t& hash,
                                                           bool ramp, bool staged);
    // The vertex's colour before the title's depth cue darkened it, alpha 255.
    uint32_t vertexColour(const SceneCapture& capture, const CaptureLink* link, int vertex, const DrawCmd& cmd);
    // Hands the ground state the projection and drawing area of a ground draw, with its
    // vertices' colours before the fog.
    void noteGroundDraw(const SceneCapture& capture, const CaptureLink* link, const DrawCmd& cmd);
    StarPlace starPlace(size_t star) const;
    // The frame's camera view: fills the viewport from the first linked draw whose first
    // vertex was drawn through the camera's projection (the camera one of this frame's
    // passes found); gives that draw's index, or noDraw (the viewport left alone).
    uint32_t cameraView(const SceneCapture& capture, const std::vector<DrawCmd>& draws, const PassCamera* camera,
                        WorldViewport& viewport) const;
    // The record the draw's texture identity names, counted for the part as found or
    // missing (with the reason); null when none.
    const TextureIdRecord* lookupTextureId(const SceneCapture& capture, const DrawCmd& cmd, uint32_t part);
    // The extra draws the modern frame adds after the console's: sky fill, sun and ground
    // batches, quads and insets; appended to out.
    void frameExtras(bool sunPlaced, bool groundPlaced, std::vector<ExtraRecord>& out);
    // A colour of the sky record dimmed by its dome's fade, opaque, as 0xAABBGGRR.
    static uint32_t dimColour(const SkyRecord& sky, const uint8_t colour[3]);
    // Whether the modern sky draws the stage's own sky record as a dome, or by its layers.
    bool skyDomeShown() const;
    bool skyLayersShown() const;
    // The HUD quad the quad list's entry names; null when the entry or its record is missing.
    const HudQuad* quadRecord(size_t index) const;
    // The points of the stage's inset; empty past the insets.
    const std::vector<ScreenPoint>& insetPoints(size_t index) const;
    void resetFrameRecord() { frameRecord = FrameRecord{}; }
    // The frame's facts from the title and the stage folders it names: the stage record
    // made afresh with its depth cue, haze, fog band, display rectangle and time (returned,
    // in seconds), and the world's folder with its ground and models.
    float askTitleFrame(const SceneCapture* capture, const Gpu* gpu, uint64_t frameSerial,
                        const std::array<int32_t, 4>& display, bool depth24);
    // The frame's sky record, the environment that goes with it and the sky fill colour.
    void askSkyRecord();
    // The ground the frame draws, from the world's folder or the title.
    void askGround(bool depth);
    // The folder's stage record, remembered until another name is asked; null when it
    // cannot be read (the reason stays in the lookup).
    const StageFrame* folderStage(const std::string& name);
    // When modern motion is asked for, puts the title's rebuilt camera into the frame's
    // first positioned camera and sets the pass override to carry its view there.
    void takeTitleCamera(const CaptureFrame& frame);
    // The fog band in force: the stage folder's when the frame took one, else the frame's.
    const FogBand& bandInForce() const { return folderBand ? folderFog : fog; }

    uint64_t tally(PartTally which, uint32_t part) const { return tallies[size_t(which)][part]; }

    // A draw of the title's sun body counted in the frame's sun draws with its sprite
    // shape, with the projection of the draw's first linked vertex when none is held. The
    // link's records are read as the builder reads its links' (linkedFrame).
    void noteSunBody(const SceneCapture& capture, const CaptureLink* link, const DrawCmd& cmd);
    // The sun body of the frame from its capture (nothing unless run), held while the
    // stage folder stands for the world under the advanced sun.
    void fitSunBody(uint32_t width, uint32_t height, bool run);
    // The frame's sun group and its sun body record from the body fitted this frame: where the
    // sun batch draws the disc and its glow in place of the title's body, and what the frame's
    // picture keeps of it for the sun's light over that picture.
    void takeFrameSun();
    // The stage record's sun, as its folder gives it, held as the last body.
    void holdFolderSun();
    // Whether the frame's stage record came from a stage folder: the world's own, which
    // the title named, or one handed in.
    bool sunFromFolder() const;
    // Whether the advanced sun takes the title's sun body and flare over: not when the
    // frame's sun is a stage folder's light held from no primitives, which has no body of
    // its own to draw in their place.
    bool sunBodyTakenOver() const;
    // The audit of the record's sun against the drawn body, then the sun's place and
    // colour from the fitted atmosphere.
    void sunAudit(uint64_t frameNumber);
    // The frame's stars, bank and cloud layers from what its draws collected.
    void skyLayers();
    // The body's view direction into the world through the camera of its lens.
    void sunToWorld();
    // Holds the body's world direction, found through the camera of its lens, from frame to
    // frame.
    void holdSunDirection();
    // Sets the scene up from a stage folder's frame in place of the captured draws: the
    // ground, the atmosphere, the frame's sun and the folder's recorded sun, the models'
    // carried poses, the haze, the sky dome and the sky fit's camera. depthAvailable is the
    // frame's own flag, passed on to the terrain stage; a pose leaves the ground's frame as
    // the frame built last began it.
    void takeStageFrame(const StageFrame& stageFrame, bool depthAvailable, StageTakeFor takenFor = StageTakeFor::frame);
    // The ground a stage names, asked of the terrain stage with the stage's camera, projection,
    // level and time: a stage folder's frame and the title's world described by the host alike.
    void takeStageGround(const StageFrame& stageFrame, bool depthAvailable);
    // What the sun law reads and counts into this frame: the engine sky made ready to take
    // its glow when it is in force with a dome.
    SunLawInputs sunLawInputs(const RendererOptions& frameOptions);
    // The first captured camera with a rotation whose lens is H exactly and whose offsets
    // lie within half a pixel of the centre; null when none.
    const FrameCamera* cameraByLens(float h, float centreX, float centreY) const;

    // At the start of a drawn frame: whether it gets a picture of its own, its size and map,
    // the backend's targets for it, and the frame opened in the ledger.
    PictureResult preparePicture(const PictureInput& input, PictureTargets& targets);
    void openFrame(const LedgerRect& rect, bool hasPicture, bool hasWorld, uint64_t hostFrame);
    // The entries the backend noted since the last drawn frame go into the resolve's map.
    void commitPending() { frameEntries.commit(); }
    // The frame draws without a picture of its own; a granted ask is taken back with the reason.
    void refusePicture(const std::string& reason);
    // A copy of a whole held picture in a frame that draws neither picture nor world: the
    // ledger records it, and the picture is copied into the other slot, moved with it.
    // Whether the ledger recorded the copy.
    bool followCopy(const LedgerRect& source, const LedgerRect& destination, uint64_t hostFrame,
                    PictureTargets& targets);

    std::array<std::array<uint64_t, partSlots>, partTallyCount> tallies{};
    // The sun's draws under the modern sun left to the console, by the reason their sprite
    // has no fitted profile (1 to 7), counted since modern.sun was last moved.
    std::array<uint64_t, 8> sunSpritesLeft{};
    std::array<uint64_t, textureIdMissCount> textureIdReasons{};
    std::array<uint64_t, partSlots> textureIdsFound{};
    std::array<uint64_t, partSlots> textureIdsMissing{};

    FrameSun sun;
    std::vector<GlowRecord> glows;
    PassState pass;
    // The frame's cameras, one per projection the camera fit found, that the sun's body is
    // looked up by its lens in.
    std::vector<FrameCamera> cameras;
    // What the frame's draws captured of the sky: its layer slots' depth spans and its stars.
    SkyCapture skyCapture;
    // The frame's stage record; the stage folder standing for the title's world, when the
    // asks took its ground.
    StageFrame stage;
    // What the asks learnt of the title's world this frame: whether the title can be asked
    // about its memory, whether the stage record is the world folder's own, whether the
    // folder's ground was taken, gives models of its own, or says the world has no ground.
    bool titleAsked = false;
    bool folderGround = false;
    bool ownModels = false;
    bool noGroundFolder = false;
    // Set by the backend: the frame shows the title's world view with no folder for it.
    bool worldViewWithoutFolder = false;
    const Bus* bus = nullptr;
    const Gpu* frameGpu = nullptr;
    // The folder the title last gave for its sky record, for frames it cannot be asked on.
    std::string skyRecordFolder;
    StageFolders ownFolders;
    StageFolderSource* folders = &ownFolders;
    FolderLookup folderLookup;
    SkyRecord modernSky;
    bool skyFillFromTitle = false;
    std::vector<PassCamera> passCameras;
    PassOverride passOverride;
    TitleCameraTally titleCameras;
    // The kept capture frame the scene is read from (1 to 3; 4: none), the draws a linked
    // link names, the world's viewport, why no model is drawn (null: models may be), and
    // the stage scenery's place among the draws with the run's counts of it.
    uint32_t captureDepth = 4;
    std::vector<uint8_t> linkedDraws;
    WorldViewport worldViewport;
    const char* modelReason = nullptr;
    uint32_t sceneryDraw = 0;
    uint64_t sceneryPlaced = 0;
    uint64_t sceneryMissed = 0;
    uint64_t sceneryMissFrame = 0;
    std::string sceneryMiss;
    SkyRecordFit skyFit;
    // The frame's fog band and the folder's; the stage record's band is taken as the title
    // band while takesStageBand is set.
    FogBand fog;
    FogBand folderFog;
    bool folderBand = false;
    bool takesStageBand = false;
    BuildTimings buildTimings;
    FrameWorld world;
    std::vector<GlowPoint> glowPoints;
    GroundState ground;
    // The advanced and modern grounds: told each frame which ground is asked for.
    std::unique_ptr<TerrainStage> terrain;
    GroundFollowState groundFollow;
    AtmoStage atmosphere;
    SunTally sunTally;
    // The frame's sun body and lens flare draws, reset by every frame built from a console
    // frame.
    SunDrawTally sunDraws;
    SunLawCheck sunLaw;
    // The sun as the sun stage placed it in the frame last built.
    SunOnScreen sunOnScreen;
    // The engine sky the sun law makes glow, and per sun kind (sun_body, lens_flare,
    // sun_glare) the game's draws drawn from the law.
    EngineSky engineSky;
    // The backdrop drawn from the title's sky record under the modern sky.
    SkyBackdrop skyBackdrop;
    std::array<uint64_t, 3> sunDrawnFromLaw{};
    HeldSun heldSun;
    StageTake stageTake;
    TextureIdentities textureIds;
    // The analyses of the sun's sprites the frame textures note.
    SpriteShapes spriteShapes;

    HudStage hud;
    // Per draw sequence number: hidden marks, whether a model draws it and the part the
    // model resolve gave it.
    std::vector<uint8_t> hiddenMarks;
    std::vector<uint8_t> drawsObject;
    std::vector<uint8_t> commandPart;
    // Per draw sequence number: draws whose texels keep their own palette, however the
    // title staged it; draws whose drawing area is held when they are dropped.
    std::vector<uint8_t> ownPalette;
    std::vector<uint8_t> areaMarks;
    HeldArea heldArea;
    // The sequence number where the frame's models enter the title's drawing: the first of
    // the draws they stand for (all ones: none).
    uint32_t worldInsertion = 0xFFFFFFFF;
    // Per draw sequence number the part of the title's objects it draws (0 none).
    std::vector<uint8_t> modelClass;
    // Per part of the title's objects, its draws the frame lifted into view space for the
    // models' depth (a linked polygon counts as handled as it stands), and those it could not.
    std::array<uint64_t, partSlots> objectQuadsHandled{};
    std::array<uint64_t, partSlots> objectQuadsNotHandled{};
    uint32_t worldParts = 0;
    // The title's own exhaust and flame draws hidden this frame for the models' exhausts.
    uint32_t exhaustLeftOut = 0;

    std::vector<ModelRecord> models;
    // The title's objects placed as models this frame, once the host lent its catalogue.
    std::unique_ptr<SceneModels> objectModels;
    bool modelPass = false;
    bool worldDrawsObjects = false;

    // The stage record was taken whole from the folder the title named for its world.
    bool titleWorld = false;
    bool skyRecordValid = false;
    SkyShape skyRecordShape = SkyShape::layered;
    bool skyColourKnown = false;
    uint32_t skyColour = 0xFF000000; // red in the low byte, alpha 255
    bool gradientSeen = false;
    std::array<uint8_t, 3> groupReady{}; // sun, sky, terrain

    FeedbackPictures feedback;
    // The title's movie packs: the films shown over the console's display and drawn as its
    // textures.
    MoviePacks movies;
    // The widescreen state: the title's rules for its 2D draws and how they were placed.
    WideView wide;
    TitlePictureRecord titlePicture;
    // Which rectangles hold which frame's picture, and the sun body each picture was drawn with.
    FrameLedger ledger;
    PictureSunBodies sunBodies;
    // The frame's sun body, kept under its picture when the frame is opened.
    SunBodyRecord frameSunBody;
    // The light measured from the title's sun bodies over the run (the cameras report's).
    StandingLight standingLight;
    FramePictures pictures{&ledger};
    PictureAsk pictureAsk;
    PicturePlan picturePlan;
    // Set by the backend: the advanced world is drawn in linear light.
    bool linearLight = false;
    // The backend's entries of the frame, committed at the start of each drawn frame, and
    // the records of the pictures the builder built.
    FrameEntries frameEntries;
    // The placed models' states in the last committed frame.
    ModelHistory modelHistory;
    PictureRecords pictureRecords;
    FrameDraws heldDraws;
    // Video-memory words the modern frame wrote, by y * 1024 + x.
    std::unordered_map<uint32_t, uint16_t> vramPixels;
    VramPixelMap pixelMap;
    SkyArea skyArea;
    SkyStageStats skyStage;
    uint32_t skyFillColour = 0xFF000000;
    FrameRecord frameRecord;
    // The first and last draw of the title's world, where the extras go among the draws.
    uint32_t worldFirstDraw = 0;
    uint32_t worldLastDraw = 0;
    std::array<FadeRange, partSlots> fadeRanges{};

    uint64_t coloursFromEvent = 0;
    uint64_t coloursOtherRamp = 0;
    uint64_t coloursNoCue = 0;
    uint64_t palettesKept = 0;

    // The sky marks, and their copies taken when the ground was first drawn.
    SkyMarks skyMarks;
    SkyMarks skyMarksAtGround;
    // The haze wash before the ground: whether it may run and is held off this frame,
    // what it did this frame and its counts over the run.
    bool washSwitch = true;
    bool washHeldOff = false;
    bool washed = false;
    bool washMissed = false;
    uint64_t washes = 0;
    uint64_t washMisses = 0;
    // Read by the sky layers' sort, with the value after them.
    std::array<float, 5> skyTuning{2.6f, 0.35f, 0.85f, 0.18f, 1.1f};
    float skyTuningLast = -2.0f;

    std::string status = "not asked";
    std::string secondStatus;
    WorldCamera worldCamera;
    uint32_t cameraFrames = 0;

    Caps caps;
    // The title's fixed view; five times -1 until the title gives one.
    std::array<float, 5> fixedView{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    bool hasFixedView = false;
    const RendererOptions* options = nullptr;
    TitleModule* title = nullptr;
    // The insets' own model lists; none: every inset shows the frame's models.
    const InsetModelLists* insetLists = nullptr;

private:
    void count(PartTally which, uint32_t part);

    SunMode lastSun = SunMode::game;
    SkyMode lastSky = SkyMode::game;
    TerrainMode lastTerrain = TerrainMode::game;
    LayerMode lastHud = LayerMode::game;
    uint32_t lastSkyParts = 0;
    int worldDrawnFrame = -1; // 1 or 0 once worked out this frame
};

// count halfwords of row y from column x, the column wrapping at 1024.
void readVramRow(const Gpu& gpu, uint32_t x, uint32_t y, uint32_t count, uint16_t* out);
// The kept frame a link's located record lies in, with the record's index; null for none
// or a frame no longer kept.
const CaptureFrame* linkedFrame(const SceneCapture& capture, uint32_t located, uint32_t& index);
// 64-bit FNV-1a over 16-bit values.
uint64_t hashHalfwords(const uint16_t* values, size_t count);

} // namespace qv
