#pragma once
// A world mesh made ready for its bottom level away from the render thread: the mesh's
// vertices and indices in an upload buffer, and the structure's result and scratch
// buffers of the sizes the device asks for. It uses only the device's free-threaded calls
// (resource creation, the size question, mapping) and records nothing; the render thread
// builds the structure from it, or hands its buffers back through the device layer.

#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// positions: three floats a vertex; indices: 32-bit, none for a triangle list of the
// positions; the inputs' buffer in the upload heap of that type. false, with the mesh's
// reason set, when the mesh has no triangles or a buffer cannot be made; the mesh holds
// nothing then.
[[nodiscard]] bool stageWorldMesh(ID3D12Device10* device, const std::vector<float>& positions,
                                  const std::vector<uint32_t>& indices, RtStagedMesh& mesh,
                                  D3D12_HEAP_TYPE uploadHeap = D3D12_HEAP_TYPE_UPLOAD);

// A packed ray tree's rows copied once into a buffer of the upload heap of that type, which
// the programs read in place; false with the reason when there are no rows or the buffer
// cannot be made or mapped.
[[nodiscard]] bool stageWorldRows(ID3D12Device10* device, const std::vector<std::array<float, 4>>& rows,
                                  D3D12Held<ID3D12Resource>& buffer, std::string& reason,
                                  D3D12_HEAP_TYPE uploadHeap = D3D12_HEAP_TYPE_UPLOAD);

// On the render thread: staged rows viewed in place as a tree's buffer of 16-byte elements;
// false when the device gives no view, the rows then handed back under the fence.
[[nodiscard]] bool viewStagedRows(D3D12Gpu& gpu, D3D12Held<ID3D12Resource> rows, uint32_t rowCount, D3D12Texture& tree);

} // namespace qv
