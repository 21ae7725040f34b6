#pragma once

// The title's objects drawn as models: for each object the title describes, the registry
// entry its model key names, the package chosen for the mode, the console's pose carried
// into the world and the identity that ties the model to itself across frames; or the
// sentence that says why it is not drawn as a model. Also the title's own clock, which the
// models' memories age by, and the backend's cap on models with an instance of their own.

#include "render/scene/model_catalogue.h"
#include "render/scene/placement_pose.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class ModelCatalogue;
class TitleModule;
struct RegistryEntry;
struct CaptureTransform;
struct TitleObject;

// The title's time in seconds, advanced by the console's frames and held while paused.
struct TitleClock {
    // Advances to the capture's frame counter; gives the step taken.
    double advance(uint64_t frame, bool pal, bool paused);

    uint64_t lastFrame = 0;
    bool valid = false;
    double seconds = 0.0;
};

// What the reports print of one title object.
struct ObjectReport {
    uint32_t id = 0;
    uint64_t modelKey = 0;
    std::string entry;
    std::string package;
    std::string reason;
    uint8_t withValues = 0;
    uint8_t paused = 0;
    uint32_t scaleLevel = 0;
    std::vector<std::pair<std::string, float>> values;
    float screenGap = -1.0f; // pixels between the title's exact place and the GTE's
    bool placed = false;
    // The object's draws its model draws: by a linked link, or matched by coordinates.
    uint32_t linkedExactly = 0;
    uint32_t linkedByCoordinates = 0;
    std::vector<std::pair<std::string, float>> controls; // each control of its package as posed
    std::string consoleLight;                            // the light the title shaded it with
    std::string paint;    // how its package was chosen among several by the palettes it read
    std::string source;   // where the paint it wears came from
    std::string depthCue; // how the GTE coloured its corners
};

// The level of detail a model draws, and the level cross-faded in with its weight.
struct ModelLevel {
    int32_t level = 0;
    int32_t fadeLevel = -1;
    float fade = 0.0f;
    int32_t shadowLevel = -1; // the level its shadows and reflections are drawn from; -1 none
};

// One object's model as placement made it: what the model side poses, lights and paints.
struct ObjectModel {
    uint32_t object = 0; // the object's index in the frame
    uint64_t identity = 0;
    std::string entry;
    std::string package;
    ModelPose pose;
    uint64_t controls = 0;        // the key of its control memory
    bool restartControls = false; // advanced with 0 seconds and started again
    ModelLevel level;
    uint8_t lightOp = 0; // the GTE operation the title lit it with; 0 not lit by the GTE
    std::vector<ModelEmitter> emitters;
    std::vector<PlacedExhaust> exhausts;
    std::shared_ptr<const ModelPaintView> paint; // none: the package's own
    int32_t livery = -1;
    std::shared_ptr<const ModelDrawFiller> filler; // the package's, for its draw blocks
};

class ObjectPlacer {
public:
    struct Frame {
        ModelCatalogue* catalogue = nullptr;
        int32_t mode = 0;             // 0 console, 1 modern, 2 advanced
        const char* reason = nullptr; // why no object may be drawn as a model this frame
        bool axesGiven = false;
        ObjectAxes axes;
        float metresPerUnit = 0.0f;
        size_t modelLimit = 0;
        const std::vector<CaptureTransform>* transforms = nullptr;
        TitleModule* title = nullptr; // says which GTE commands take no vertex colour
        double seconds = 0.0;
        double step = 0.0;            // the title's seconds since the last frame
        float displayHeight = 240.0f; // the capture's display height
        // Per object, the palettes its draws were read through; none: no palette known.
        const std::vector<std::vector<uint64_t>>* palettes = nullptr;
        // Per object, the texture windows its draws sampled, by which it is painted.
        const std::vector<std::vector<PaintArea>>* samples = nullptr;
        bool liveries = true; // debug.liveries is not "off"
        // The console's video memory of the frame, its samples' palettes read there.
        const uint16_t* vram = nullptr;
        size_t vramWords = 0;
    };

    // The object's report; the model appended to models when it is drawn as one.
    void place(const Frame& frame, const std::vector<TitleObject>& objects, uint32_t index, ObjectReport& report,
               std::vector<ObjectModel>& models);

    // The package names an entry offers in the mode, the first the preferred one.
    static std::vector<std::string> packageNames(const RegistryEntry& entry, bool advanced);

    // Scene parts the frame leaves out because models draw them (their exhausts); gathered
    // over the frame's placements, emptied by the caller.
    uint32_t leftOutParts = 0;

private:
    struct Choice {
        std::string package;
        double time = -1.0;
    };
    struct Controls {
        double last = -1.0;
        std::vector<float> values;
        // The turn the object was last placed at, while it has not turned past the
        // console's rounding of it.
        std::array<float, 9> turn{};
        bool turned = false;
    };
    std::string pickPackage(const Frame& frame, const RegistryEntry& entry, const TitleObject& object, uint32_t index,
                            std::string& paint);

    std::map<std::pair<uint64_t, uint32_t>, Choice> choices;
    std::map<uint64_t, Controls> controls;
};

// The report's words for the console light a model was lit with.
std::string consoleLightText(const ModelPoseAnswer& answer);

// Keeps an instance of their own for the first cap models that have one and an asset; the
// rest, and models sharing an instance that lost it, get -2. Gives how many were dropped.
int32_t capInstances(std::vector<int32_t>& instanceOf, const std::vector<bool>& hasAsset, uint32_t cap);

} // namespace qv
