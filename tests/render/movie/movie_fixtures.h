#pragma once

// Builds movie packs for the movie tests: an IVF stream of given frame payloads and a ZIP
// archive holding it with a manifest.

#include "console/draw_cmd.h"
#include "core/title_module.h"
#include "render/capture/capture_records.h"
#include "render/movie/movie_codec.h"
#include "temp_folder.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qv::test {

// A title whose movie packs are in the given folder.
class MovieFolderTitle final : public TitleModule {
public:
    explicit MovieFolderTitle(std::string folder) : folder_(std::move(folder)) {}
    std::string moviePackFolder() const override { return folder_; }

private:
    std::string folder_;
};

// Answers every frame with no picture: tests of what is around the decoding need none.
class SilentCodec final : public MovieCodec {
public:
    bool isOpen() const override { return true; }
    bool open(std::string&) override { return true; }
    void close() override {}
    void flush() override {}
    bool decode(uint32_t frame, const std::vector<uint8_t>&, MoviePicture&, std::string& reason) override
    {
        reason = "frame " + std::to_string(frame) + ": dav1d failed";
        return false;
    }
};

std::vector<uint8_t> ivfFile(const std::vector<std::vector<uint8_t>>& frames, const char* fourcc = "AV01");
// A manifest naming `frames` frames with fingerprints 0x100 + n and the given key frames.
std::string movieManifest(uint32_t frames, const std::string& keys, const std::string& extra = "");
// The pack's bytes: movie.txt (deflated) and video.ivf (stored unless told otherwise).
std::vector<uint8_t> moviePackBytes(const std::string& manifest, const std::vector<uint8_t>& ivf,
                                    bool videoDeflated = false);

// A pack's manifest of the 8 x 8 film of `frames` frames drawn from a 32 x 16 source, whose
// frame 0 stands for the console decode of `fingerprint` (the others 0x100 + n).
std::string filmManifest(uint32_t frames, uint64_t fingerprint);
// The frames an IVF stream holds, counted through its frame headers.
uint32_t ivfFrameCount(const std::vector<uint8_t>& ivf);

// A film pack of the 8 x 8 film in a folder of its own, whose frame 0 stands for a console
// decode into a 4 x 4 box of 15-bit texels at (64, 0), and a draw that reads that box as its
// texture: what a backend's texture cache sees of a title that shows a film on a polygon.
class FilmOnATexture {
public:
    // An undecodable film holds frames dav1d refuses: the decoder never has a picture of them.
    explicit FilmOnATexture(bool decodable = true);
    TitleModule& title() { return title_; }
    // The decode in the capture's records and its box in video memory, pure opaque red.
    void place(std::deque<MovieDecode>& decodes, uint16_t* vram) const;
    DrawCmd draw() const;
    // A texel of the film's grey in the box's opaque alpha, not the box's own red.
    static ::testing::AssertionResult isFilmTexel(uint32_t texel);

    static constexpr uint64_t kDecodeId = 9;
    static constexpr uint16_t kBoxX = 64, kBoxSide = 4;
    // The console's texel of the box as the cache's pixels hold it.
    static constexpr uint32_t kBoxPixel = 0xFFF80000u;

private:
    TempFolder folder_{"film_on_a_texture"};
    MovieFolderTitle title_;
};

} // namespace qv::test
