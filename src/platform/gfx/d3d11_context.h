#pragma once
// The Direct3D 11 stand-in's immediate context. It keeps what is bound and gives it back
// through its getters; it performs maps, writes, copies, resolves and clears on the
// resources' memory at once; and it checks each draw and dispatch against the bound
// state (a missing program, an empty slot a program reads, a resource bound for output
// and for reading at once), recording the ones that pass with a snapshot of that state.
// A call it turns down leaves a message with the device.

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/recorder.h"
#include "platform/gfx/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv::plat::gfx {

class D3d11CommandList;
struct D3d11Clear;

inline constexpr uint32_t kConstantSlots = 14;
inline constexpr uint32_t kResourceSlots = 128;
inline constexpr uint32_t kSamplerSlots = 16;
inline constexpr uint32_t kTargetSlots = 8;
inline constexpr uint32_t kUnorderedSlots = 8;
inline constexpr uint32_t kVertexSlots = 16;
inline constexpr uint32_t kStageCount = 6;

// What one program stage has bound.
struct D3d11StageState {
    Ref<D3d11Shader> shader;
    std::array<Ref<D3d11Buffer>, kConstantSlots> constants;
    std::array<Ref<D3d11ShaderResourceView>, kResourceSlots> resources;
    std::array<Ref<D3d11SamplerState>, kSamplerSlots> samplers;
};

struct D3d11VertexBinding {
    Ref<D3d11Buffer> buffer;
    uint32_t stride = 0;
    uint32_t offset = 0;
};

// Everything bound to the pipeline: what the getters answer and what a record keeps.
struct D3d11BoundState {
    Ref<D3d11InputLayout> inputLayout;
    D3d11Topology topology = D3d11Topology::Undefined;
    std::array<D3d11VertexBinding, kVertexSlots> vertexBuffers;
    Ref<D3d11Buffer> indexBuffer;
    Format indexFormat = DXGI_FORMAT_UNKNOWN;
    uint32_t indexOffset = 0;
    std::array<Ref<D3d11RenderTargetView>, kTargetSlots> renderTargets;
    Ref<D3d11DepthStencilView> depthStencil;
    std::array<Ref<D3d11UnorderedAccessView>, kUnorderedSlots> pixelUnordered;
    std::array<Ref<D3d11UnorderedAccessView>, kUnorderedSlots> computeUnordered;
    Ref<D3d11BlendState> blend;
    std::array<float, 4> blendFactor = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t sampleMask = 0xFFFFFFFF;
    Ref<D3d11DepthStencilState> depthStencilState;
    uint32_t stencilReference = 0;
    Ref<D3d11RasterizerState> rasterizer;
    std::vector<D3d11Viewport> viewports;
    std::vector<D3d11Rect> scissors;
    // The argument buffer of an indirect call, in a record only.
    Ref<D3d11Buffer> arguments;

    const D3d11StageState& stage(ShaderStage s) const;
    // The stage to change. The stages are shared between a state and its copies, so that a
    // record of each draw costs a few references: the stage is copied here first when a copy
    // still holds it, and the copies keep what was bound when they were made.
    D3d11StageState& writeStage(ShaderStage s);

private:
    // By ShaderStage, Vertex to Compute; an empty entry is a stage with nothing bound.
    std::array<std::shared_ptr<D3d11StageState>, kStageCount> stages_;
};

using D3d11Record = WorkRecord<D3d11BoundState>;

class D3d11Context : public D3d11Object {
public:
    explicit D3d11Context(std::shared_ptr<D3d11Shared> shared);

    // Binding. A null entry unbinds its slot; slots past the stage's last are ignored
    // with a message.
    void setShader(ShaderStage stage, D3d11Shader* shader);
    void setConstantBuffers(ShaderStage stage, uint32_t first, uint32_t count, D3d11Buffer* const* buffers);
    void setShaderResources(ShaderStage stage, uint32_t first, uint32_t count, D3d11ShaderResourceView* const* views);
    void setSamplers(ShaderStage stage, uint32_t first, uint32_t count, D3d11SamplerState* const* samplers);
    // `initialCounts`, when given, starts the hidden counter of each view's buffer (an append,
    // consume or counted buffer's) at its count; UINT32_MAX keeps the count it has.
    void setComputeUnordered(uint32_t first, uint32_t count, D3d11UnorderedAccessView* const* views,
                             const uint32_t* initialCounts = nullptr);
    void setInputLayout(D3d11InputLayout* layout);
    void setTopology(D3d11Topology topology);
    void setVertexBuffers(uint32_t first, uint32_t count, D3d11Buffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets);
    void setIndexBuffer(D3d11Buffer* buffer, Format format, uint32_t offset);
    // Render targets and depth, and the unordered views a pixel program writes, which
    // take the slots after the targets.
    void setRenderTargets(uint32_t count, D3d11RenderTargetView* const* targets, D3d11DepthStencilView* depth);
    void setRenderTargetsAndUnordered(uint32_t count, D3d11RenderTargetView* const* targets,
                                      D3d11DepthStencilView* depth, uint32_t firstUnordered, uint32_t unorderedCount,
                                      D3d11UnorderedAccessView* const* views, const uint32_t* initialCounts = nullptr);
    void setBlendState(D3d11BlendState* state, const float factor[4], uint32_t sampleMask);
    void setDepthStencilState(D3d11DepthStencilState* state, uint32_t stencilReference);
    void setRasterizerState(D3d11RasterizerState* state);
    void setViewports(uint32_t count, const D3d11Viewport* viewports);
    void setScissorRects(uint32_t count, const D3d11Rect* rects);
    // Unbinds everything.
    void clearState();

    // The getters answer what was set, each with a reference of the caller's own.
    const D3d11BoundState& bound() const { return state_; }
    Ref<D3d11Shader> shader(ShaderStage stage) const { return state_.stage(stage).shader; }
    Ref<D3d11Buffer> constantBuffer(ShaderStage stage, uint32_t slot) const;
    Ref<D3d11ShaderResourceView> shaderResource(ShaderStage stage, uint32_t slot) const;
    Ref<D3d11SamplerState> sampler(ShaderStage stage, uint32_t slot) const;
    Ref<D3d11RenderTargetView> renderTarget(uint32_t slot) const;
    Ref<D3d11DepthStencilView> depthStencil() const { return state_.depthStencil; }

    // Work: checked, then recorded. Indexed draws count indices; instanced ones instances.
    void draw(uint32_t vertexCount, uint32_t startVertex);
    void drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    void drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex, uint32_t startInstance);
    void drawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                              uint32_t startInstance);
    void drawInstancedIndirect(D3d11Buffer* arguments, uint32_t offset);
    void drawIndexedInstancedIndirect(D3d11Buffer* arguments, uint32_t offset);
    void dispatch(uint32_t x, uint32_t y, uint32_t z);
    void dispatchIndirect(D3d11Buffer* arguments, uint32_t offset);

    // Memory.
    Result map(D3d11Resource& resource, uint32_t subresource, D3d11MapKind kind, D3d11Mapped& out);
    void unmap(D3d11Resource& resource, uint32_t subresource);
    // A buffer's box is in bytes; rows and slices of the data lie the pitches apart.
    void updateSubresource(D3d11Resource& resource, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t slicePitch);
    void copyResource(D3d11Resource& destination, D3d11Resource& source);
    void copySubresourceRegion(D3d11Resource& destination, uint32_t destinationSub, uint32_t x, uint32_t y, uint32_t z,
                               D3d11Resource& source, uint32_t sourceSub, const Box* box);
    // Sample 0 of each texel.
    void resolveSubresource(D3d11Resource& destination, uint32_t destinationSub, D3d11Resource& source,
                            uint32_t sourceSub, Format format);
    void clearRenderTargetView(D3d11RenderTargetView& view, const float colour[4]);
    void clearDepthStencilView(D3d11DepthStencilView& view, uint32_t flags, float depth, uint8_t stencil);
    void clearUnorderedAccessViewUint(D3d11UnorderedAccessView& view, const uint32_t values[4]);
    void clearUnorderedAccessViewFloat(D3d11UnorderedAccessView& view, const float values[4]);
    // Clears a render-target or unordered view, whole or inside the rectangles.
    void clearView(D3d11View& view, const float colour[4], const D3d11Rect* rects, uint32_t rectCount);

    // Queries: begin and end as the runtime does; getData answers Ok with the data, False
    // while not ready, or the script's failure. Data too small for the answer is refused.
    void begin(D3d11Query& query);
    void end(D3d11Query& query);
    Result getData(D3d11Query& query, void* data, uint32_t size, uint32_t flags);

    // Runs a deferred context's list on a cleared state; the state bound before comes back
    // afterwards when keepState is set, else the context is left cleared.
    void executeCommandList(const D3d11CommandList& list, bool keepState);

    void flush() { ++flushes_; }
    uint64_t flushes() const { return flushes_; }

    // The records of the work that passed its checks since the last present, handed over
    // and forgotten.
    std::vector<D3d11Record> takeRecords() { return recorder_.take(); }
    Recorder<D3d11BoundState>& recorder() { return recorder_; }
    // Ends a frame, as a swap chain's present does: the frame's records become the presented
    // frame's, in place of the frame before, so the records are drained once a frame and a
    // frame keeps every draw it made.
    void endFrame();
    // The records of the frame the last present ended.
    const std::vector<D3d11Record>& presentedRecords() const { return presented_; }
    // Forgets the records that hold the resource, so they no longer keep it: a swap
    // chain's resize does this for its buffers, as the frames drawn into them are over.
    void forgetRecordsOf(const D3d11Resource& resource);

private:
    void note(const std::string& message) { shared()->note(message); }
    void work(const WorkArgs& args, D3d11Buffer* arguments);
    bool checkWork(const WorkArgs& args, D3d11Buffer* arguments, std::string& reason) const;
    bool writable(D3d11Resource& resource, const char* call);
    // Hands the executor the counts the views' counters start at.
    void startCounters(uint32_t count, D3d11UnorderedAccessView* const* views, const uint32_t* initialCounts);
    // Clears the memory, or hands the clear to the executor when there is one.
    void clearTargets(D3d11View& view, const uint8_t* block, const uint8_t* mask, const D3d11Clear& clear,
                      const char* call);
    // Checks the clear and, when `write`, fills the memory with it; false, with a note, when
    // it cannot be.
    bool clearMemory(D3d11View& view, const uint8_t* block, const uint8_t* mask, const D3d11Rect* rects,
                     uint32_t rectCount, const char* call, bool write);

    D3d11BoundState state_;
    Recorder<D3d11BoundState> recorder_;
    std::vector<D3d11Record> presented_;
    uint64_t droppedBefore_ = 0;
    uint64_t workCount_ = 0;
    uint64_t flushes_ = 0;
};

} // namespace qv::plat::gfx
