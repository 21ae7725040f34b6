#pragma once

// Once a frame, which of the title's things are drawn as 3D models: every title object
// the title describes is placed or told why not, the station models its registry entry
// names are hung at the nodes of their carriers, the world's bodies are placed and may
// leave a station, and the objects a body stands for take its model. The title's clock
// and the memories of the models (packages chosen, controls, body tracks) live here
// across frames.

#include "core/title_world.h"
#include "core/world_block.h"
#include "render/model_pass/trail_records.h"
#include "render/scene/gte_light_tally.h"
#include "render/scene/model_emitters.h"
#include "render/scene/object_placement.h"
#include "render/scene/part_vertices.h"
#include "render/scene/smoke_trails.h"
#include "render/scene/world_bodies.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

class ModelCatalogue;
class SceneCapture;
class TitleModule;
struct CaptureFrame;
struct CaptureLink;
struct CaptureTransform;
struct DrawCmd;
struct TitleObject;

// A model hung at a node of a carrier's model.
struct StationModel {
    bool valid = false;
    std::string entry;
    std::string package;
    ModelPose pose;
    int32_t carrierModel = -1; // the carrier's index among the object models
    int32_t carrierId = -1;
};

// Every model of the frame in the frame's order: title objects, bodies, then stations.
struct FrameModel {
    uint64_t identity = 0;
    std::string entry;
    std::string package;
    ModelPose pose;
    int32_t instanceOf = -1;        // -1 its own, 0 or more that model's, -2 none
    uint32_t drawSlot = 0xFFFFFFFF; // the draw it takes its place at; all ones none
    ModelLevel level;
    GteTint tint; // the colour the GTE's depth cue shifted its draws toward
    std::vector<PlacedExhaust> exhausts;
    std::shared_ptr<const ModelPaintView> paint; // none: the package's own
    int32_t livery = -1;
    std::shared_ptr<const ModelDrawFiller> filler; // none: the pass's default blocks
};

// A placed model that carries stations: its index among the frame's models, the title
// object's id and its registry entry.
struct WorldBodyKey {
    uint32_t model = 0;
    int32_t objectId = -1;
    const RegistryEntry* entry = nullptr;
};

// A world body's model whose emitters run this frame.
struct EmitterModel {
    uint32_t model = 0;
    int32_t body = 0;
    const RegistryEntry* entry = nullptr;
};

// A texture window an object's draws read through a palette: the page, the palette's
// place, 4 or 8 bits, the texel box of a draw's first four corners, and how many of the
// object's draws read it.
struct ObjectWindow {
    bool sameWindow(const ObjectWindow& other) const;

    uint16_t pageX = 0;
    uint16_t pageY = 0;
    uint16_t clutX = 0;
    uint16_t clutY = 0;
    uint8_t bits = 4;
    int32_t u0 = 0;
    int32_t v0 = 0;
    int32_t u1 = 0;
    int32_t v1 = 0;
    uint32_t uses = 0;
};

class ModelResolver {
public:
    struct Frame {
        ModelCatalogue* catalogue = nullptr;
        int32_t mode = 0;
        const char* reason = nullptr;
        bool axesGiven = false;
        ObjectAxes axes;
        float metresPerUnit = 0.0f;
        size_t modelLimit = 0;
        uint32_t instanceCap = 0xFFFFFFFF;
        bool cameraKnown = true;
        uint64_t frameCounter = 0;
        bool pal = false;
        const std::vector<CaptureTransform>* transforms = nullptr;
        const std::vector<TitleObject>* objects = nullptr;
        const WorldBlock* world = nullptr;
        // The capture, the kept frame read (1 to 3; 4 none), the frame's draws and the title,
        // by which the draws the models draw are found; each may be missing.
        const SceneCapture* capture = nullptr;
        uint32_t depth = 4;
        const std::vector<DrawCmd>* draws = nullptr;
        TitleModule* title = nullptr;
        bool effectsPlaced = true; // debug.effects_placed is not "off"
        bool liveries = true;      // debug.liveries is not "off"
        // The console's video memory of the frame; none: the paints read no palettes.
        const uint16_t* vram = nullptr;
        size_t vramWords = 0;
        bool emittersOn = false; // the backend runs the body models' emitters
        float displayHeight = 240.0f;
        // The frame's world camera: the bodies' levels are judged from it and the trails
        // are seen from it.
        bool worldCamera = false;
        float cameraPosition[3] = {};
        float cameraForward[3] = {0, 0, 1};
    };

    void resolve(const Frame& frame);

    TitleClock clock;
    ObjectPlacer placer;
    WorldBodies bodies;

    std::vector<ObjectReport> reports;
    std::vector<ObjectModel> objectModels;
    std::vector<PlacedBody> bodyModels;
    std::vector<StationModel> stations;
    std::vector<std::string> attachmentTexts;
    std::vector<std::string> worldBodyTexts;
    std::vector<int32_t> modelIndex; // per object: its model in the frame's list, -1 none
    // Per object, what its paletted draws read: the palettes (their hashes, first seen
    // first), by which its package is chosen, and the texture windows with their uses.
    std::vector<std::vector<uint64_t>> objectKeys;
    std::vector<std::vector<ObjectWindow>> objectWindows;
    std::vector<std::vector<PaintArea>> objectSamples; // the windows as the paint reads them
    std::vector<FrameModel> models;
    int32_t attachedCount = 0;
    int32_t instancesDropped = 0;
    // Per draw: 1 when a model draws it, so the builder leaves it out. Per part: the draws
    // left out because a model's emitter draws that part, whose parts partMask holds.
    std::vector<uint8_t> drawnAsModel;
    std::array<int32_t, 22> replacedByPart{};
    uint32_t partMask = 0;
    uint32_t partMaskDrawn = 0;          // the builder's copy of partMask
    uint32_t firstDrawSlot = 0xFFFFFFFF; // the smallest draw slot of the frame's models
    // Per draw its part of the objects group (0 none), and per part its draws this frame.
    std::vector<uint8_t> commandPart;
    std::array<int32_t, 22> commandsByPart{};
    // Per part the captured vertices its routines made, and per vertex its part's anchor.
    PartVertexLists partVertices;
    std::vector<WorldBodyKey> worldBodyKeys;
    std::vector<EmitterModel> emitterModels;
    // The smoke parts of each body model's entry by its track, kept while a trail lives.
    std::map<uint32_t, uint32_t> partSmoke;
    EmitterOutput emitted;          // the frame's trail list, glows, flashes and lamps
    std::vector<SmokeTrail> trails; // the trails kept across frames, as they stand
    std::vector<TrailRecord> trailPuffs;
    std::vector<TrailRecord> trailRibbons;
    std::array<double, 3> trailOrigin{}; // where the trail records are placed from
    uint32_t trailCount = 0;             // the trails drawn this frame
    uint32_t trailsLeftOut = 0;          // records the caps kept out
    // Per frame model: how the GTE coloured the draws it stands for.
    std::vector<GteLightTally> lightTallies;
    double rate = 60.0;
    bool pal = false;
    // The frame's world block as the title wrote it, kept for the reports, and whether the
    // frame's objects held the game's time (paused).
    bool hasTitleWorld = false;
    WorldBlock titleWorld;
    std::string storesUnusable; // why the block read cannot be used; empty when it can
    bool paused = false;

    // The part of the objects group a draw is of, by the title: its own answer for the
    // command, else that of the link's first captured vertex; 0 for none.
    static uint32_t objectPart(const Frame& frame, const DrawCmd& command, const CaptureLink& link,
                               const CaptureFrame& captured);

private:
    // The parts of the frame's draws and the captured vertices of each part.
    void commandParts(const Frame& frame);
    // The palettes and texture windows each object's paletted draws read.
    void objectDraws(const Frame& frame, size_t objectCount);
    void attachAtNodes(const Frame& frame);
    // Appends the models hung at busy stations after the frame's other models, in station
    // order, while the backend's cap leaves room; each station's text says which package
    // drew it or that the cap left it out.
    void addStationModels(const Frame& frame);
    // The body models' emitters, the trails they feed and the trails' records.
    void runFrameEmitters(const Frame& frame);
    // The draws the object models draw, their draw slots and the reports' link counts.
    void linkDraws(const Frame& frame);
    const ObjectModel* carrierModel(int32_t objectId, int32_t* index = nullptr) const;

    const std::vector<TitleObject>* lastObjects = nullptr; // the frame's objects while resolving
};

} // namespace qv
