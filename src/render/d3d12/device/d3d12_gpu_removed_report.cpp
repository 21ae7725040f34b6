// The account of a removed device from what DRED recorded: the lists the GPU did not
// finish, the event ranges open where it stopped (the program's own named by the labels
// the layer kept for each named list), the operations around the failure, and the page
// fault's allocations.

#include "base/format_text.h"
#include "render/d3d12/device/d3d12_gpu.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace qv {

namespace {

constexpr const char* kOperations[] = {"SetMarker",
                                       "BeginEvent",
                                       "EndEvent",
                                       "DrawInstanced",
                                       "DrawIndexedInstanced",
                                       "ExecuteIndirect",
                                       "Dispatch",
                                       "CopyBufferRegion",
                                       "CopyTextureRegion",
                                       "CopyResource",
                                       "CopyTiles",
                                       "ResolveSubresource",
                                       "ClearRenderTargetView",
                                       "ClearUnorderedAccessView",
                                       "ClearDepthStencilView",
                                       "ResourceBarrier",
                                       "ExecuteBundle",
                                       "Present",
                                       "ResolveQueryData",
                                       "BeginSubmission",
                                       "EndSubmission",
                                       "DecodeFrame",
                                       "ProcessFrames",
                                       "AtomicCopyBufferUint",
                                       "AtomicCopyBufferUint64",
                                       "ResolveSubresourceRegion",
                                       "WriteBufferImmediate",
                                       "DecodeFrame1",
                                       "SetProtectedResourceSession",
                                       "DecodeFrame2",
                                       "ProcessFrames1",
                                       "BuildRaytracingAccelerationStructure",
                                       "EmitRaytracingAccelerationStructurePostbuildInfo",
                                       "CopyRaytracingAccelerationStructure",
                                       "DispatchRays",
                                       "InitializeMetaCommand",
                                       "ExecuteMetaCommand",
                                       "EstimateMotion",
                                       "ResolveMotionVectorHeap",
                                       "SetPipelineState1",
                                       "InitializeExtensionCommand",
                                       "ExecuteExtensionCommand",
                                       "DispatchMesh",
                                       "EncodeFrame",
                                       "ResolveEncoderOutputMetadata",
                                       "Barrier",
                                       "BeginCommandList"};
constexpr size_t kShownNodes = 4;

std::string operationName(uint32_t op)
{
    return op < std::size(kOperations) ? kOperations[op] : "op " + std::to_string(op);
}

// Wide text (UTF-32 here, as WCHAR is) as UTF-8.
std::string wideToUtf8(const WCHAR* wide)
{
    std::string out;
    for (; wide && *wide; ++wide) {
        const uint32_t c = uint32_t(*wide);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18 & 0x07));
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string nameOf(const char* narrow, const WCHAR* wide)
{
    if (narrow)
        return narrow;
    if (wide)
        return wideToUtf8(wide);
    return "(unnamed)";
}

} // namespace

std::string D3D12Gpu::reportDeviceRemoved() const
{
    if (!device_)
        return {};
    const HRESULT reason = device_->GetDeviceRemovedReason();
    if (reason == S_OK)
        return {};
    std::string text = "device removed: " + hresultText(reason);
    D3D12Held<ID3D12DeviceRemovedExtendedData1> dred;
    if (!debugFlag_ || FAILED(device_->QueryInterface(IID_PPV_ARGS(&dred)))) {
        text += " (DRED's breadcrumbs: renderer.d3d12_debug = on)";
        return text;
    }

    D3D12_DRED_AUTO_BREADCRUMBS_OUTPUT1 crumbs{};
    if (FAILED(dred->GetAutoBreadcrumbsOutput1(&crumbs))) {
        text += "\n    DRED: no breadcrumbs";
    } else {
        uint32_t kept = 0;
        uint32_t unfinished = 0;
        for (const D3D12_AUTO_BREADCRUMB_NODE1* node = crumbs.pHeadAutoBreadcrumbNode; node; node = node->pNext) {
            ++kept;
            const uint32_t count = node->BreadcrumbCount;
            const uint32_t finished = node->pLastBreadcrumbValue ? *node->pLastBreadcrumbValue : 0;
            if (!node->pCommandHistory || finished >= count)
                continue;
            if (++unfinished > kShownNodes)
                continue;
            const std::string list = nameOf(node->pCommandListDebugNameA, node->pCommandListDebugNameW);
            text += formatCut(512, "\n    DRED: list %s on queue %s: %u of %u operations finished", list.c_str(),
                              nameOf(node->pCommandQueueDebugNameA, node->pCommandQueueDebugNameW).c_str(), finished,
                              count);

            // Each operation's name: its context's, else, for a range begun without one, the
            // label kept for it (ours, when a marker follows) or a library's number.
            std::vector<std::string> names(count);
            for (uint32_t i = 0; i < node->BreadcrumbContextsCount; ++i) {
                const D3D12_DRED_BREADCRUMB_CONTEXT& context = node->pBreadcrumbContexts[i];
                if (context.BreadcrumbIndex < count && context.pContextString)
                    names[context.BreadcrumbIndex] = wideToUtf8(context.pContextString);
            }
            unsigned long long part = 0;
            const std::vector<std::string>* labels = nullptr;
            if (std::sscanf(list.c_str(), "qv part %llu", &part) == 1)
                for (const D3D12PartRecord& record : parts_)
                    if (record.part == part)
                        labels = &record.events;
            size_t nextLabel = 0;
            uint32_t libraryRanges = 0;
            for (uint32_t i = 0; i < count; ++i) {
                if (node->pCommandHistory[i] != D3D12_AUTO_BREADCRUMB_OP_BEGINEVENT || !names[i].empty())
                    continue;
                if (i + 1 < count && node->pCommandHistory[i + 1] == D3D12_AUTO_BREADCRUMB_OP_SETMARKER) {
                    names[i] = labels && nextLabel < labels->size() ? (*labels)[nextLabel++] : "(ours, not kept)";
                    libraryRanges = 0;
                } else {
                    names[i] = "(a library's, number " + std::to_string(++libraryRanges) + " here)";
                }
            }

            std::vector<std::string> open;
            for (uint32_t i = 0; i < finished; ++i) {
                if (node->pCommandHistory[i] == D3D12_AUTO_BREADCRUMB_OP_BEGINEVENT)
                    open.push_back(names[i].empty() ? "?" : names[i]);
                else if (node->pCommandHistory[i] == D3D12_AUTO_BREADCRUMB_OP_ENDEVENT && !open.empty())
                    open.pop_back();
            }
            text += "\n      open ranges:";
            if (open.empty())
                text += " none";
            for (const std::string& range : open)
                text += " / " + range;

            const uint32_t from = finished < 7 ? 0 : finished - 6;
            const uint32_t to = std::min(finished + 4, count);
            for (uint32_t i = from; i < to; ++i) {
                text += formatCut(512, "\n      %s %5u %s", i == finished ? "->" : "  ", i,
                                  operationName(uint32_t(node->pCommandHistory[i])).c_str());
                if (!names[i].empty())
                    text += " \"" + names[i] + "\"";
            }
        }
        text += formatCut(512, "\n    DRED: %u lists kept, %u not finished by the GPU%s", kept, unfinished,
                          unfinished > kShownNodes ? " (the first 4 shown)" : "");
    }

    D3D12_DRED_PAGE_FAULT_OUTPUT1 fault{};
    if (SUCCEEDED(dred->GetPageFaultAllocationOutput1(&fault)) && fault.PageFaultVA != 0) {
        text += formatCut(512, "\n    DRED: page fault at GPU address 0x%llX",
                          static_cast<unsigned long long>(fault.PageFaultVA));
        int lines = 0;
        for (const D3D12_DRED_ALLOCATION_NODE1* a = fault.pHeadExistingAllocationNode; a && lines < 6; a = a->pNext) {
            text += "\n      allocated there: " + nameOf(a->ObjectNameA, a->ObjectNameW);
            ++lines;
        }
        for (const D3D12_DRED_ALLOCATION_NODE1* a = fault.pHeadRecentFreedAllocationNode; a && lines < 12;
             a = a->pNext) {
            text += "\n      freed lately there: " + nameOf(a->ObjectNameA, a->ObjectNameW);
            ++lines;
        }
    }
    return text;
}

} // namespace qv
