#pragma once
// The one record every draw of the Direct3D 12 backend goes through: programs, targets,
// fixed-function state, viewport and scissor, buffer views and the register slots b0-b10,
// t0-t127, u0-u3 and s0-s15, with change flags. Passes write its fields and raise the flag
// that goes with what they changed (targets, textures, samplers); the commit turns the
// record into command-list state, setting only what differs from what the open command
// list already has, and forgets all of that whenever the device layer has submitted.
// Targets, textures and programs are borrowed: a pass that frees one takes it out first.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"
#include "render/d3d12/pipelines/d3d12_program.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12Pipelines;

// A pass's saved bindings: b0-b10 addresses, t0-t127 textures and s0-s15 sampler words.
struct DrawBindings {
    uint64_t constants[D3D12Program::constantSlots] = {};
    D3D12Texture* textures[D3D12Program::textureSlots] = {};
    uint32_t samplers[D3D12Program::samplerSlots] = {};
};
static_assert(sizeof(DrawBindings) == 1176, "a pass's saved bindings are 1,176 bytes");

// The texture slots a program pair's table carries, and the same slots as runs.
struct TextureSlotList {
    std::vector<uint8_t> slots;
    std::vector<std::pair<uint32_t, uint32_t>> runs; // first slot, length
};
// Below binding tier 3 every slot up to the larger texture count; at tier 3 and above
// only the slots one of the programs reads.
TextureSlotList makeTextureSlotList(const D3D12Program* pixel, const D3D12Program* vertex, uint32_t bindingTier);

struct D3D12DrawState {
    using ExtraSet = std::array<D3D12Texture*, 4>;

    // Statistics for the renderer report.
    uint64_t ownSetCommits = 0;
    std::string failure; // why the last commit was refused
    uint64_t draws = 0;
    uint64_t refused = 0;
    uint64_t tablesWritten = 0;
    uint64_t tablesReused = 0;
    uint64_t sameSetAgain = 0;
    uint64_t dispatches = 0;
    uint64_t samplerRefused = 0; // sampler tables asked of a full heap
    // With timing on, the commit's three phases (barriers, the pipeline, the rest) and the
    // indexed draw's binding and call, in steady-clock nanoseconds.
    bool timing = false;
    uint64_t barrierNs = 0;
    uint64_t pipelineNs = 0;
    uint64_t bindingNs = 0;
    uint64_t callNs = 0;
    uint64_t timedDraws = 0;

    // What the next draw is made of.
    D3D12PipelineDesc desc;
    D3D12_DEPTH_STENCIL_DESC depthStencil;
    const D3D12Program* vertexProgram = nullptr;
    const D3D12Program* pixelProgram = nullptr; // in force
    const D3D12Program* pixelAsked = nullptr;
    D3D12Texture* variantTarget = nullptr; // draws into it take the asked program's variant
    ExtraSet ownSet{};
    std::unordered_map<uint32_t, const D3D12Program*> variants; // program id to six-output variant
    bool extraOutputs = false;
    D3D12Texture* directTarget = nullptr; // draws into it write the direct set themselves
    ExtraSet directSet{};
    const ExtraSet* setInForce = &ownSet;
    D3D12_BLEND_DESC blend;
    float blendFactor[4] = {1, 1, 1, 1};
    uint32_t stencilRef = 0;
    D3D12Texture* targets[3] = {};
    D3D12Texture* depthTarget = nullptr;
    uint32_t target0View = 0; // replaces target 0's own render-target view when not 0
    uint32_t depthView = 0;
    uint32_t defaultDepthFormat = DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    D3D12_VIEWPORT viewport{};
    D3D12_RECT scissor{};
    D3D12_VERTEX_BUFFER_VIEW vertexBuffer{};
    D3D12_INDEX_BUFFER_VIEW indexBuffer{};
    uint64_t constants[D3D12Program::constantSlots] = {};
    D3D12Texture* textures[D3D12Program::textureSlots] = {};
    D3D12Texture* unordered[D3D12Program::unorderedSlots] = {};
    uint32_t samplers[D3D12Program::samplerSlots] = {};
    bool targetsChanged = true;
    bool texturesChanged = true;
    bool samplersChanged = true;

    D3D12DrawState(D3D12Gpu& gpu, D3D12Pipelines& pipelines);
    D3D12DrawState(const D3D12DrawState&) = delete;
    D3D12DrawState& operator=(const D3D12DrawState&) = delete;

    // b0-b10 to 0, t0-t127 to none, s0-s15 to 0 (samplers changed only when one was set);
    // u0-u3 stay.
    void clearBindings();
    void clearTextures();
    void setBindings(const DrawBindings& bindings);
    // The constant, texture and sampler slots as they stand, for a pass to set back.
    DrawBindings bindings() const;
    // The blend of the next draws, and its factor (1, 1, 1, 1 without one).
    void setBlend(const D3D12_BLEND_DESC& state, const float* factor);
    // Stages the 80-byte image block (target, mode, texel, circle and box rows) at b0, at
    // least as large as any program's b0 block; the zero buffer when the ring has no room.
    void setImageConstants(uint32_t targetWidth, uint32_t targetHeight, float p0, float p1, float p2, float sourceWidth,
                           float sourceHeight, const float* record, float p3, float p4);
    // The binding tier the table rules follow in place of the device's (which is read
    // when a slot list is made, since the state is made before the device).
    void setBindingTier(uint32_t tier) { bindingTier_ = tier; }

    // Readies the open command list for the next draw. False, with the failure text, when
    // the pipeline is refused or the view ring has no room for the textures' table.
    [[nodiscard]] bool commit();
    // Commit, then the draw; a zero count draws nothing and is no refusal.
    [[nodiscard]] bool draw(uint32_t vertexCount, uint32_t firstVertex);
    [[nodiscard]] bool drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex);
    // The index buffer view onto the command list, unless the same view was set since the
    // list was opened; a draw that sets it itself must come through here.
    void applyIndexBuffer();
    [[nodiscard]] bool drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex, int32_t baseVertex,
                                   uint32_t firstInstance);
    // Runs the compute program over the groups with the bound constants, textures,
    // unordered views and samplers. Nothing for no program or no groups; false, counted,
    // with the failure text when its pipeline is refused or the view ring is full.
    [[nodiscard]] bool dispatchCompute(const D3D12Program* program, uint32_t x, uint32_t y, uint32_t z);
    // The table of the 16 samplers named (0: the device's default sampler) in the
    // shader-visible sampler heap, kept for the device's life. When the heap is full the
    // last table made is given again and a refusal is counted.
    D3D12_GPU_DESCRIPTOR_HANDLE samplerTable(const std::array<uint32_t, 16>& ids);
    uint32_t samplerTables() const { return samplerTablesNext_ / 16; }

    // The 80-byte image block as setImageConstants stages it.
    static std::array<float, 20> imageBlock(uint32_t targetWidth, uint32_t targetHeight, float p0, float p1, float p2,
                                            float sourceWidth, float sourceHeight, const float* record, float p3,
                                            float p4);

private:
    struct TableEntry {
        std::vector<uint64_t> signature;
        D3D12_GPU_DESCRIPTOR_HANDLE handle;
    };

    void beginList();
    void prepareDraw();
    void fillTargets();
    [[nodiscard]] bool bindTextures(uint32_t count);
    // The signature of a table of the pair's slots in the list; gives its hash before the
    // pair is folded in.
    uint64_t tableSignature(const D3D12Program* first, const D3D12Program* second, const TextureSlotList& list,
                            std::vector<uint64_t>& signature) const;
    [[nodiscard]] bool writeViewTable(const D3D12Program* first, const D3D12Program* second,
                                      const TextureSlotList& list, uint32_t count,
                                      const std::vector<uint64_t>& signature, uint64_t hash,
                                      D3D12_GPU_DESCRIPTOR_HANDLE& table);
    [[nodiscard]] bool unorderedTable(const D3D12Program* program, D3D12_GPU_DESCRIPTOR_HANDLE& table);
    D3D12_CPU_DESCRIPTOR_HANDLE nullView(uint8_t dimension, bool integer, uint16_t stride, bool raw);
    D3D12_CPU_DESCRIPTOR_HANDLE nullUnorderedView(uint8_t dimension, uint8_t kind, uint16_t stride, bool integer);
    [[nodiscard]] bool bindTargets();

    D3D12Gpu& gpu_;
    D3D12Pipelines& pipelines_;
    std::optional<uint32_t> bindingTier_;
    uint32_t bindingTier() const;
    uint64_t submissionSeen_ = UINT64_MAX;
    uint64_t rebindsSeen_ = 0;
    ID3D12PipelineState* graphicsPipeline_ = nullptr;
    ID3D12PipelineState* computePipeline_ = nullptr;
    uint64_t computeViewsSet_[D3D12Program::constantSlots] = {};
    std::unordered_map<uint64_t, TableEntry> unorderedTables_;
    D3D12PipelineDesc lastDesc_;
    uint64_t rootViewsSet_[D3D12Program::constantSlots] = {};
    std::unordered_map<uint64_t, TableEntry> tables_;
    std::vector<uint64_t> lastSignature_;
    const D3D12Program* slotPixel_ = nullptr;
    const D3D12Program* slotVertex_ = nullptr;
    bool slotListValid_ = false;
    TextureSlotList slotList_;
    uint64_t flushesAtBind_ = UINT64_MAX;
    bool listStateValid_ = false;
    D3D12_VIEWPORT setViewport_{};
    D3D12_RECT setScissor_{};
    float setBlendFactor_[4] = {};
    uint32_t setStencilRef_ = 0;
    D3D12_VERTEX_BUFFER_VIEW setVertexBuffer_{};
    std::optional<D3D12_INDEX_BUFFER_VIEW> setIndexBuffer_;
    bool extraWasOn_ = false;
    const ExtraSet* extraWas_ = nullptr;
    // Views with no resource, one per shape, and the one-texel target that stands for an
    // absent colour target between bound ones; kept for the device's life.
    std::unordered_map<uint32_t, D3D12Texture> nullViews_;
    D3D12Texture nullTarget_;
    std::map<std::array<uint32_t, 16>, D3D12_GPU_DESCRIPTOR_HANDLE> samplerTables_;
    uint32_t samplerTablesNext_ = 0;
};

} // namespace qv
