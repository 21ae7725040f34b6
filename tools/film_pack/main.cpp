// The demo's film pack: its intro movie drawn again at a modern size and written as AV1 key
// frames, under a manifest whose "frame" lines carry the fingerprint the console's picture
// decoder gives each frame of the disc's movie, all stored in one ZIP:
//   qv_film_pack OUT.movie
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

#include "console/mdec.h"
#include "film_writer.h"
#include "intro_movie.h"
#include "intro_pictures.h"
#include "zip_store.h"

namespace {

constexpr uint32_t filmScale = 2;
constexpr uint32_t decodeTo15Bit = 0x38000000;
constexpr uint32_t resetCommand = 0x80000000;
constexpr uint32_t dmaInAndOut = 0x60000000;

// Each frame's fingerprint as the decoder computes it while the title decodes the frame: the
// set-up words first, then one decode command over the frame's words, as the disc sends them.
std::vector<uint64_t> decodeFingerprints(const qv::IntroMovie& movie)
{
    qv::Mdec mdec;
    mdec.writeControl(resetCommand);
    mdec.writeControl(dmaInAndOut);
    for (const uint32_t word : movie.setupWords)
        mdec.writeCommand(word);
    std::vector<uint64_t> prints;
    for (const qv::MovieFrame& frame : movie.frames) {
        const std::vector<uint32_t> words = qv::movieFrameWords(frame);
        mdec.writeCommand(decodeTo15Bit | uint32_t(words.size()));
        for (const uint32_t word : words)
            mdec.writeCommand(word);
        prints.push_back(mdec.currentDecode().inputHash);
    }
    return prints;
}

std::string manifest(const qv::IntroMovie& movie, const std::vector<uint64_t>& prints)
{
    std::string text = "movie 1\nstream intro\n";
    text += "source " + std::to_string(movie.width) + " " + std::to_string(movie.height) + "\n";
    text += "size " + std::to_string(movie.width * filmScale) + " " + std::to_string(movie.height * filmScale) + "\n";
    text += "rate " + std::to_string(movie.framesPerSecond) + "\n";
    text += "colour bt709 limited\ndepth 8\nvideo intro.ivf av1\n";
    text += "frames " + std::to_string(prints.size()) + "\n";
    text += "keys"; // every frame is a key frame
    for (size_t n = 0; n < prints.size(); ++n)
        text += " " + std::to_string(n);
    text += "\n";
    for (size_t n = 0; n < prints.size(); ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "frame %zu %016" PRIx64 "\n", n, prints[n]);
        text += line;
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_film_pack OUT.movie\n");
        return 2;
    }
    const qv::IntroMovie movie = qv::introMovie();
    const uint32_t width = movie.width * filmScale, height = movie.height * filmScale;
    std::vector<std::vector<uint8_t>> frames;
    uint32_t approximated = 0;
    for (uint32_t f = 0; f < movie.frames.size(); ++f) {
        const qv::MoviePicture picture = qv::introPicture(f, uint32_t(movie.frames.size()), width, height);
        qv::FilmFrame frame;
        std::string reason;
        if (!qv::writeFilmKeyFrame(qv::filmPlanesFromRgb(picture.rgb, width, height), frame, reason)) {
            std::fprintf(stderr, "[film_pack] frame %u: %s\n", f, reason.c_str());
            return 1;
        }
        approximated += frame.blocksApproximated;
        frames.push_back(std::move(frame.data));
    }
    const std::string text = manifest(movie, decodeFingerprints(movie));
    const std::vector<uint8_t> pack = qv::storeZip(
        {{"movie.txt", std::vector<uint8_t>(text.begin(), text.end())},
         {"intro.ivf", qv::writeIvf(frames, width, height, movie.framesPerSecond)}});
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size()));
    if (!out) {
        std::fprintf(stderr, "[film_pack] could not write %s\n", argv[1]);
        return 1;
    }
    if (approximated)
        std::fprintf(stderr, "[film_pack] %u blocks held more than eight colours\n", approximated);
    return 0;
}
