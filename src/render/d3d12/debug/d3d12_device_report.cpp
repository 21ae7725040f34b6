// `renderer info d3d12`: the device layer's account and the draw state's: pipelines and
// draws, textures and views, the per-draw CPU timing, samplers, compute, texture making and
// copying, the frames' memory, the waits for the GPU, the placed heaps, the pipelines made
// ahead and made slowly, the refusal limit, frames in flight, the swap chain, a removed
// device and the debug layer's messages. It reads and changes nothing.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "world/render_settings/render_setting_keys.h"

#include <algorithm>

namespace qv {

namespace {

using ull = unsigned long long;

constexpr double kMb = 1048576.0;
constexpr uint32_t kSamplerTablesHeld = 128;

double perThousand(double ms, uint64_t count)
{
    return count == 0 ? 0.0 : ms * 1000.0 / double(count);
}

} // namespace

std::string D3D12Gpu::placedTexturesReport() const
{
    size_t live = 0, freeBlocks = 0;
    for (const D3D12PlacedHeap& heap : placed_.records()) {
        live += heap.inUse ? 1 : 0;
        for (const auto& list : heap.free)
            freeBlocks += list.size();
    }
    return formatCut(300,
                     "%zu heaps of %llu MB (%llu made, %llu let go), %.1f MB in textures, %.1f MB waiting on the "
                     "GPU, %zu free blocks; %llu textures placed in %.1f ms (%.1f us each)",
                     live, ull(D3D12PlacedHeaps::heapBytes >> 20), ull(placed_.heapsMade()),
                     ull(placed_.heapsReleased()), double(placed_.pagesInUse()) * D3D12PlacedHeaps::pageBytes / kMb,
                     double(placed_.pagesPending()) * D3D12PlacedHeaps::pageBytes / kMb, freeBlocks,
                     ull(counters_.placedTextures), counters_.placedMs,
                     perThousand(counters_.placedMs, counters_.placedTextures));
}

std::string D3D12Gpu::slowReport() const
{
    std::string text = formatCut(96, "made slowly (%.2f ms or more): %llu, the latest %zu:\n", 0.25,
                                 ull(counters_.slowNoted), slowLog_.size());
    for (const D3D12SlowRecord& slow : slowLog_)
        text += formatCut(96, "    present %llu: %.3f ms ", ull(slow.frame), slow.ms) + slow.what + "\n";
    return text;
}

std::string D3D12Renderer::Impl::deviceReport()
{
    const D3D12GpuCounters& c = gpu.counters();
    const D3D12PipelineCounters& made = pipelines.counters();
    std::string text = strprintf("d3d12: %zu pipelines (%.0f ms of making on this thread), %llu failed; %llu "
                                 "barriers; %llu draws, %llu refused; view ring overflows %llu, parts cut for its "
                                 "room %llu\n",
                                 pipelines.graphicsCount(), made.makingMs, ull(made.refused), ull(c.barriersQueued),
                                 ull(drawState.draws), ull(drawState.refused), ull(c.ringFailures),
                                 ull(c.roomSubmissions));
    text += strprintf("  textures taken from the pool %llu, made new %llu; view tables written %llu, reused %llu, "
                      "the same set again after a write %llu\n",
                      ull(gpu.texturePool().hits()), ull(gpu.texturePool().misses()), ull(drawState.tablesWritten),
                      ull(drawState.tablesReused), ull(drawState.sameSetAgain));
    if (drawState.timing && drawState.timedDraws > 0) {
        const double each = double(drawState.timedDraws) * 1000.0;
        text += strprintf("  a draw's CPU, us, over %llu draws since `timing on`: barriers %.2f, pipeline %.2f, "
                          "bindings %.2f (the constant blocks, the view table, the rest), the call %.2f\n",
                          ull(drawState.timedDraws), double(drawState.barrierNs) / each,
                          double(drawState.pipelineNs) / each, double(drawState.bindingNs) / each,
                          double(drawState.callNs) / each);
    }
    text += strprintf("  sampler tables %u of %u, refused a full heap %llu\n", drawState.samplerTables(),
                      kSamplerTablesHeld, ull(drawState.samplerRefused));
    // Indirect draws are not counted by the layer.
    text += strprintf("  compute pipelines %zu, dispatches %llu, indirect draws %llu; buffers made %llu\n",
                      pipelines.computeCount(), ull(drawState.dispatches), 0ull, ull(c.buffersMade));
    text += strprintf("  textures made committed %llu in %.1f ms (%.1f us each); pixels copied into the ring %.1f MB "
                      "in %.1f ms; texels with their levels into its system-memory pages %.1f MB in %.1f ms\n",
                      ull(c.committedTextures), c.committedMs, perThousand(c.committedMs, c.committedTextures),
                      double(c.texelBytes) / kMb, c.texelMs, double(c.mipBytes) / kMb, c.mipMs);
    // The rings keep no page limit: the most pages each has held stands for it.
    const auto [ring, texels, own] = gpu.ringTotals();
    text += strprintf("  the frames' memory now: the ring %.0f MB in %u pages (%s; %u at most, %llu let go), texel "
                      "pages %.0f MB in %u (%u at most, %llu let go), pages made for one request %.0f MB in %u\n",
                      double(ring.bytes) / kMb, ring.pages,
                      gpu.uploadHeapType() == D3D12_HEAP_TYPE_GPU_UPLOAD ? "video memory" : "system memory",
                      ring.mostPages, ull(ring.letGo), double(texels.bytes) / kMb, texels.pages, texels.mostPages,
                      ull(texels.letGo), double(own.bytes) / kMb, own.pages);
    text += strprintf("  waits for the GPU: a picture for the frame two back %llu, a part as it opened for every "
                      "submission (one frame in flight) %llu or for the submission %u back %llu; %.1f ms in all; "
                      "command allocators made %llu; the views' ring waited for %llu times\n",
                      ull(c.fenceWaits), ull(c.waitsSingle), unsigned(D3D12Gpu::unfinishedSubmissions + 1),
                      ull(c.waitsBounded), c.waitMs + c.fenceWaitMs, ull(c.allocatorsMade), ull(c.ringWaits));
    text += "  placed textures: " + gpu.placedTexturesReport() + "\n";
    text += pipelines.pipelineReport(false);
    text += "  " + gpu.slowReport();
    if (gpu.refusalThreshold() != 0) {
        text += strprintf("  debug limit: committed textures over %llu bytes refused, %llu so far (renderer info "
                          "d3d12 refuse 0 ends it)\n",
                          ull(gpu.refusalThreshold()), ull(c.refusals));
        for (const std::string& refusal : gpu.refusals())
            text += "    refused " + refusal + "\n";
    }
    // The layer keeps no pipeline error of its own apart from the draw state's failure.
    if (!pictureReads.error().empty())
        text += "  last readback refused: " + pictureReads.error() + "\n";
    const std::optional<std::string> word = settings ? settings->stored(setting::rendererFramesInFlight.name)
                                                     : std::nullopt;
    bool known = true;
    static_cast<void>(framesInFlight(settings.get(), hostInterface.inside(), &known));
    text += strprintf("  frames in flight: %s (renderer.frames_in_flight = %s%s)\n",
                      gpu.oneFrameInFlight() ? "one" : "two", word ? word->c_str() : "auto",
                      known ? "" : ": not a value this build knows, read as auto");
    text += strprintf("  %s; the picture %s, brought across for a readback %llu times "
                      "(%llu of them in the frame, read the frame before); presents %llu\n",
                      chain.sizeText().c_str(),
                      pictureReads.present() ? "held in video memory"
                                             : "not held (nothing presented since the swap chain was made)",
                      ull(pictureReads.reads()), ull(pictureReads.readsBuffered()), ull(chain.presents()));
    const std::string removed = gpu.reportDeviceRemoved();
    if (!removed.empty())
        text += "  " + removed + "\n";
    const D3D12DebugMessages& messages = gpu.debugMessages();
    const size_t shown = std::min<size_t>(8, messages.recent.size());
    text += strprintf("  debug layer %s: %llu messages, the last %zu:\n",
                      gpu.debugFlag() ? "on" : "off (renderer.d3d12_debug)", ull(messages.count), shown);
    for (size_t i = messages.recent.size() - shown; i < messages.recent.size(); ++i)
        text += "    " + messages.recent[i] + "\n";
    text += strprintf("  %zu kinds of message, each with its count and its first text:\n", messages.byId.size());
    for (const auto& [id, kind] : messages.byId)
        text += strprintf("    [%u] x%llu: ", id, ull(kind.count)) + kind.first + "\n";
    return text;
}

} // namespace qv
