// The key the program's scene capture gives a texture the CPU uploads into video memory, which
// a texture pack's manifest names the texture by:
//   qv_upload_key FILE OFFSET X Y WIDTH HEIGHT
// uploads FILE's words from OFFSET (little-endian, two 16-bit texels a word) as a rectangle of
// WIDTH x HEIGHT at X, Y through the console's GPU with the capture watching, and prints the
// upload's key in hexadecimal.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/gpu.h"
#include "render/capture/scene_capture.h"

namespace {

constexpr uint32_t uploadCommand = 0xA0000000;

bool readNumber(const char* text, uint32_t& out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    out = uint32_t(value);
    return end != text && *end == 0 && value <= 1024;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t offset = 0, x = 0, y = 0, width = 0, height = 0;
    if (argc != 7 || !readNumber(argv[2], offset) || !readNumber(argv[3], x) || !readNumber(argv[4], y) ||
        !readNumber(argv[5], width) || !readNumber(argv[6], height) || width == 0 || height == 0) {
        std::fprintf(stderr, "usage: qv_upload_key FILE OFFSET X Y WIDTH HEIGHT (numbers up to 1024)\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t words = (size_t(width) * height + 1) / 2;
    if (bytes.size() < offset + 4 * words) {
        std::fprintf(stderr, "[upload_key] %s holds no %ux%u texels at %u\n", argv[1], width, height, offset);
        return 1;
    }
    qv::Gpu gpu;
    qv::SceneCapture capture;
    gpu.attachCapture(&capture);
    gpu.writeGp0(uploadCommand, 0, 0);
    gpu.writeGp0(y << 16 | x, 0, 0);
    gpu.writeGp0(height << 16 | width, 0, 0);
    for (size_t i = 0; i < words; ++i) {
        const uint8_t* at = &bytes[offset + 4 * i];
        gpu.writeGp0(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24, 0, 0);
    }
    if (capture.uploads.size() < 2) {
        std::fprintf(stderr, "[upload_key] the capture kept no upload\n");
        return 1;
    }
    std::printf("%016" PRIx64 "\n", capture.uploads.back().hash);
    return 0;
}
