#pragma once

// Everything a model package's aircraft.txt says: its scalar settings, the console light,
// one list per kind of record, and the warnings its reading raised. A plain value: copies
// are deep (the folder source is shared, and reads the same files).

#include "model/package_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct AircraftDescription {
    struct ConsoleLight {
        bool set = false;
        float lights[9] = {};  // the light matrix, one row a light, in world axes
        float colours[9] = {}; // the light colour matrix
        float back[3] = {};
        int32_t sunRow = -1; // the row of `lights` that is the sun
        float power = 1.0f;  // the modulation of the console's shading, 1 to 128
    };
    struct Control {
        std::string name;
        float lo = 0.0f;
        float hi = 1.0f;
        float rest = 0.0f;
        bool hasGear = false;
        float gear = 0.0f;
        bool hasOpen = false;
        float open = 0.0f;
    };
    struct Part {
        std::string node;
        float axis[3] = {1, 0, 0}; // as written, not normalised
        float lo = -30.0f;
        float hi = 30.0f;
        float rest = 0.0f;
        bool hasDown = false;
        float down = 0.0f;
        bool hasOpen = false;
        float open = 0.0f;
        std::string morph;
        std::string drive;
    };
    struct Schedule {
        std::string target;
        std::string source;
        float lag = 0.0f;        // seconds while the target rises
        float fallingLag = 0.0f; // seconds while it falls
        float rate = 0.0f;       // the largest share of the range a second; 0 no limit
        std::vector<float> inputs;
        std::vector<float> outputs;
    };
    struct Preset {
        std::string name;
        std::vector<std::string> controls;
        std::vector<float> values;
    };
    enum DriveKind : uint8_t { Rot = 0, Move = 1, Parameter = 2, Morph = 3 };
    struct Drive {
        // The drive's table at x.
        float valueAt(float x) const;

        std::string target;
        std::string parameter;
        std::string control;
        uint8_t kind = Rot;
        float axis[3] = {1, 0, 0};
        std::vector<float> inputs;
        std::vector<float> outputs;
    };
    struct Livery {
        std::string name;
        std::string path;
        bool isFolder = false;
        std::vector<std::string> select;
        std::vector<uint64_t> paletteHashes;
    };
    struct Light {
        std::string name;
        float position[3] = {0, 0, 0};
        float colour[3] = {1, 1, 1};
        float value = 1.0f;
    };
    struct Lamp {
        std::string name;
        std::string node;
        std::string table;
        std::string control;
        float position[3] = {0, 0, 0};
        float axis[3] = {0, 0, 1};
        float up[3] = {0, 1, 0};
        float size[2] = {0, 0};
        float colour[3] = {1, 1, 1};
        float reach = 0.0f;
        std::vector<float> inputs;
        std::vector<float> candelas;
    };
    struct Nozzle {
        std::string name;
        float position[3] = {0, 0, 0};
        float radius = 0.0f;
        float axis[3] = {0, 0, -1};
        float depth = 0.0f;
        std::string exitControl;
        std::vector<float> exitInputs;
        std::vector<float> exitOutputs;
        float holders = 0.0f;
        uint32_t gutters = 0;
        float phase = 0.0f;
        std::vector<float> rings;
        std::string flameControl;
        std::string gasControl;
        float kelvin = 940.0f;
    };
    struct Motor {
        // The effect values in world units: every length times k (world units a metre).
        struct WorldParams {
            float puffSpacing = 0.0f;
            float puffSize[2] = {};
            float puffLife[2] = {};
            float puffGrowth = 1.0f;
            float puffDrift = 0.0f;
            float puffDrag = 0.0f;
            float puffOpacity = 1.0f;
            float wispRate = 0.0f;
            float wispBack = 0.0f;
            float wispSize[2] = {};
            float wispLife[2] = {};
            float wispGrowth = 1.0f;
            float wispDrift = 0.0f;
            float wispOpacity = 1.0f;
            float ribbonSpacing = 0.0f;
            float ribbonWidth = 0.0f;
            float ribbonLife = 0.0f;
            float ribbonOpacity = 1.0f;
            bool hasConsole = false;
            float consoleColour[3] = {1, 1, 1};
            int32_t consoleCount = 0;
            float consoleTimes[8] = {};
            float consoleValues[8] = {};
            float unitsPerMetre = 1.0f;
        };

        // The smoke settings this motor lays its trail with, at the model's scale k (world
        // units a metre): its distances and sizes scaled, its times, shares and colours as
        // given.
        WorldParams worldParams(float k) const;

        std::string name;
        float position[3] = {0, 0, 0};
        float radius = 0.0f;
        float axis[3] = {0, 0, -1};
        std::string control;
        float flameLength = 0.0f;
        float flameColour[3] = {0, 0, 0};
        float lightColour[3] = {0, 0, 0};
        float lightTime = 0.0f;
        float lightReach = 0.0f;
        float puffSpacing = 0.0f;
        float puffSize[2] = {0, 0};
        float puffLife[2] = {0, 0};
        float puffGrowth = 1.0f;
        float puffDrift = 0.0f;
        float puffDrag = 0.0f;
        float puffOpacity = 1.0f;
        float wispRate = 0.0f;
        float wispBack = 0.0f;
        float wispSize[2] = {0, 0};
        float wispLife[2] = {0, 0};
        float wispGrowth = 1.0f;
        float wispDrift = 0.0f;
        float wispOpacity = 1.0f;
        float ribbonSpacing = 0.0f;
        float ribbonWidth = 0.0f;
        float ribbonLife = 0.0f;
        float ribbonOpacity = 1.0f;
        bool hasConsole = false;
        float consoleColour[3] = {1, 1, 1};
        float consoleTimes[8] = {};
        float consoleValues[8] = {};
        int32_t consoleCount = 0;
    };
    struct Compare {
        std::string name;
        std::string path;
        float unitsPerMetre = 0.0f;
        float colourScale = 1.0f;
        bool unlit = false;
    };

    std::string folder;
    std::shared_ptr<const PackageSource> source;
    uint32_t version = 0;
    std::string name;
    std::string gltf;
    float unitsPerMetre = 0.0f; // 0 or below: the stage's own units
    float origin[3] = {0, 0, 0};
    float colourScale = 1.0f;
    ConsoleLight consoleLight;
    std::vector<uint64_t> palettes;
    float lodThresholds[7] = {0.4f, 0.15f, 0.05f, 0.015f, 0, 0, 0};
    int32_t lodCount = 4;
    float lodBand = 0.12f;
    int32_t shadowLevel = -1;
    float texelDensity = 512.0f;
    float decalTexelDensity = 512.0f;
    std::vector<Part> parts;
    std::vector<Control> controls;
    std::vector<Schedule> schedules;
    std::vector<Preset> presets;
    std::vector<Drive> drives;
    std::vector<Livery> liveries;
    std::vector<Light> lights;
    std::vector<Nozzle> nozzles;
    std::vector<Motor> motors;
    std::vector<Lamp> lamps;
    std::vector<Compare> compares;
    std::string stage;
    std::string decalLayer;
    std::vector<std::string> warnings;

    // Moves the control values (one a control) toward their schedules over seconds; snap
    // sets them at their goals. Does nothing for a list shorter than the controls.
    void advanceSchedules(std::vector<float>& values, float seconds, bool snap) const;
    // The world units a metre the model is drawn at: its own, else the frame's (1 / metres
    // a unit); 0 when neither says.
    float effectiveUnitsPerMetre(double frameMetresPerUnit) const;
};

// For each schedule of the description, the indices of its target and its source control
// (-1 for a name no control has; of two controls of one name the later).
std::vector<std::pair<int32_t, int32_t>> scheduleControls(const AircraftDescription& description);

// A parameter drive's parameter: "emissive_strength" 0, "temperature" 1, "heat" 2, else -1.
int32_t driveParameterIndex(const std::string& name);

// Reads the package's aircraft.txt into description (reset first). False, with the reason
// when one is given, for a missing file, a failed read, a version other than 1, or a file
// that names no version or no gltf; every fault of a single line is a warning instead.
[[nodiscard]] bool readAircraftTxt(AircraftDescription& description, const std::shared_ptr<const PackageSource>& source,
                                   std::string* reason);

// Reads a word as a float, stored in out in every case; true when the whole word was read
// and the value is not negative (an empty word gives 0 and true).
[[nodiscard]] bool parseNonNegative(const std::string& word, float& out);

} // namespace qv
