#pragma once
// What both backends' model passes read of the frame's models, as the model packages lend
// them for a frame: the assets with their primitives, materials, textures and liveries, the
// placed models with their paint and console lighting, the per-draw filler, the exhausts and
// the frame's ray-tracing asks.

#include "render/model_pass/model_material.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv {

// One primitive of an asset: a run of indices with its material and level.
struct ModelPrimitiveView {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int32_t material = -1; // into the asset's materials; negative for none
    int32_t level = -1;    // negative for every level
    bool winding = false;  // drawn with the second description of a pair when it differs from the model's
    uint32_t morphTargets = 0;
    int32_t variant = -1;       // negative: shown in every variant
    int32_t node = -1;          // the node it hangs from; negative for none
    bool paintSheet = false;    // it takes the paint sheet
    std::array<float, 6> box{}; // its vertices' box: least x, y, z, then greatest
    bool vertexColours = false; // it carries vertex colours, which the placed model's colour scale scales
};

// What the primitive draws read of a material.
struct ModelMaterialView {
    bool masked = false;
    bool glass = false;
    bool doubleSided = false;
    bool readsBehind = false; // its glass reads the picture behind it
    uint8_t consoleLook = 0;  // 1 lit by the console's lighting, 2 the console's flat colour
    int32_t picture = -1;     // into the copy's material textures; negative for none
    // The console's own picture its alternate form draws as the base colour; negative for none.
    int32_t alternatePicture = -1;
    // It follows one of the frame's four light channels by its weight (scenery tints it).
    bool followsChannel = false;
    int32_t channel = 0;
    float channelWeight = 0.0f;
    // Two rows of an affine map of the texture coordinates.
    std::array<float, 6> mapping{1, 0, 0, 0, 1, 0};
    int32_t sampler = 0;
    bool nearest = false;
    std::array<float, 4> factors{1, 1, 1, 1};
    bool skipRays = false; // the packages leave its primitives out of the rays
    bool lamp = false;     // an emissive lamp
    // Left out of the lit calls always, or when the model is lit by the console's light;
    // its lit calls' class (0 the first, 1 the second, left out on a pinned model).
    bool skipLit = false;
    bool skipConsoleLit = false;
    uint8_t litClass = 0;
};

// A texture the model packages prepared ahead of the frame: kind 0 RGBA8, 1 BC7, 2 BC5,
// its levels' bytes largest first. Not ready without a size or a level.
struct ModelTextureImage {
    uint8_t kind = 0;
    bool srgb = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::span<const uint8_t>> levels;
    bool ready() const { return width != 0 && height != 0 && !levels.empty(); }
};

// One of an asset's material texture references: the name of the asset's image it names
// (its path when it has no name; empty when it names none) and its prepared texture.
struct ModelTextureRefView {
    std::string image;
    ModelTextureImage prepared;
};

// One of an asset's liveries: its name, its image's name and its prepared sheet; the size
// of its picture (0, 0 when the picture holds no pixels) and the size it states.
struct ModelLiveryView {
    std::string name;
    std::string image;
    ModelTextureImage sheet;
    std::array<uint32_t, 2> pictureSize{};
    std::array<uint32_t, 2> statedSize{};
};

// The per-draw block (448 bytes, the programs' ModelDraw at b5) as the pass hands it to
// whoever fills it.
using ModelDrawBlock = std::array<float, 112>;

// What the pass hands the filler of one primitive's block: the primitive, its role and the
// level drawn, the self-shadow record chosen (its matrix; the slot's shadow index and the
// record's texel size, 0 without an index), whether the copy's morph rows can be read, the
// copy's picture sizes, and the origin the node rows are taken from (the eye) with whether
// the frame draws the nozzles' cavities and their flames.
struct ModelDrawContext {
    size_t primitive = 0;
    int32_t role = 0;
    int32_t level = 0;
    const std::array<float, 16>* shadow = nullptr;
    int32_t shadowIndex = -1;
    float shadowTexel = 0.0f;
    bool morphView = false;
    std::span<const uint32_t> widths{};
    std::span<const uint32_t> heights{};
    std::array<double, 3> origin{};
    bool cavities = false;
    bool flames = false;
};

// Fills a primitive's per-draw block, and the node rows the pass hands the GPU, from the
// placed model it belongs to; lent by the model packages for the frame.
class ModelDrawFiller {
public:
    virtual ~ModelDrawFiller() = default;
    virtual void fillDraw(const ModelDrawContext& context, ModelDrawBlock& block) const = 0;
    // Replaces rows with every node's seven rows of four floats from origin (its world
    // matrix, its normal matrix, its parameters) and gives the node count; 0, rows emptied,
    // for a filler that holds no nodes (the pass then draws the model as one node at its
    // place).
    virtual uint32_t fillNodes(const std::array<double, 3>& origin, std::vector<float>& rows) const
    {
        static_cast<void>(origin);
        rows.clear();
        return 0;
    }
};

// What the pass reads of a model asset, lent by the model packages for the frame.
struct ModelAssetView {
    static constexpr size_t vertexBytes = 48;

    uint64_t serial = 0; // the asset's identity, the key of its GPU copy
    std::string name;
    std::span<const uint8_t> vertices; // vertexBytes a vertex
    std::span<const uint32_t> indices;
    std::span<const float> streamRows; // four floats a row: the morph deltas
    std::span<const ModelPrimitiveView> primitives;
    std::span<const ModelMaterialView> materials;
    // The materials in full, one a material (their slots into textures); empty: each view's
    // factors and picture on the glTF defaults.
    std::span<const ModelMaterialPart> materialParts;
    std::span<const ModelTextureRefView> textures;
    std::span<const ModelLiveryView> liveries;
    int32_t paintSheetMaterial = -1;    // negative for none
    std::span<const float> emitterRows; // 14 floats an emitter
    int32_t levels = 1;                 // its levels of detail
    uint32_t nodes = 0;                 // its node count; 0: one past the highest node a primitive names
};

// A placed model's paint as the model packages made it: whether it is painted yet, and
// its painted pictures prepared as textures.
struct ModelPaintView {
    bool painted = false;
    std::vector<ModelTextureImage> pictures;
};

// A placed model's console lighting, drawn for materials of the console's look: three light
// rows and the back colour, three colour rows and the lighting exponent, and the flat colour
// with its weight when it has one.
struct ModelConsoleLight {
    std::array<std::array<float, 3>, 3> lightRows{};
    std::array<float, 3> back{};
    std::array<std::array<float, 3>, 3> colourRows{};
    float exponent = 0.0f;
    bool hasFlat = false;
    std::array<float, 4> flat{};
};

// Whether a body of this kind moves: the title's objects, the world's bodies and their
// attachments do, unless they are held still.
constexpr bool movingBodyKind(uint8_t bodyKind, bool still)
{
    return bodyKind >= 1 && bodyKind <= 3 && !still;
}

// One of the frame's placed models as the pass sees it; no asset for a model that has none.
struct PlacedModelView {
    // Where the model of the same identity stood in the frame drawn before, as the frame's
    // object list carried it: its position, basis (column after column) and scale.
    struct PreviousPose {
        bool valid = false;
        std::array<double, 3> position{};
        std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
        float scale = 1.0f;
    };

    const ModelAssetView* asset = nullptr;
    const ModelDrawFiller* filler = nullptr; // none: the blocks keep their defaults
    bool mirrored = false;                   // its transform turns the winding over
    int32_t level = 0;                       // the level of detail drawn
    int32_t shadowLevel = -1;                // the level its shadows and reflections draw; negative for none
    int32_t fadeLevel = -1;                  // the level a cross-fade brings in, or -1
    float fade = 0.0f;                       // how far the cross-fade has gone, 0 to 1
    std::array<int32_t, 2> variants{};       // a primitive of either variant is shown
    bool keepGlassOut = false;               // its glass stays out of the glass list while traced shadows are on
    std::span<const std::array<double, 3>> nodeCentres{}; // its nodes' box centres in the world
    int32_t livery = -1;                                  // the livery it wears; negative for none
    std::shared_ptr<const ModelPaintView> paint{};        // none: not painted
    const ModelConsoleLight* console = nullptr;           // none: it has no console lighting
    // 0 drawn in both looks; 1 or 2 a scenery alternate shown only in that look (viewShowKind).
    uint8_t showKind = 0;
    // Its place: position in the world, basis (its axes in the world, column after column)
    // and scale.
    std::array<double, 3> position{};
    std::array<float, 9> basis{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1.0f;
    int32_t parent = -1;                  // the placed model it is attached to; -1 a root
    PreviousPose previous;                // its pose the frame drawn before, for its motion
    std::array<double, 3> sphereCentre{}; // its bounding sphere in the world
    double sphereRadius = 0.0;
    // The box its sphere is fitted around, in its own space before its place (least x, y, z,
    // then greatest); boxed is false where no box holds it (no asset, no parts, or a part
    // whose morph targets move its vertices out of their box).
    std::array<double, 6> box{};
    bool boxed = false;
    // Its node matrices from the frame's origin, seven float4 rows a node, and the frame
    // before's (empty: the same as now).
    std::span<const float> nodeRows{};
    std::span<const float> previousNodeRows{};
    std::string name{};  // empty: the asset's name stands for it
    bool unlit = false;  // drawn with its texture and vertex colour only
    bool pinned = false; // treated as not moving
    // Its identity's kind: 1 a title object's model, 2 a body of the world, 3 an attachment;
    // any other (the stage's scenery) stands still.
    uint8_t bodyKind = 0;
    // The multiplier of its vertex colours, and whether its materials of a console look draw it.
    float colourScale = 1.0f;
    uint8_t consoleLook = 0;
    // The console draw it takes its place at in the frame's order; all ones: none.
    uint32_t drawSlot = 0xFFFFFFFF;
    // One multiplier a material of its asset for the material's node row; empty: none.
    std::vector<std::array<float, 4>> materialTints{};

    bool movingBody() const { return movingBodyKind(bodyKind, pinned); }
    // The level the floor's map and its reflection draw it at: one coarser than it draws
    // without a shadow level, else the coarser of the two; never past its asset's last level.
    int32_t lodLimit() const;
    // The level its self-shadow is drawn from: its shadow level, never past its asset's last
    // level, else the level it draws.
    int32_t shadowDrawLevel() const;
};

// One exhaust of the frame's models, positions from the eye: the programs' ModelExhaust
// block at b9 (meExit, meAxis, meU, meV, meFlame, meJet, meGas, meHaze, mePlume, meHolder).
struct ModelExhaust {
    std::array<std::array<float, 4>, 10> rows{};

    float peakKelvin() const { return rows[4][1]; }
    float airKelvin() const { return rows[6][0]; }
    float gasKelvin() const { return rows[6][1]; }
};

// The frame's ray-tracing asks, each already held to what the device can trace (DXIL
// programs with inline ray queries, or no queries at all, whose rays the programs walk
// themselves), and the settings that go with them as they were read.
struct ModelRayAsks {
    bool shadows = false;     // renderer.rt_shadows
    bool occlusion = false;   // renderer.rt_ao
    bool reflections = false; // renderer.rt_reflections
    bool gi = false;          // renderer.rt_gi
    bool pathTracing = false; // renderer.path_tracing in force
    int32_t shadowRays = 16;  // debug.rt_shadow_rays
    int32_t occlusionRays = 4;
    int32_t giRays = 256;
    int32_t giPixelRays = 2;
    float reflectRoughness = 0.0f;

    bool any() const { return shadows || occlusion || reflections || gi || pathTracing; }
};

// " (from level S)" when the model's description gives its shadows a level (S the level its
// self-shadow is drawn from); empty when it gives none.
std::string shadowLevelNote(const PlacedModelView& model);

// "not drawn: " and why the models cannot be drawn into this frame, or empty.
std::string modelFrameRefusal(bool depthOn, bool cameraPositioned, float lensH, const std::string& cameraSource);

} // namespace qv
