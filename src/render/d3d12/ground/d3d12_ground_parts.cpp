#include "render/d3d12/ground/d3d12_ground_parts.h"

#include "base/format_text.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

namespace qv {

// Formats by the registers the ground's passes read them at.
const std::array<GroundSlotInfo, kGroundSlots> kGroundSlotTable = {{
    {"height", 8, DXGI_FORMAT_R16_UNORM, 2, true, "the height texture was refused: "},
    {"cover", 10, DXGI_FORMAT_R8_UINT, 1, false, "the cover texture was refused: "},
    {"colour", 9, DXGI_FORMAT_R8G8B8A8_UNORM, 4, true, "the colour texture was refused: "},
    {"pages", 12, DXGI_FORMAT_R8_UINT, 1, false, "the page textures were refused: "},
    {"pal", 13, DXGI_FORMAT_R8G8B8A8_UNORM, 4, false, "the palette texture was refused: "},
    {"kind", 16, DXGI_FORMAT_R16_UINT, 2, false, "the kind map was refused: "},
    {"canopy", 29, DXGI_FORMAT_R8G8B8A8_UNORM, 4, true, "the canopy tiles were refused: "},
    {"canopyAlb", 30, DXGI_FORMAT_R8G8B8A8_UNORM, 4, true, "the canopy albedo was refused: "},
    {"density", 20, DXGI_FORMAT_R8G8B8A8_UNORM, 4, false, "the forest map was refused: "},
    {"tBareMap", 56, DXGI_FORMAT_R8G8B8A8_UNORM, 4, false, "the bare map was refused: "},
    {"tBareTex", 57, DXGI_FORMAT_R8G8B8A8_UNORM, 4, true, "the folder's look's pictures were refused: "},
    {"water", 31, DXGI_FORMAT_R8G8B8A8_UNORM, 4, true, "the water's fields were refused: "},
    {"tris", 15, DXGI_FORMAT_UNKNOWN, 16, false, "the tile triangles were refused: "},
    {"tZoneCells", 58, DXGI_FORMAT_R16_UINT, 2, false, "the sites' zones were refused: "},
    {"tZoneSdf", 59, DXGI_FORMAT_R8_UNORM, 1, false, "the sites' zones were refused: "},
    {"tTrackCells", 54, DXGI_FORMAT_R32_UINT, 4, false, "the tracks were refused: "},
    {"tTrackSdf", 55, DXGI_FORMAT_R8G8_UNORM, 2, false, "the tracks were refused: "},
    {"tPlanSdf", 79, DXGI_FORMAT_R8G8B8A8_UNORM, 4, false, "the plans were refused: "},
    {"tWays", 80, DXGI_FORMAT_UNKNOWN, 16, false, "the runways and taxiways were refused: "},
    {"tDetail_", 76, DXGI_FORMAT_R16_SNORM, 2, false, "the relief's detail was refused: "},
    {"kindTri", 17, DXGI_FORMAT_UNKNOWN, 16, false, "the tile triangles were refused: "},
    {"bVb", 18, DXGI_FORMAT_UNKNOWN, 16, false, "the building geometry was refused: "},
    {"bKind", 19, DXGI_FORMAT_UNKNOWN, 16, false, "the building geometry was refused: "},
    {"fClusters", 23, DXGI_FORMAT_UNKNOWN, 16, false, "the forest's placements were refused: "},
    {"fKind", 24, DXGI_FORMAT_UNKNOWN, 16, false, "the forest's placements were refused: "},
}};

const GroundSlotInfo& groundSlot(GroundSlot slot)
{
    return kGroundSlotTable[size_t(slot)];
}

uint32_t groundLevels(uint32_t width, uint32_t height, bool makeChain)
{
    return makeChain ? D3D12MipChain::levelsFor(std::max(width, height)) : 1;
}

std::vector<uint8_t> floatPartBytes(const std::vector<float>& floats)
{
    const size_t bytes = floats.size() * sizeof(float);
    const size_t elements = std::max<size_t>(1, bytes / 16);
    std::vector<uint8_t> out(elements * 16, 0);
    if (bytes != 0)
        std::memcpy(out.data(), floats.data(), std::min(bytes, out.size()));
    return out;
}

std::function<void(D3D12Staged&)> stageFloatPart(D3D12Gpu& gpu, std::function<std::vector<float>()> producer)
{
    return [&gpu, producer = std::move(producer)](D3D12Staged& staged) {
        const std::vector<uint8_t> bytes = floatPartBytes(producer());
        if (!gpu.stageBytes(bytes.data(), bytes.size(), staged) && staged.text.empty())
            staged.text = "nothing to stage";
    };
}

uint32_t paletteTexel(uint16_t c)
{
    const uint32_t red = uint32_t(c & 31) << 3;
    const uint32_t green = uint32_t((c >> 5) & 31) << 3;
    const uint32_t blue = uint32_t((c >> 10) & 31) << 3;
    const uint32_t alpha = (c & 0x8000) ? 255u : 0u;
    return red | green << 8 | blue << 16 | alpha << 24;
}

std::vector<float> waysFloats(const std::vector<float>& table, const std::vector<float>& lists)
{
    constexpr size_t kTableFloats = 3072; // 768 elements: three a way, for at most 255 ways
    std::vector<float> out(kTableFloats + lists.size(), 0.0f);
    std::copy_n(table.begin(), std::min(table.size(), kTableFloats), out.begin());
    std::copy(lists.begin(), lists.end(), out.begin() + kTableFloats);
    return out;
}

std::string groundUploadLine(size_t tasks, double stagedMs, double longestMs, double cityMs, double workMs,
                             double recordedMs)
{
    return formatCut(240,
                     "staged by %zu workers in %.0f (the longest %.0f, the city's %.0f; %.0f of work in all), made "
                     "and recorded here in %.0f",
                     tasks, stagedMs, longestMs, cityMs, workMs, recordedMs);
}

void runStagingJob(GroundPart& part)
{
    const auto start = std::chrono::steady_clock::now();
    try {
        part.stage(part.staged);
    } catch (const std::exception& e) {
        part.staged.text = e.what();
    } catch (...) {
        part.staged.text = "the staging failed";
    }
    part.stagingMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

GroundPartQueue::~GroundPartQueue()
{
    waitAll();
}

void GroundPartQueue::start(GroundPart& part)
{
    tasks_.push_back(std::async(std::launch::async, [&part] { runStagingJob(part); }));
}

void GroundPartQueue::queueTexturePart(GroundSlot target, uint32_t width, uint32_t height, const void* source,
                                       uint32_t rowPitch, int32_t layers, uint64_t layerStride)
{
    const GroundSlotInfo& info = groundSlot(target);
    GroundPart& part = parts_.emplace_back();
    part.target = target;
    part.makeChain = info.chain;
    part.format = info.format;
    part.width = width;
    part.height = height;
    part.layers = layers;
    part.message = info.message;
    const uint32_t levels = groundLevels(width, height, info.chain);
    const uint32_t bytesPerTexel = info.bytesPerTexel;
    D3D12Gpu& gpu = gpu_;
    part.stage = [&gpu, source, rowPitch, width, height, bytesPerTexel, layers, layerStride,
                  levels](D3D12Staged& staged) {
        if (!gpu.stageTexelLevels(source, rowPitch, width, height, bytesPerTexel, uint32_t(std::max(layers, 0)),
                                  layerStride, levels, staged) &&
            staged.text.empty())
            staged.text = "nothing to stage";
    };
    start(part);
}

void GroundPartQueue::queueBufferPart(GroundSlot target, std::function<std::vector<float>()> producer)
{
    GroundPart& part = parts_.emplace_back();
    part.target = target;
    part.isBuffer = true;
    part.message = groundSlot(target).message;
    part.stage = stageFloatPart(gpu_, std::move(producer));
    start(part);
}

void GroundPartQueue::waitAll()
{
    for (std::future<void>& task : tasks_)
        task.wait();
    tasks_.clear();
}

bool recordGroundPart(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState, D3D12MipChain& chain,
                      GroundPart& part, D3D12Texture& slot, std::string& reason)
{
    if (!part.staged.staging.resource || !part.staged.text.empty()) {
        reason = part.message + part.staged.text;
        return false;
    }
    std::string error;
    if (part.isBuffer) {
        if (!gpu.createGpuBuffer(slot, part.staged.byteSize, 16, false, &error)) {
            reason = part.message + error;
            return false;
        }
        gpu.commitStagedBuffer(slot, part.staged);
        return true;
    }
    D3D12TextureDesc desc;
    desc.width = part.width;
    desc.height = part.height;
    desc.mipLevels = groundLevels(part.width, part.height, part.makeChain);
    desc.slices = uint32_t(std::max(part.layers, 1));
    desc.format = part.format;
    desc.shaderView = true;
    desc.renderTarget = part.makeChain;
    if (!gpu.createCommittedTexture(desc, slot, &error)) {
        reason = part.message + error;
        return false;
    }
    gpu.commitStagedTexture(slot, part.staged);
    if (part.makeChain && !chain.make(gpu, pipelines, drawState, slot)) {
        reason = part.message + "its mip chain was not made: " + chain.reason();
        return false;
    }
    return true;
}

} // namespace qv
