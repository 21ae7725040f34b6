#pragma once

// The bodies of the title's world drawn as models: each body the title describes by its
// world pose and registry key is drawn with its entry's package; a body that shows up next
// to a station of another model first sits at the station and then moves onto its own path
// over the entry's leave time. A body's track (when it appeared, whether at a station) is
// kept across frames.

#include "base/frame_change.h"
#include "core/world_block.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/object_placement.h"
#include "render/scene/placement_pose.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv {

class ModelCatalogue;

// A station's model as the frame hung it: whether it was hung, whether its attachment is
// shown (then it takes no body), the carrying object's id and where it stands.
struct StationPlace {
    bool valid = false;
    bool shown = false;
    int32_t carrier = -1;
    ModelPose pose;
};

struct BodyTrack {
    uint64_t key = 0;
    float share = 0.0f;
    double start = 0.0;
    double last = -1.0; // never
    uint32_t id = 0;
    bool stationFound = false;
    int32_t station = -1;
    int32_t carrier = -1;
    double offset[3] = {}; // the station from the body, in the carrier's axes
    Rows3 turn{};          // body onto station, in the carrier's axes
};

struct PlacedBody {
    int32_t number = 0;
    uint64_t identity = 0;
    std::string entry;
    std::string package;
    ModelPose pose;
    ModelLevel level;
    std::vector<ModelEmitter> emitters;
    std::vector<PlacedExhaust> exhausts;
    uint32_t parts = 0;                            // its entry's scene parts
    std::shared_ptr<const ModelDrawFiller> filler; // the package's, for its draw blocks
};

class WorldBodies {
public:
    struct Frame {
        ModelCatalogue* catalogue = nullptr;
        int32_t mode = 0; // 0 console, 1 modern, 2 advanced
        const char* reason = nullptr;
        bool cameraKnown = true;
        double seconds = 0.0;
        float metresPerUnit = 0.0f;
        size_t modelsHeld = 0;
        size_t modelLimit = 0;
        const std::vector<StationPlace>* stations = nullptr;
        // The carrying object's model by the object's id; null when it is not drawn.
        std::function<const ModelPose*(int32_t)> carrier;
        // The frame's world camera, by which the bodies' levels of detail are judged: its
        // place, its forward axis, the lens of the frame's first transform and the display.
        float cameraPosition[3] = {};
        float cameraForward[3] = {0, 0, 1};
        float lens = 0.0f;
        float displayHeight = 240.0f;
    };

    // Places up to 32 bodies: texts gets one sentence a body, out the models placed.
    void placeBodies(const Frame& frame, const std::vector<StoreBody>& bodies, std::vector<PlacedBody>& out,
                     std::vector<std::string>& texts);
    // Restarts or continues the body's track and, while it leaves a station, moves and turns
    // its pose toward the station's and writes where it is into the text.
    void leaveStation(const Frame& frame, const StoreBody& body, float leaveSeconds, float reach, ModelPose& pose,
                      std::string& text);

    std::map<int32_t, BodyTrack> tracks;
    uint32_t counter = 0;
};

} // namespace qv
