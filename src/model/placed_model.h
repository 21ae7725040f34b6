#pragma once

// One title object drawn as a model in one frame: the asset it draws, where it stands, how
// it is posed, the level of detail it draws (with a second level cross-faded in near a
// threshold), what its nozzles and motors show, and the console light the title shaded it
// with.

#include "model/aircraft_description.h"
#include "model/model_asset.h"
#include "model/model_draw.h"
#include "model/model_registry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct ModelPaint;
struct RecordedLight;
class TitleModule;

// The geometry engine's light as the title used it for a model, turned into world
// directions.
struct ConsoleLightBlock {
    uint8_t valid = 0;
    float lightMatrix[9] = {};  // one row a console light
    float colourMatrix[9] = {}; // one row of three a light
    float backColour[3] = {};
    int32_t spareIndex = -1;
    float modulation = 1.0f;
    uint8_t op = 0;
    int32_t opCount = 0;
    int32_t otherLightCount = 0;
    uint8_t differences = 0;
};

struct MotorRecord {
    float position[3] = {};
    float axis[3] = {};
    float radius = 0.0f;
    float value = 0.0f;
    const AircraftDescription::Motor* motor = nullptr;
};

// Where a model's level of detail is judged from: the camera's position and forward axis.
struct LodCamera {
    float position[3] = {};
    float forward[3] = {0, 0, 1};
};

struct LodChoice {
    int32_t level = 0;
    int32_t next = -1;
    float weight = 0.0f;
};

// The level for a projected size: thresholds falling, the first above the size naming the
// level; within a band of a threshold (its share of the size either way, in logarithm) the
// next level is cross-faded in with a smoothstep.
LodChoice pickLod(float size, const float* thresholds, int32_t thresholdCount, float band, int32_t levelCount);

struct PlacedModel {
    // A nozzle's cavity at a jet's exit, in model units.
    struct Nozzle {
        float position[3] = {};
        float axis[3] = {};
        float radius = 0.0f;
        float exit = 0.0f;
        float depth = 0.0f;
        float flame = -1.0f; // the index of the exhaust that feeds it, -1 for none
    };

    // An exhaust jet: its exit and axis in model units, then what the exhaust constants
    // take unchanged.
    struct Exhaust {
        float position[3] = {};
        float axis[3] = {};
        float exit = 0.0f;
        float radius = 0.0f;
        float depth = 0.0f; // the holders when above 0, else the nozzle's depth
        float flame = 0.0f;
        float gas = 0.0f;
        float kelvin = 0.0f;
        uint32_t gutters = 0;
        float phase = 0.0f;
        float rings[2] = {};
    };
    // What the placement and the paint keep of the model's look.
    struct Look {
        float scales[4] = {1, 1, 1, 1};
        std::vector<uint32_t> marks;
    };

    // A node carried into the world: its linear part and normal matrix row-major, the
    // translation relative to an origin, and the linear part's determinant.
    struct NodeWorld {
        double linear[9] = {};
        double translation[3] = {};
        double normal[9] = {}; // all zero when the linear part is singular
        double determinant = 0;
    };
    // Which of the exhaust effects the frame draws in the nozzles.
    struct CavityOptions {
        bool cavities = false;
        bool flames = false;
    };
    using Cavities = std::array<ModelDraw::Row, 6>;
    using Matrix = std::array<float, 16>; // column-major

    // Rows of four floats a node takes in the node matrix block: three of the world matrix,
    // three of the normal matrix, one of the node's parameters.
    static constexpr uint32_t kModelNodeRows = 7;
    static constexpr uint32_t kModelNodeNormals = 3;
    static constexpr uint32_t kModelNodeParams = 6;

    // The node matrix (column-major) through the model's placement, relative to origin.
    NodeWorld nodeToWorld(const double origin[3], const Matrix& node) const;
    // Fills out with every node's block of kModelNodeRows rows, relative to origin, and
    // returns the node count (1 for an asset without nodes, its block all zero).
    uint32_t nodeMatrices(const double origin[3], std::vector<float>& out) const;
    // Fills the per-draw constants of one draw item; rows it does not own keep their values.
    void drawConstants(const ModelAsset::Group& primitive, int32_t fadeMode, int32_t levelDrawn,
                       const Matrix& shadowMatrix, int32_t shadowSlice, float slotTexel, bool morphOn,
                       const std::vector<uint32_t>& widths, const std::vector<uint32_t>& heights,
                       const Cavities& cavities, ModelDraw& out) const;
    // The first two nozzles' cavities relative to origin, with their flames when asked.
    void drawCavities(const CavityOptions& options, const double origin[3], Cavities& out) const;
    // The model's bounding sphere in the world: its pieces' boxes through their nodes and
    // the model's placement.
    void bounds(double centre[3], double& radius) const;
    // Sets lod, lodNext and lodBlend from the model's size on screen: s the projection's
    // scale, d its divisor.
    void fitLod(const AircraftDescription& description, const LodCamera& camera, float s, float d);
    // The node's world matrix in the model's frame: the posed one when the model was posed,
    // else the asset's rest pose; false for a node the asset has not.
    [[nodiscard]] bool nodeMatrix(const std::string& node, std::array<double, 16>& out) const;
    // Records in consoleLight the setups recorded under the transform: the first is the
    // model's light, turned into world directions through the registry's axes and the
    // model's rotation; the others are counted with what differed. The title says which
    // other commands take no vertex colour.
    void takeConsoleLight(uint32_t transform, const std::vector<RecordedLight>& setups, const ModelRegistry::Axes& axes,
                          TitleModule* title);

    std::shared_ptr<const ModelAsset> asset;
    std::string name;
    // 0 drawn always; 1 or 2 a scenery alternate drawn only in the first or the second of
    // the two looks the backends choose between.
    uint8_t showKind = 0;
    uint64_t tag = 0;
    double position[3] = {};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // the world direction of each glTF axis, a row each
    float unitsPerMetre = 1.0f;
    std::vector<float> nodePoses; // 16 a node, column-major
    std::vector<float> morphWeights;
    std::vector<float> nodeFactors;     // 4 a node
    std::vector<float> materialFactors; // 4 a material
    int32_t lod = 0;
    int32_t lodNext = -1;
    float lodBlend = 0.0f;
    int32_t shadowLevel = -1;
    int32_t drawnFrom = -1; // the carrier's index in the frame's list
    int32_t slot = -1;
    std::shared_ptr<const ModelPaint> paint;
    float colourScale = 1.0f;
    uint8_t unlit = 0; // drawn with texture, vertex colour and colourScale only
    ConsoleLightBlock consoleLight;
    int64_t group = -1;
    std::vector<Nozzle> nozzles;
    std::vector<Exhaust> exhausts;
    std::vector<MotorRecord> motors;
    uint64_t id = 0; // the top byte the kind: 1 a title object's own model, 3 one hanging at a station
    Look look;
    uint64_t stamp = 0;
};

} // namespace qv
