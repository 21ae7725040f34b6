// DEFLATE and PNG decoding beside zlib and libpng, on the same files made here: each
// iteration decodes a file with ours and then with the peer, back to back, and the
// `vs_peer` counter is the peer's time over ours (1.0: as fast; below 1: slower). The
// files are a photograph-like picture (smooth gradients with noise) and flat art (large
// areas of a few colours with hard edges), written by libpng at zlib's default level, and
// the photograph's rows compressed by zlib alone.

#include "formats/inflate.h"
#include "formats/png_reader.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <time.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kSide = 1024;

std::vector<uint8_t> photoPixels()
{
    std::mt19937 rng(11);
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
            p[0] = uint8_t(x / 4 + rng() % 5);
            p[1] = uint8_t(y / 4 + rng() % 5);
            p[2] = uint8_t((x + y) / 8 + rng() % 3);
            p[3] = 255;
        }
    return px;
}

std::vector<uint8_t> flatPixels()
{
    static constexpr uint8_t colours[6][4] = {{20, 30, 60, 255},  {220, 200, 40, 255}, {250, 250, 250, 255},
                                              {200, 40, 40, 255}, {30, 140, 70, 255},  {0, 0, 0, 0}};
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            // Rings and stripes of a few flat colours, as drawn art has.
            const int dx = int(x) - 512, dy = int(y) - 400;
            const int ring = (dx * dx + dy * dy) / 9000 % 4;
            const int stripe = ((x + 2 * y) / 96) % 6;
            std::memcpy(&px[(size_t(y) * kSide + x) * 4], colours[y > 700 ? stripe : ring], 4);
        }
    return px;
}

std::vector<uint8_t> libpngFile(const std::vector<uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr))
        file.clear();
    file.resize(size);
    return file;
}

const std::vector<uint8_t>& photoPng()
{
    static const std::vector<uint8_t> file = libpngFile(photoPixels());
    return file;
}

const std::vector<uint8_t>& flatPng()
{
    static const std::vector<uint8_t> file = libpngFile(flatPixels());
    return file;
}

struct ZlibFile {
    std::vector<uint8_t> raw;
    std::vector<uint8_t> packed;
};

const ZlibFile& zlibFile()
{
    static const ZlibFile file = [] {
        ZlibFile f;
        f.raw = photoPixels();
        uLongf size = compressBound(uLong(f.raw.size()));
        f.packed.resize(size);
        compress2(f.packed.data(), &size, f.raw.data(), uLong(f.raw.size()), Z_DEFAULT_COMPRESSION);
        f.packed.resize(size);
        return f;
    }();
    return file;
}

// The thread's own CPU time: the machine may be busy with other work, which wall time
// would count against whichever decoder it happened to interrupt.
double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void reportPair(benchmark::State& state, double ours, double peer, uint64_t bytes)
{
    state.counters["vs_peer"] = ours > 0 ? peer / ours : 0.0;
    state.counters["ours_MB/s"] = ours > 0 ? double(bytes) * double(state.iterations()) / ours / 1e6 : 0.0;
    state.counters["peer_MB/s"] = peer > 0 ? double(bytes) * double(state.iterations()) / peer / 1e6 : 0.0;
}

void BM_InflateVsZlib(benchmark::State& state)
{
    const ZlibFile& file = zlibFile();
    std::vector<uint8_t> ours;
    std::vector<uint8_t> theirs(file.raw.size());
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        ours.clear();
        ours.reserve(file.raw.size() + qv::inflateSlack);
        qv::InflateStream s;
        s.input = file.packed.data() + 2;
        s.size = file.packed.size() - 2;
        s.outputLimit = file.raw.size() + 1;
        if (!qv::inflate(s, ours) || ours != file.raw)
            state.SkipWithError("ours failed");
        oursSeconds += threadSeconds() - start;

        start = threadSeconds();
        uLongf size = uLongf(theirs.size());
        if (uncompress(theirs.data(), &size, file.packed.data(), uLong(file.packed.size())) != Z_OK)
            state.SkipWithError("zlib failed");
        peerSeconds += threadSeconds() - start;
        benchmark::DoNotOptimize(theirs.data());
    }
    reportPair(state, oursSeconds, peerSeconds, file.raw.size());
}
BENCHMARK(BM_InflateVsZlib)->Unit(benchmark::kMillisecond);

void pngVsLibpng(benchmark::State& state, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> ours;
    std::vector<uint8_t> theirs(size_t(kSide) * kSide * 4);
    uint32_t w = 0, h = 0;
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        if (!qv::readPng(file, "bench", ours, w, h, nullptr))
            state.SkipWithError("ours failed");
        oursSeconds += threadSeconds() - start;

        start = threadSeconds();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            state.SkipWithError("libpng failed");
        image.format = PNG_FORMAT_RGBA;
        if (!png_image_finish_read(&image, nullptr, theirs.data(), 0, nullptr))
            state.SkipWithError("libpng failed");
        peerSeconds += threadSeconds() - start;
        benchmark::DoNotOptimize(theirs.data());
    }
    if (ours != theirs)
        state.SkipWithError("the two decodes differ");
    reportPair(state, oursSeconds, peerSeconds, theirs.size());
}

void BM_PngPhotoVsLibpng(benchmark::State& state)
{
    pngVsLibpng(state, photoPng());
}
BENCHMARK(BM_PngPhotoVsLibpng)->Unit(benchmark::kMillisecond);

void BM_PngFlatArtVsLibpng(benchmark::State& state)
{
    pngVsLibpng(state, flatPng());
}
BENCHMARK(BM_PngFlatArtVsLibpng)->Unit(benchmark::kMillisecond);

} // namespace
