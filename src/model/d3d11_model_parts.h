#pragma once

// The one loop that draws a placed model's draw items in the Direct3D 11 model passes, the
// device state it keeps between calls (the per-draw and material constant buffers, two
// banks of node-matrix buffers per model slot, the shadow slots, the blend states) and the
// textures of the model paints, uploaded on first use. The pass's programs, targets,
// depth state and frame constants are the caller's.

#include "model/d3d11_model_upload.h"
#include "model/model_asset.h"
#include "model/model_draw.h"
#include "model/paint_textures.h"
#include "platform/gfx/d3d11_context.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class D3D11ModelParts {
public:
    using View = plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>;
    using RasterPair = std::array<plat::gfx::Ref<plat::gfx::D3d11RasterizerState>, 2>;
    using Matrix = std::array<float, 16>; // column-major

    static constexpr uint32_t kSlots = 127;
    // Rows of the node-matrix buffer a node takes; the first three are its affine rows.
    static constexpr uint32_t kNodeRows = 7;
    static constexpr uint32_t kMaterialRows = 43;
    // Resource registers of the model programs.
    static constexpr uint32_t kMorphRegister = 107;
    static constexpr uint32_t kNodeRegister = 110;
    static constexpr uint32_t kDecalRegister = 109;
    static constexpr uint32_t kSlotRegister = 90;      // slots 0-12
    static constexpr uint32_t kHighSlotRegister = 111; // slots 13-15
    static constexpr uint32_t kDrawRegister = 5;
    static constexpr uint32_t kMaterialRegister = 6;

    // The passes that draw models, each with the items it draws.
    enum class Member : uint8_t { FloorMap = 1, FloorReflection, SelfShadow, Depth, Opaque, Wireframe, Glass };

    // The options of one call.
    struct PartPass {
        int32_t lodA = 0;
        int32_t lodB = -1; // the level faded to, -1 none
        bool mainPass = false;
        const RasterPair* rasterStates = nullptr; // same winding, reversed
        const RasterPair* twoSidedRasterStates = nullptr;
        const Matrix* shadowMatrix = nullptr;
        uint64_t* drawCount = nullptr;
        bool consoleBlend = false;
        bool baseOnly = false;
    };

    // The depth and opaque passes' filter: the depth pre-pass setting, whether it admits
    // masked materials, and the sub-pass being drawn (0 or 1).
    struct PassFilter {
        bool depthPrePass = false;
        bool masksInDepth = false;
        int subPass = 0;
    };

    // What the loop reads of the frame.
    struct PartFrame {
        int32_t view = 0; // 0 normal, 7 wireframe
        bool consoleLighting = false;
        float consoleBlendA = 0, consoleBlendB = 0; // both above 0.5 blend console-lit items
        bool mirrored = false;
    };

    // The console light a placed model carries.
    struct ConsoleLight {
        bool present = false;
        std::array<ModelDraw::Row, 3> lights{};  // directions, ambient in w
        std::array<ModelDraw::Row, 3> colours{}; // colour matrix, exponent in the first w
        bool hasFlat = false;
        ModelDraw::Row flat{}; // colour and blend
    };

    // What the loop reads of one placed model.
    struct PartModel {
        std::shared_ptr<const ModelAsset> asset;
        std::vector<float> weights; // the model's morph weights; empty: the meshes' defaults
        float fade = 0;
        float colourScale = 1;
        bool baseColourOnly = false;
        float scale = 1;
        int32_t livery = -1; // into the asset's livery sheets
        std::shared_ptr<PaintTextures> paint;
        ConsoleLight console;
        std::array<ModelDraw::Row, 6> lights{}; // its exhaust cavities
    };

    struct ShadowSlot {
        Matrix matrix{};
        float texel = 0;
    };

    // Makes the constant buffers and blend states; false with the sentence when refused.
    [[nodiscard]] bool start(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context, std::string& reason);

    // Writes the node matrices of the model in the slot into the slot's other bank and
    // turns to it, so a buffer a draw still reads is not written under it.
    [[nodiscard]] bool writeNodeMatrices(uint32_t slot, const std::vector<Matrix>& nodes, std::string& reason);

    // Draws the model's items that the member draws; `filter` serves the depth and opaque
    // members (none: no depth pre-pass), `glassItem` names the one item of the glass member.
    void drawParts(Member member, const PartFrame& frame, const PartModel& model, const ModelUpload& upload,
                   uint32_t slot, const PartPass& pass, const PassFilter* filter = nullptr, int32_t glassItem = -1);

    // The views of the paint's textures, uploaded on its first use; none while the paint is
    // absent or not made.
    const std::vector<View>* paintTextures(const std::shared_ptr<PaintTextures>& paint, uint64_t frame);

    void noteOnce(const std::string& text);

    // The paint cache's counts.
    struct PaintEntry {
        std::shared_ptr<PaintTextures> paint;
        std::vector<View> views;
        std::vector<uint8_t> present;
        double bytes = 0;
        uint64_t lastUsed = 0;
    };
    struct PaintCache {
        uint64_t uploaded = 0;
        double ms = 0;
        std::map<const PaintTextures*, PaintEntry> entries;
    };

    plat::gfx::D3d11Device* device = nullptr;
    plat::gfx::D3d11Context* context = nullptr;
    D3D11ModelCache models;
    PaintCache paints;
    std::array<ShadowSlot, 4> shadowSlots{};
    std::array<int32_t, kSlots> slotLights{}; // the light slot of each model slot, -1 none
    uint64_t frameNumber = 0;
    uint64_t triangles = 0;
    bool consoleRestricted = false;
    std::vector<std::string> notes;

private:
    bool drawsItem(Member member, const ModelAsset& asset, const ModelAsset::Group& group, int32_t fadeClass,
                   const PassFilter& filter) const;
    void fillConstants(const PartModel& model, const ModelUpload& upload, const ModelAsset::Group& group,
                       int32_t fadeClass, const PartPass& pass, uint32_t slot, bool morphs, ModelDraw& draw) const;
    void materialTextures(const ModelUpload& upload, const ModelAsset::MaterialInfo* material,
                          const std::vector<View>* painted, const PaintTextures* paint, bool baseOnly);

    plat::gfx::Ref<plat::gfx::D3d11Buffer> drawBuffer_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> materialBuffer_;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> defaultBlend_;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> consoleBlend_;
    std::array<std::array<plat::gfx::Ref<plat::gfx::D3d11Buffer>, kSlots>, 2> nodeBuffers_;
    std::array<std::array<View, kSlots>, 2> nodeViews_;
    std::array<uint8_t, kSlots> bank_{};
};

} // namespace qv
