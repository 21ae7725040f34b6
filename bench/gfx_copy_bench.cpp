#include "platform/gfx/transfer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qv::plat::gfx::Dimension;
using qv::plat::gfx::Resource;

constexpr uint64_t kBytes = uint64_t(64) << 20;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A 64 MiB copy from an upload buffer to a read-back buffer through the software
// device's memory core, timed against memcpy of the same size in the same iterations.
// The "vs_memcpy" counter is memcpy's time over the copy's: 1.0 is as fast as memcpy.
void BM_GfxUploadToReadbackCopy(benchmark::State& state)
{
    Resource upload({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, kBytes});
    Resource readback({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, kBytes});
    std::memset(upload.writable(), 0x5A, kBytes);
    std::memset(readback.writable(), 0, kBytes);
    std::vector<uint8_t> from(kBytes, 0x5A), to(kBytes, 0);
    double copySeconds = 0, memcpySeconds = 0;
    std::string reason;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!copyBufferRegion(readback, 0, upload, 0, kBytes, reason))
            state.SkipWithError(reason.c_str());
        benchmark::ClobberMemory();
        copySeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::ClobberMemory();
        memcpySeconds += secondsSince(start);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes) * 2);
    state.counters["vs_memcpy"] = copySeconds > 0 ? memcpySeconds / copySeconds : 0.0;
}
BENCHMARK(BM_GfxUploadToReadbackCopy)->Unit(benchmark::kMillisecond);

} // namespace
