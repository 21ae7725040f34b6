#include "render/movie/movie_fixtures.h"

#include "fixture_files.h"
#include "test_paths.h"
#include "zip_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::test {

std::vector<uint8_t> ivfFile(const std::vector<std::vector<uint8_t>>& frames, const char* fourcc)
{
    std::vector<uint8_t> out(32, 0);
    std::memcpy(out.data(), "DKIF", 4);
    out[6] = 32;
    std::memcpy(out.data() + 8, fourcc, 4);
    for (const std::vector<uint8_t>& frame : frames) {
        const size_t at = out.size();
        out.resize(at + 12, 0);
        put32(out, at, uint32_t(frame.size()));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

std::string movieManifest(uint32_t frames, const std::string& keys, const std::string& extra)
{
    std::string text = "movie 1\nstream intro\nsource 320 240\nsize 64 64\nrate 30\nvideo video.ivf av1\n";
    text += "frames " + std::to_string(frames) + "\nkeys " + keys + "\n";
    char line[64];
    for (uint32_t n = 0; n < frames; ++n) {
        std::snprintf(line, sizeof line, "frame %u %llx\n", n, 0x100ull + n);
        text += line;
    }
    return text + extra;
}

std::vector<uint8_t> moviePackBytes(const std::string& manifest, const std::vector<uint8_t>& ivf, bool videoDeflated)
{
    return buildZip({{"movie.txt", std::vector<uint8_t>(manifest.begin(), manifest.end()), true},
                     {"video.ivf", ivf, videoDeflated}})
        .bytes;
}

std::string filmManifest(uint32_t frames, uint64_t fingerprint)
{
    std::string text = "movie 1\nstream intro\nsource 32 16\nsize 8 8\nrate 30\ncolour bt709 limited\ndepth 8\n"
                       "video video.ivf av1\nkeys 0 8\nframes " +
                       std::to_string(frames) + "\n";
    for (uint32_t n = 0; n < frames; ++n) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(n == 0 ? fingerprint : 0x100 + n));
        text += "frame " + std::to_string(n) + " " + hex + "\n";
    }
    return text;
}

uint32_t ivfFrameCount(const std::vector<uint8_t>& ivf)
{
    uint32_t frames = 0;
    for (size_t at = 32; at + 12 <= ivf.size(); ++frames)
        at += 12 + (uint32_t(ivf[at]) | uint32_t(ivf[at + 1]) << 8 | uint32_t(ivf[at + 2]) << 16 |
                    uint32_t(ivf[at + 3]) << 24);
    return frames;
}

namespace {

constexpr uint64_t kFilmFingerprint = 0xF11Au;

} // namespace

FilmOnATexture::FilmOnATexture(bool decodable) : title_(folder_.root().string())
{
    const std::vector<uint8_t> ivf = decodable ? fileBytes(std::string(QV_AV1_FILMS) + "/film8.ivf")
                                               : ivfFile(std::vector<std::vector<uint8_t>>(12, {0xFF, 0xFF, 0xFF}));
    writeBytes((folder_.root() / "intro.movie").string(),
               moviePackBytes(filmManifest(ivfFrameCount(ivf), kFilmFingerprint), ivf));
}

void FilmOnATexture::place(std::deque<MovieDecode>& decodes, uint16_t* vram) const
{
    MovieDecode decode;
    decode.id = kDecodeId;
    decode.fingerprint = kFilmFingerprint;
    decode.depth = 3;
    decode.x = kBoxX;
    decode.width = decode.height = kBoxSide;
    decode.placed = kBoxSide * kBoxSide;
    decodes.push_back(decode);
    for (uint32_t y = 0; y < kBoxSide; ++y)
        for (uint32_t x = 0; x < kBoxSide; ++x)
            vram[y * 1024 + kBoxX + x] = 0x801F;
}

DrawCmd FilmOnATexture::draw() const
{
    DrawCmd cmd{};
    cmd.kind = DrawCmd::triangle;
    cmd.depth = 3;
    cmd.pageX = kBoxX;
    cmd.movieFrame = kDecodeId;
    cmd.sequence = 1;
    return cmd;
}

::testing::AssertionResult FilmOnATexture::isFilmTexel(uint32_t texel)
{
    const int red = int(texel >> 16 & 0xFF), green = int(texel >> 8 & 0xFF), blue = int(texel & 0xFF);
    if (texel >> 24 != 0xFF || std::abs(red - green) > 2 || std::abs(blue - green) > 2 || green < 64)
        return ::testing::AssertionFailure() << "texel " << std::hex << texel;
    return ::testing::AssertionSuccess();
}

} // namespace qv::test
