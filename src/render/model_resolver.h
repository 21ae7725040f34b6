#pragma once

// Once a frame, which of the title's things are drawn as 3D models: every title object
// the title describes is placed or told why not, the station models its registry entry
// names are hung at the nodes of their carriers, the world's bodies are placed and may
// leave a station, and the objects a body stands for take its model. The title's clock
// and the memories of the models (packages chosen, controls, body tracks) live here
// across frames.

#include "render/object_placement.h"
#include "render/world_bodies.h"

#include <array>
#include <cstdint>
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

// A station of the title's world: the title object carrying it, its number in the
// carrier's registry entry, and whether the title shows its own attachment there.
struct WorldStation {
    int32_t carrier = -1;
    uint16_t number = 0;
    uint8_t busy = 0;
};

// What the title says of its world for the frame's models.
struct TitleWorldBlock {
    bool present = false;
    bool off = false;  // no body is placed
    bool stop = false; // no station is hung
    std::vector<WorldStation> stations;
    std::vector<WorldBodyRecord> bodies;
};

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
        const TitleWorldBlock* world = nullptr;
        // The capture, the kept frame read (1 to 3; 4 none), the frame's draws and the title,
        // by which the draws the models draw are found; each may be missing.
        const SceneCapture* capture = nullptr;
        uint32_t depth = 4;
        const std::vector<DrawCmd>* draws = nullptr;
        TitleModule* title = nullptr;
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
    std::vector<FrameModel> models;
    int32_t attachedCount = 0;
    int32_t instancesDropped = 0;
    // Per draw: 1 when a model draws it, so the builder leaves it out. Per part: the draws
    // left out because a model's emitter draws that part, whose parts partMask holds.
    std::vector<uint8_t> drawnAsModel;
    std::array<int32_t, 22> replacedByPart{};
    uint32_t partMask = 0;
    uint32_t firstDrawSlot = 0xFFFFFFFF; // the smallest draw slot of the frame's models

    // The part of the objects group a draw is of, by the title: its own answer for the
    // command, else that of the link's first captured vertex; 0 for none.
    static uint32_t objectPart(const Frame& frame, const DrawCmd& command, const CaptureLink& link,
                               const CaptureFrame& captured);

private:
    void attachAtNodes(const Frame& frame);
    // The draws the object models draw, their draw slots and the reports' link counts.
    void linkDraws(const Frame& frame);
    const ObjectModel* carrierModel(int32_t objectId, int32_t* index = nullptr) const;

    const std::vector<TitleObject>* lastObjects = nullptr; // the frame's objects while resolving
};

} // namespace qv
