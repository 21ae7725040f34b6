// The radiance cache's frame in the model pass: readied once a frame (whether it serves,
// when it is emptied, its constants), then filled and resolved for the light at each pixel
// or for the path tracer.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"

#include <bit>
#include <bitset>

namespace qv {

namespace {

constexpr uint32_t kResolveGroups = 8192; // 256 threads each: one an entry
constexpr uint32_t kPixelsAPath = 40;     // groups of 8 × 8 threads, one path every 5 × 5 pixels

} // namespace

void D3D12ModelPass::prepareRadianceCache(const D3D12ModelFrame& frame)
{
    if (!cacheBuffers_)
        cacheBuffers_ = std::make_unique<RadianceCacheState>(*gpu_);
    RadianceCacheFrame f;
    f.lightEachPixel = frame.rays.gi && programs_.ray("psGiRt");
    f.pathTracer = frame.rays.pathTracing;
    f.atomics64 = gpu_->features().atomics64;
    f.heap = programs_.dxil();
    f.programs = (f.pathTracer ? programs_.path("csPathCache") : programs_.ray("csSharcUpdate")) &&
                 programs_.ray("csSharcResolve");
    f.frameNumber = frame.frameNumber;
    f.camera = frame.eye;
    f.matte = frame.ptMatte;
    f.noSun = frame.ptNoSun;
    f.noSky = frame.ptNoSky;
    cache_.prepare(frame.cache, f, *cacheBuffers_, state_.frameBlock);
}

void D3D12ModelPass::drawLightCache(const D3D12ModelFrame& frame, uint32_t width, uint32_t height)
{
    if (!cache_.on() || !cacheBuffers_)
        return;
    beginScope("models light cache");
    if (updateCache(programs_.ray("csSharcUpdate"), width, height, "the radiance cache"))
        cache_.countUpdate(frame.frameNumber);
}

bool D3D12ModelPass::updateCache(const D3D12Program* update, uint32_t width, uint32_t height, const char* user)
{
    D3D12DrawState& s = *drawState_;
    std::array<D3D12Texture, 3>& lists = cacheBuffers_->buffers();
    bindCacheViews(false);
    D3D12Texture* const held[3] = {s.unordered[1], s.unordered[2], s.unordered[3]};
    for (size_t k = 0; k < lists.size(); ++k)
        s.unordered[1 + k] = &lists[k];
    cacheBuffers_->cacheUavBarriers();
    bool ran = update && s.dispatchCompute(update, (width + kPixelsAPath - 1) / kPixelsAPath,
                                           (height + kPixelsAPath - 1) / kPixelsAPath, 1);
    if (!ran) {
        notes_.noteOnce(std::string(user) + ": its update would not dispatch");
    } else {
        cacheBuffers_->cacheUavBarriers();
        const D3D12Program* resolve = programs_.ray("csSharcResolve");
        ran = resolve && s.dispatchCompute(resolve, kResolveGroups, 1, 1);
        if (!ran)
            notes_.noteOnce(std::string(user) + ": its resolve would not dispatch");
    }
    for (size_t k = 0; k < lists.size(); ++k)
        s.unordered[1 + k] = held[k];
    for (D3D12Texture& list : lists)
        gpu_->transition(list, d3d12_state::shaderRead);
    gpu_->flushBarriers();
    return ran;
}

void D3D12ModelPass::bindCacheViews(bool on)
{
    const bool serves = on && cache_.on() && cacheBuffers_ && cacheBuffers_->buffersExist();
    setTexture(81, serves ? &cacheBuffers_->buffers()[0] : nullptr);
    setTexture(82, serves ? &cacheBuffers_->buffers()[2] : nullptr);
}

void D3D12ModelPass::stagePlainDraw()
{
    const ModelDrawBlock plainDraw{};
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    drawState_->constants[5] = gpu_->uploadConstants(plainDraw.data(), sizeof plainDraw,
                                                     modelDrawBlockSize(largest ? largest[5] : 0));
}

bool D3D12ModelPass::plainPathWanted(const D3D12ModelFrame& frame, uint32_t flags) const
{
    PlainPathAsk ask;
    ask.worldInTopLevel = rays_.topLevels.worldBuilt();
    ask.programs = frame.path.programs;
    ask.cacheFillMean = frame.cache.fill == 0;
    ask.cacheStudyOff = frame.cache.view == 0;
    ask.cacheCounts = cache_.countsPending();
    return qv::plainPathWanted(ask, flags, state_.frameBlock);
}

void D3D12ModelPass::drawPathCache(const D3D12ModelFrame& frame, uint32_t width, uint32_t height)
{
    if (!cache_.on() || !cacheBuffers_)
        return;
    beginScope("models path cache");
    // The moving bodies' slots, 32 a word, for the kernels that cut a mover's first bounce short.
    const std::bitset<128>& movers = rays_.topLevels.movingSlots();
    ModelFrame& block = state_.frameBlock;
    for (size_t word = 0; word < 4; ++word) {
        uint32_t bits = 0;
        for (size_t bit = 0; bit < 32; ++bit)
            bits |= movers[word * 32 + bit] ? 1u << bit : 0u;
        block.mfCacheMovers[word] = std::bit_cast<float>(bits);
    }
    bindFrameBlocks(frame, false);
    stagePlainDraw();
    const uint32_t flags = pathGate_.flags();
    const char* update = !plainPathWanted(frame, flags) ? "csPathCacheFull"
                         : (flags & kPtEmit) != 0       ? "csPathCacheEmit"
                                                        : "csPathCache";
    if (updateCache(programs_.path(update), width, height, "the path's radiance cache"))
        cache_.countUpdate(frame.frameNumber);
}

void D3D12ModelPass::readCacheCounts(uint64_t completed, std::string& text)
{
    if (!cacheBuffers_ || !cache_.countsReadable(completed))
        return;
    std::array<uint32_t, 10> words{};
    if (!cacheBuffers_->readCounts(words))
        words = {};
    uint64_t inUse = 0;
    if (!cacheBuffers_->countEntries(inUse))
        inUse = 0;
    cache_.countsRead();
    text = radianceCountsText(words, inUse, cache_.moverCells());
}

} // namespace qv
