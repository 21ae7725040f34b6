// The movie tests' small AV1 films, written by the film writer:
//   qv_film_fixture OUT.ivf FRAMES [--depth 8|10] [--layout 420|444]
// Every frame is one 8 x 8 key frame: luma at the middle value (128, or 512 at 10 bits), both
// chroma planes at the middle value, one below it or one above it as frame n % 3 is 0, 1 or 2.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "film_writer.h"

namespace {

constexpr uint32_t side = 8;
constexpr uint32_t rate = 30;

int usage()
{
    std::fprintf(stderr, "usage: qv_film_fixture OUT.ivf FRAMES [--depth 8|10] [--layout 420|444]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const int count = std::atoi(argv[2]);
    uint32_t depth = 8;
    bool full444 = false;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--depth" && (value == "8" || value == "10"))
            depth = uint32_t(std::atoi(value.c_str()));
        else if (option == "--layout" && (value == "420" || value == "444"))
            full444 = value == "444";
        else
            return usage();
    }
    if (count <= 0 || argc % 2 == 0)
        return usage();
    const uint16_t middle = uint16_t(1u << (depth - 1));
    const size_t chroma = full444 ? side * side : side * side / 4;
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < count; ++n) {
        const uint16_t c = uint16_t(n % 3 == 1 ? middle - 1 : n % 3 == 2 ? middle + 1 : middle);
        const qv::FilmPlanes planes{side,
                                    side,
                                    depth,
                                    full444,
                                    std::vector<uint16_t>(side * side, middle),
                                    std::vector<uint16_t>(chroma, c),
                                    std::vector<uint16_t>(chroma, c)};
        qv::FilmFrame frame;
        std::string reason;
        if (!qv::writeFilmKeyFrame(planes, frame, reason)) {
            std::fprintf(stderr, "[film_fixture] %s\n", reason.c_str());
            return 1;
        }
        frames.push_back(std::move(frame.data));
    }
    const std::vector<uint8_t> ivf = qv::writeIvf(frames, side, side, rate);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ivf.data()), std::streamsize(ivf.size()));
    if (!out) {
        std::fprintf(stderr, "[film_fixture] could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
