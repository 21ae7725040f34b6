#pragma once
// What the model pass is told about one frame it draws into: the targets, the viewport and
// scissor of the picture, the frame's ModelFrame block, the placed models with their GPU
// copies and node rows, and the effects the world hands it.

#include "platform/gfx/d3d11_objects.h"
#include "render/model_pass/effect_flames.h"
#include "render/model_pass/shadow_slice_fit.h"
#include "render/model_pass/shadow_slice_reach.h"
#include "render/shaders/float4.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

class GpuTiming;
class ModelDrawFiller;
struct ModelExhaustBlock;
struct ModelFrame;
struct PlacedModelView;
struct PrimAtlasImage;
struct Streak;
struct TrailRecord;

// A model's mesh on the device: its 48-byte vertices and 32-bit indices, and its primitives.
struct D3D11ModelCopy {
    struct Primitive {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        int32_t material = -1; // into the placed model's material blocks; negative: the defaults
        bool transparent = false;
        bool cutOut = false;      // its material cuts texels out below its alpha cut-off
        bool cutAway = false;     // its material cuts every texel out: no pass but the wire draws it
        bool readsBehind = false; // its glass reads the picture behind it
        int32_t level = -1;       // the level of detail it belongs to; negative: every level
        uint32_t source = 0;      // its index among the asset's primitives
        uint32_t morphTargets = 0;
        // The node it hangs on (negative: none) and its vertices' box in that node's space.
        int32_t node = -1;
        std::array<float, 6> box{};
    };
    plat::gfx::Ref<plat::gfx::D3d11Buffer> vertices;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> indices;
    // The asset's morph stream (four floats a row), when it has one.
    plat::gfx::Ref<plat::gfx::D3d11Buffer> morph;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> morphView;
    std::vector<Primitive> primitives;
    NodeBoxes nodeBoxes; // where its vertices lie, for the self-shadow slices it may reach
    std::string name;    // the asset's, for the reports
    int32_t levels = 1;  // the asset's levels of detail
    // The asset's material textures by their index, and its liveries' sheets by the livery,
    // null where one could not be made.
    std::vector<plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>> textures;
    std::vector<plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>> liveries;
    // The material textures' sizes by their index (0 where the reference has no picture).
    std::vector<uint32_t> textureWidths, textureHeights;
};

// A material's sixteen texture slots as a primitive binds them; null slots are empty.
using D3D11MaterialViews = std::array<plat::gfx::D3d11ShaderResourceView*, 16>;

// One placed model of the frame as the pass draws it.
struct D3D11PlacedModel {
    const D3D11ModelCopy* copy = nullptr;              // none: the model has no asset or its upload failed
    std::span<const Float4> nodeRows;                  // seven rows a node, relative to the camera
    std::span<const std::array<Float4, 43>> materials; // ModelMaterial blocks
    std::span<const D3D11MaterialViews> materialViews; // the same materials' textures
    bool mirrored = false;
    int32_t level = 0;           // the level of detail drawn
    int32_t fadeLevel = -1;      // the level a cross-fade brings in, or -1
    int32_t lodLimit = 0;        // the level the floor's map and reflection draw
    int32_t shadowDrawLevel = 0; // the level its self-shadow is drawn from
    // Its bounding sphere in camera-relative world units, when its asset gives one, and the
    // model whose self-shadow slice it shares (-1: its own).
    bool hasBounds = false;
    std::array<double, 3> centre{};
    double radius = 0.0;
    int32_t sharesShadowWith = -1;
    // The centre of each of its copy's primitives from the eye: its box carried by its node
    // and the model's place (what the glass sort orders by).
    std::span<const std::array<double, 3>> partCentres;
    // Fills each primitive's per-draw block (its morph weights among it); none: the pass's
    // own block.
    const ModelDrawFiller* filler = nullptr;
    // The view it was placed from, whose colour scale, tints and console look each
    // primitive's block takes; none: the pass's own block.
    const PlacedModelView* view = nullptr;
};

struct D3D11ModelFrame {
    std::array<float, 4> viewport{};  // x, y, width, height
    std::array<int32_t, 4> scissor{}; // left, top, right, bottom
    uint32_t samples = 1;
    uint32_t shadowSide = kShadowMapSide; // the self-shadow slices' side in texels
    plat::gfx::D3d11RenderTargetView* colour = nullptr;
    plat::gfx::D3d11Texture2D* picture = nullptr;
    plat::gfx::D3d11RenderTargetView* layer = nullptr;
    plat::gfx::D3d11DepthStencilView* depth = nullptr;
    plat::gfx::D3d11ShaderResourceView* depthShaderView = nullptr;
    const ModelFrame* block = nullptr; // filled by the frame constants
    std::span<const uint8_t> studio;   // the ModelStudio block, uploaded and hashed each world run
    uint8_t lightingChoice = 1;        // 0 the stage's sky and sun, 1 the studio, 2 the furnace
    std::array<double, 3> eye{};       // the camera's position, world units
    uint8_t viewMode = 0;              // 0 normal, 7 wireframe, others debug views
    bool floorAsked = false;
    float floorHeight = 0.0f; // world y, for the floor's text
    bool exhaustsAsked = false;
    bool exhaustHazeAsked = false;
    // The switches the frame's look sets beside the floor and the exhausts: the floor's
    // reflection (with the floor), the edges and the lens blur over the picture, with the
    // lens's f-number and the camera's metres a unit for the lens's text.
    bool reflectionAsked = true;
    bool backdropAsked = false; // the lighting environment drawn behind the models
    // The backdrop photo behind the models, and laid over them by 1 - blend when the blend
    // is below 1; its name for the backdrop's text.
    plat::gfx::D3d11ShaderResourceView* photo = nullptr;
    bool photoOverAsked = false;
    float photoBlend = 1.0f;
    std::string photoName;
    bool edgesAsked = false;
    bool lensAsked = false;
    float fNumber = 0.0f;
    double metresPerUnit = 1.0;
    // One block a nozzle of the first 127 models, as the exhaust collector made them.
    std::span<const ModelExhaustBlock> exhausts;
    const std::vector<D3D11PlacedModel>* models = nullptr;
    // An inset's: one byte a model, set where the model takes node rows of its own (bank B).
    std::span<const uint8_t> insetFlags;
    // The streaks of the frame's view, or of an inset's own; none: no streak.
    const std::vector<Streak>* streaks = nullptr;
    // The frame's smoke puffs and ribbons, placed relative to the origin.
    const std::vector<TrailRecord>* puffs = nullptr;
    const std::vector<TrailRecord>* ribbons = nullptr;
    std::array<double, 3> effectOrigin{};
    std::span<const EffectFlame> flames;
    const PrimAtlasImage* atlas = nullptr; // the effects atlas the textured streaks read
    GpuTiming* timing = nullptr;           // the renderer's, whose probes the scopes stamp; none: untimed
};

} // namespace qv
