// The draws and dispatches of the Direct3D 11 context: each is checked against the bound
// state, and recorded with a snapshot of it when it passes.
#include "platform/gfx/d3d11_context.h"

#include "platform/gfx/d3d11_executor.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace qv::plat::gfx {

namespace {

const char* stageWord(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return "vertex";
    case ShaderStage::Pixel: return "pixel";
    case ShaderStage::Geometry: return "geometry";
    case ShaderStage::Hull: return "hull";
    case ShaderStage::Domain: return "domain";
    case ShaderStage::Compute: return "compute";
    default: return "library";
    }
}

const char* callName(WorkKind kind)
{
    switch (kind) {
    case WorkKind::Draw: return "draw";
    case WorkKind::DrawIndexed: return "drawIndexed";
    case WorkKind::DrawInstanced: return "drawInstanced";
    case WorkKind::DrawIndexedInstanced: return "drawIndexedInstanced";
    case WorkKind::DrawInstancedIndirect: return "drawInstancedIndirect";
    case WorkKind::DrawIndexedInstancedIndirect: return "drawIndexedInstancedIndirect";
    case WorkKind::Dispatch: return "dispatch";
    default: return "dispatchIndirect";
    }
}

uint32_t argumentBytes(WorkKind kind)
{
    switch (kind) {
    case WorkKind::DrawInstancedIndirect: return 16;
    case WorkKind::DrawIndexedInstancedIndirect: return 20;
    default: return 12;
    }
}

char registerLetter(BindingKind kind)
{
    switch (kind) {
    case BindingKind::ConstantBlock: return 'b';
    case BindingKind::Resource: return 't';
    case BindingKind::Sampler: return 's';
    default: return 'u';
    }
}

// One thing bound for reading or for output. Its name for a message is made only when one
// is written: `what`, after the stage when it is a stage's, with `slot` after it when it has one.
struct Use {
    const D3d11Resource* resource = nullptr;
    const D3d11View* view = nullptr; // null: the whole resource (a buffer bound as such)
    const char* what = "";
    int32_t slot = -1;
    ShaderStage stage = ShaderStage::Library; // Library: not a stage's

    std::string where() const
    {
        std::string text = stage == ShaderStage::Library ? what : std::string(stageWord(stage)) + " " + what;
        return slot < 0 ? text : text + std::to_string(slot);
    }
};

bool meet(const Use& a, const Use& b)
{
    if (!a.resource || a.resource != b.resource)
        return false;
    return !a.view || !b.view || a.view->overlaps(*b.view);
}

WorkArgs vertexWork(WorkKind kind, uint32_t count, uint32_t instances, uint32_t start, int32_t base,
                    uint32_t startInstance)
{
    WorkArgs a;
    a.kind = kind;
    a.vertexCount = count;
    a.instanceCount = instances;
    a.startVertex = start;
    a.baseVertex = base;
    a.startInstance = startInstance;
    return a;
}

WorkArgs indirectWork(WorkKind kind, uint32_t offset)
{
    WorkArgs a;
    a.kind = kind;
    a.argumentOffset = offset;
    return a;
}

constexpr ShaderStage kDrawStages[] = {ShaderStage::Vertex, ShaderStage::Hull, ShaderStage::Domain,
                                       ShaderStage::Geometry, ShaderStage::Pixel};
constexpr ShaderStage kComputeStage = ShaderStage::Compute;

// A binding's register, with its name when the program gives one.
std::string bindingName(const ShaderBinding& b)
{
    const std::string reg = registerLetter(b.kind) + std::to_string(b.slot);
    return b.name.empty() ? reg : reg + " (\"" + b.name + "\")";
}

} // namespace

bool D3d11Context::checkWork(const WorkArgs& args, D3d11Buffer* arguments, std::string& reason) const
{
    const char* call = callName(args.kind);
    const bool dispatching = args.dispatch();
    if (dispatching && !state_.stage(ShaderStage::Compute).shader) {
        reason = std::string(call) + ": no compute program is bound";
        return false;
    }
    if (!dispatching && !state_.stage(ShaderStage::Vertex).shader) {
        reason = std::string(call) + ": no vertex program is bound";
        return false;
    }
    if (args.indirect()) {
        if (!arguments || !(arguments->miscFlags() & kMiscDrawIndirectArgs)) {
            reason = std::string(call) + ": the argument buffer was not made for indirect arguments";
            return false;
        }
        if (args.argumentOffset % 4 || args.argumentOffset + argumentBytes(args.kind) > arguments->desc().byteWidth) {
            reason = std::string(call) + ": the arguments at byte " + std::to_string(args.argumentOffset) +
                     " do not lie inside " + arguments->describe();
            return false;
        }
    }
    if (args.kind == WorkKind::DrawIndexed || args.kind == WorkKind::DrawIndexedInstanced ||
        args.kind == WorkKind::DrawIndexedInstancedIndirect) {
        if (!state_.indexBuffer) {
            reason = std::string(call) + ": no index buffer is bound";
            return false;
        }
    }
    if (!dispatching && state_.inputLayout)
        for (const D3d11InputElement& e : state_.inputLayout->elements())
            if (!state_.vertexBuffers[e.slot].buffer) {
                reason = std::string(call) + ": the input layout reads \"" + e.semantic +
                         "\" from vertex buffer slot " + std::to_string(e.slot) + ", but nothing is bound there";
                return false;
            }

    std::vector<Use> reads, outputs;
    reads.reserve(32);
    outputs.reserve(kTargetSlots + kUnorderedSlots + 1);
    const std::span<const ShaderStage> active = dispatching ? std::span<const ShaderStage>(&kComputeStage, 1)
                                                            : std::span<const ShaderStage>(kDrawStages);
    for (ShaderStage stage : active) {
        const D3d11StageState& bound = state_.stage(stage);
        if (!bound.shader)
            continue;
        const ShaderProgram& program = bound.shader->program();
        const auto& unordered = dispatching ? state_.computeUnordered : state_.pixelUnordered;
        // The start of a refusal's text, and a binding's name in one: made only for a refusal.
        const auto who = [&] {
            return std::string(call) + ": the " + stageWord(stage) + " program \"" + program.entryPoint + "\"";
        };
        for (const ShaderBinding& b : program.bindings) {
            if (b.space != 0) {
                reason = who() + " reads " + bindingName(b) + " in register space " + std::to_string(b.space) +
                         ", which this device does not have";
                return false;
            }
            if (b.kind == BindingKind::ReadWrite && stage != ShaderStage::Pixel && stage != ShaderStage::Compute) {
                reason = who() + " writes " + bindingName(b) +
                         ", but only pixel and compute programs have unordered views";
                return false;
            }
            const uint32_t count = std::max(b.count, 1u);
            for (uint32_t slot = b.slot; slot < b.slot + count; ++slot) {
                bool present = false;
                switch (b.kind) {
                case BindingKind::ConstantBlock:
                    present = slot < kConstantSlots && bound.constants[slot];
                    if (present && bound.constants[slot]->desc().byteWidth < b.size) {
                        reason = who() + " reads " + std::to_string(b.size) + " bytes of " + bindingName(b) +
                                 ", but the buffer bound there holds " +
                                 std::to_string(bound.constants[slot]->desc().byteWidth);
                        return false;
                    }
                    break;
                case BindingKind::Resource: present = slot < kResourceSlots && bound.resources[slot]; break;
                case BindingKind::Sampler: present = slot < kSamplerSlots && bound.samplers[slot]; break;
                case BindingKind::ReadWrite: present = slot < kUnorderedSlots && unordered[slot]; break;
                }
                if (!present) {
                    const std::string at = slot == b.slot ? bindingName(b)
                                                          : registerLetter(b.kind) + std::to_string(slot) + " of " +
                                                                bindingName(b);
                    reason = who() + (b.kind == BindingKind::ReadWrite ? " writes " : " reads ") + at +
                             ", but nothing is bound there";
                    return false;
                }
            }
        }
        for (uint32_t slot = 0; slot < kResourceSlots; ++slot)
            if (const auto& view = bound.resources[slot])
                reads.push_back({&view->resource(), view.get(), "t", int32_t(slot), stage});
        for (uint32_t slot = 0; slot < kConstantSlots; ++slot)
            if (const auto& buffer = bound.constants[slot])
                reads.push_back({buffer.get(), nullptr, "b", int32_t(slot), stage});
    }
    if (!dispatching) {
        for (uint32_t slot = 0; slot < kVertexSlots; ++slot)
            if (const auto& buffer = state_.vertexBuffers[slot].buffer)
                reads.push_back({buffer.get(), nullptr, "vertex buffer ", int32_t(slot)});
        if (state_.indexBuffer)
            reads.push_back({state_.indexBuffer.get(), nullptr, "the index buffer"});
        for (uint32_t slot = 0; slot < kTargetSlots; ++slot)
            if (const auto& view = state_.renderTargets[slot])
                outputs.push_back({&view->resource(), view.get(), "render target ", int32_t(slot)});
        if (const auto& depth = state_.depthStencil;
            depth && !(depth->desc().readOnlyDepth && depth->desc().readOnlyStencil))
            outputs.push_back({&depth->resource(), depth.get(), "the depth target"});
    }
    if (arguments)
        reads.push_back({arguments, nullptr, "the argument buffer"});
    const auto& unordered = dispatching ? state_.computeUnordered : state_.pixelUnordered;
    for (uint32_t slot = 0; slot < kUnorderedSlots; ++slot)
        if (const auto& view = unordered[slot])
            outputs.push_back({&view->resource(), view.get(), "u", int32_t(slot)});
    for (const Use& out : outputs)
        for (const Use& in : reads)
            if (meet(out, in)) {
                reason = std::string(call) + ": " + out.resource->describe() + " is bound for output (" + out.where() +
                         ") and for reading (" + in.where() + ") at once";
                return false;
            }
    return true;
}

void D3d11Context::work(const WorkArgs& args, D3d11Buffer* arguments)
{
    std::string reason;
    if (!checkWork(args, arguments, reason)) {
        note(reason);
        return;
    }
    ++workCount_;
    D3d11BoundState snapshot = state_;
    snapshot.arguments = Ref<D3d11Buffer>::share(arguments);
    if (D3d11Executor* executor = shared()->executor())
        executor->work(args, snapshot);
    recorder_.record(args, std::move(snapshot));
}

void D3d11Context::endFrame()
{
    presented_ = recorder_.take();
    // A frame of more draws than the recorder keeps loses its oldest records: said, not hidden.
    const uint64_t dropped = recorder_.dropped();
    if (dropped != droppedBefore_)
        logLine("d3d11", "the frame made more draws than the %zu records kept of one; its first %llu were not kept",
                recorder_.limit(), static_cast<unsigned long long>(dropped - droppedBefore_));
    droppedBefore_ = dropped;
}

void D3d11Context::forgetRecordsOf(const D3d11Resource& resource)
{
    const auto holds = [&](const auto& slots) {
        for (const auto& view : slots)
            if (view && &view->resource() == &resource)
                return true;
        return false;
    };
    const auto holdsResource = [&](const D3d11Record& r) {
        const D3d11BoundState& s = r.state;
        if (holds(s.renderTargets) || holds(s.pixelUnordered) || holds(s.computeUnordered))
            return true;
        if (s.depthStencil && &s.depthStencil->resource() == &resource)
            return true;
        for (size_t stage = 0; stage < kStageCount; ++stage)
            if (holds(s.stage(ShaderStage(stage)).resources))
                return true;
        return false;
    };
    recorder_.forgetIf(holdsResource);
    droppedBefore_ = recorder_.dropped();
    std::erase_if(presented_, holdsResource);
}

void D3d11Context::draw(uint32_t vertexCount, uint32_t startVertex)
{
    work(vertexWork(WorkKind::Draw, vertexCount, 1, startVertex, 0, 0), nullptr);
}

void D3d11Context::drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    work(vertexWork(WorkKind::DrawIndexed, indexCount, 1, startIndex, baseVertex, 0), nullptr);
}

void D3d11Context::drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                                 uint32_t startInstance)
{
    work(vertexWork(WorkKind::DrawInstanced, vertexCount, instanceCount, startVertex, 0, startInstance), nullptr);
}

void D3d11Context::drawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex,
                                        int32_t baseVertex, uint32_t startInstance)
{
    work(vertexWork(WorkKind::DrawIndexedInstanced, indexCount, instanceCount, startIndex, baseVertex, startInstance),
         nullptr);
}

void D3d11Context::drawInstancedIndirect(D3d11Buffer* arguments, uint32_t offset)
{
    work(indirectWork(WorkKind::DrawInstancedIndirect, offset), arguments);
}

void D3d11Context::drawIndexedInstancedIndirect(D3d11Buffer* arguments, uint32_t offset)
{
    work(indirectWork(WorkKind::DrawIndexedInstancedIndirect, offset), arguments);
}

void D3d11Context::dispatch(uint32_t x, uint32_t y, uint32_t z)
{
    WorkArgs a;
    a.kind = WorkKind::Dispatch;
    a.groups[0] = x;
    a.groups[1] = y;
    a.groups[2] = z;
    work(a, nullptr);
}

void D3d11Context::dispatchIndirect(D3d11Buffer* arguments, uint32_t offset)
{
    work(indirectWork(WorkKind::DispatchIndirect, offset), arguments);
}

} // namespace qv::plat::gfx
