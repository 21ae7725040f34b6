// Makes the demo title's media from generated pictures and tunes:
//   qv_media movie OUT     the intro movie (our movie file of picture-decoder words)
//   qv_media xa OUT        the race music, an XA file of four interleaved channels of 4-bit
//                          stereo audio at 37,800 Hz
//   qv_media cdda OUT      the title tune as CD audio: 16-bit stereo pairs at 44,100 Hz
//   qv_media course OUT    the race course: a ring of 48 points
//   qv_media walls OUT     the race's wall texture: 32 x 32 texels of stone blocks
#include <cstdio>
#include <fstream>
#include <string>

#include "course_file.h"
#include "intro_movie.h"
#include "movie_file.h"
#include "tune.h"
#include "wall_texture.h"
#include "xa_encoder.h"
#include "xa_file.h"

namespace {

constexpr uint32_t xaChannels = 4;
constexpr double xaSeconds = 16;
constexpr double cdSeconds = 16;
constexpr uint32_t coursePoints = 48;
constexpr uint32_t wallTexels = 32;

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> introMovieFile()
{
    const qv::IntroMovie movie = qv::introMovie();
    return qv::writeMovieFile(movie.setupWords, movie.frames, movie.width, movie.height, movie.scale);
}

// Four channels, so that at single speed each gets one sector in four: 18.75 sectors a
// second, what 37,800 Hz stereo takes. Even channels carry the race tune, odd ones the same
// tune an octave higher.
std::vector<uint8_t> raceMusic()
{
    std::vector<qv::XaChannel> channels;
    for (uint32_t c = 0; c < xaChannels; ++c) {
        qv::Tune tune = qv::raceTune();
        for (double& pitch : tune.notes)
            pitch *= double(1u << (c % 2));
        const std::vector<int16_t> samples = qv::renderTune(tune, 37800, xaSeconds);
        qv::XaEncoder encoder(true);
        channels.push_back({encoder.codingByte(false), encoder.encode(samples, samples)});
    }
    return qv::writeXaFile(channels, 1);
}

std::vector<uint8_t> titleAudio()
{
    const std::vector<int16_t> samples = qv::renderTune(qv::titleTune(), 44100, cdSeconds);
    std::vector<uint8_t> bytes;
    for (const int16_t s : samples)
        for (int channel = 0; channel < 2; ++channel) {
            bytes.push_back(uint8_t(uint16_t(s)));
            bytes.push_back(uint8_t(uint16_t(s) >> 8));
        }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv_media movie|xa|cdda|course|walls OUT\n");
        return 2;
    }
    const std::string what = argv[1];
    std::vector<uint8_t> bytes;
    if (what == "movie")
        bytes = introMovieFile();
    else if (what == "xa")
        bytes = raceMusic();
    else if (what == "cdda")
        bytes = titleAudio();
    else if (what == "course")
        bytes = qv::writeCourseFile(coursePoints, 1);
    else if (what == "walls")
        bytes = qv::writeWallTexture(wallTexels, wallTexels);
    else {
        std::fprintf(stderr, "[media] unknown kind %s\n", what.c_str());
        return 2;
    }
    if (!writeFile(argv[2], bytes)) {
        std::fprintf(stderr, "[media] could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
