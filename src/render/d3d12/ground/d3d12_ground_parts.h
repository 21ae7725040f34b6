#pragma once
// The advanced ground's layers as the Direct3D 12 backend puts them on the device: the
// ground renderer's 25 slots with their shader registers, formats and refusal messages, and
// the parts that fill them. A part is staged (its bytes copied into a staging buffer of its
// own) by a task on the standard library's workers while the caller queues the next; once
// every task has finished, the thread that records the command list makes each part's
// texture or buffer, records its copy and gives a chained texture its mip levels.

#include "platform/gfx/d3d12_api.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12MipChain;
class D3D12Pipelines;
struct D3D12DrawState;

// The ground renderer's slots, in the order their parts are queued.
enum class GroundSlot : uint8_t {
    Height,
    Cover,
    Colour,
    Pages,
    Palette,
    Kinds,
    Canopy,
    CanopyAlbedo,
    Density,
    BareMap,
    BareTextures,
    Water,
    Triangles,
    ZoneCells,
    ZoneDistances,
    TrackCells,
    TrackDistances,
    PlanDistances,
    Ways,
    ReliefDetail,
    KindTriangles,
    BuildingVertices,
    BuildingKinds,
    ForestClusters,
    ForestKinds,
};
constexpr size_t kGroundSlots = 25;

// A slot: its name in the resources' listing (or its binding where the listing has none),
// its texture register, its format (unknown for a structured buffer of 16-byte elements),
// its bytes a texel, whether it takes a full mip chain, and the message of its refusal.
struct GroundSlotInfo {
    const char* name;
    uint32_t binding;
    DXGI_FORMAT format;
    uint32_t bytesPerTexel;
    bool chain;
    const char* message;
};
extern const std::array<GroundSlotInfo, kGroundSlots> kGroundSlotTable;
const GroundSlotInfo& groundSlot(GroundSlot slot);

// One layer on its way to a slot.
struct GroundPart {
    GroundSlot target = GroundSlot::Height;
    bool isBuffer = false;
    bool makeChain = false;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t layers = 1;
    std::string message; // a prefix ending in ": "
    D3D12Staged staged;
    double stagingMs = 0;
    std::function<void(D3D12Staged&)> stage; // the task's body, run once
};

// The levels a ground texture takes: floor(log2 of its larger side) + 1 with a chain, else 1.
uint32_t groundLevels(uint32_t width, uint32_t height, bool makeChain);

// A buffer part's float list as whole 16-byte elements, at least one: bytes past the last
// whole element are dropped, a list shorter than one element is padded with zeros.
std::vector<uint8_t> floatPartBytes(const std::vector<float>& floats);

// A buffer part's staging body: calls the producer on the part's task and stages its list as
// whole elements (floatPartBytes); "nothing to stage" when the device staged nothing and said
// nothing.
std::function<void(D3D12Staged&)> stageFloatPart(D3D12Gpu& gpu, std::function<std::vector<float>()> producer);

// A console colour of the terrain set's palette (red bits 0-4, green 5-9, blue 10-14, the
// mask bit 15) as an RGBA8 texel: each channel shifted up by 3, alpha 255 with the mask bit.
uint32_t paletteTexel(uint16_t colour);

// The ways buffer: the ways table in the first 3072 floats (zero past it, cut to them), the
// per-cell lists of way indices after.
std::vector<float> waysFloats(const std::vector<float>& table, const std::vector<float>& lists);

// The upload's timing line (milliseconds): the tasks (the parts and the city's), the time
// until all were staged, the longest task, the city's, the work of all the tasks together,
// and the time spent making and recording here; at most 239 characters.
std::string groundUploadLine(size_t tasks, double stagedMs, double longestMs, double cityMs, double workMs,
                             double recordedMs);

// Runs a part's staging body, keeping the text of what it threw in the staged error
// ("the staging failed" for anything but a standard exception), and its time.
void runStagingJob(GroundPart& part);

// The parts of one upload and their tasks. The parts live in a double-ended queue, so a
// part keeps its address while its task runs.
class GroundPartQueue {
public:
    explicit GroundPartQueue(D3D12Gpu& gpu) : gpu_(gpu) {}
    ~GroundPartQueue();
    GroundPartQueue(const GroundPartQueue&) = delete;
    GroundPartQueue& operator=(const GroundPartQueue&) = delete;

    // A texture part: `layers` layers of width × height texels, `layerStride` bytes apart.
    void queueTexturePart(GroundSlot target, uint32_t width, uint32_t height, const void* source, uint32_t rowPitch,
                          int32_t layers = 1, uint64_t layerStride = 0);
    // A buffer part whose bytes are the producer's floats sized to whole elements.
    void queueBufferPart(GroundSlot target, std::function<std::vector<float>()> producer);
    // Waits for every task, in the order they were started.
    void waitAll();
    std::deque<GroundPart>& parts() { return parts_; }

private:
    void start(GroundPart& part);

    D3D12Gpu& gpu_;
    std::deque<GroundPart> parts_;
    std::vector<std::future<void>> tasks_;
};

// Makes the part's texture or buffer in `slot`, records the copy of its staged bytes and,
// for a chained texture, draws its levels. False with reason = the part's message and why.
[[nodiscard]] bool recordGroundPart(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                    D3D12MipChain& chain, GroundPart& part, D3D12Texture& slot, std::string& reason);

} // namespace qv
