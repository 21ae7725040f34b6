// Draws the program's splash picture, 1672x941 8-bit RGB, and writes it as a PNG and as a
// C++ source that carries the PNG's bytes into the program.
//   qv_splash OUT.cpp [OUT.png]
#include "formats/png_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1672;
constexpr int kHeight = 941;
constexpr int kHorizon = 560;

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Picture {
public:
    Picture() : pixels_(size_t(kWidth) * kHeight * 3, 0) {}

    void set(int x, int y, Colour c)
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return;
        uint8_t* p = &pixels_[(size_t(y) * kWidth + x) * 3];
        p[0] = uint8_t(std::clamp(c.r, 0.0, 255.0));
        p[1] = uint8_t(std::clamp(c.g, 0.0, 255.0));
        p[2] = uint8_t(std::clamp(c.b, 0.0, 255.0));
    }

    Colour get(int x, int y) const
    {
        const uint8_t* p = &pixels_[(size_t(y) * kWidth + x) * 3];
        return {double(p[0]), double(p[1]), double(p[2])};
    }

    const std::vector<uint8_t>& bytes() const { return pixels_; }

private:
    std::vector<uint8_t> pixels_;
};

// Five-by-seven letters of the title, a row a string.
const char* glyph(char letter)
{
    switch (letter) {
    case 'Q': return "01110100011000110001101011001001101";
    case 'U': return "10001100011000110001100011000101110";
    case 'I': return "01110001000010000100001000010001110";
    case 'L': return "10000100001000010000100001000011111";
    case 'O': return "01110100011000110001100011000101110";
    case 'R': return "11110100011000111110101001001010001";
    case 'E': return "11111100001000011110100001000011111";
    default: return "00000000000000000000000000000000000";
    }
}

void drawTitle(Picture& picture, const std::string& title, int top, int cell, Colour ink)
{
    const int advance = cell * 6;
    const int left = (kWidth - int(title.size()) * advance + cell) / 2;
    for (int shadow = 1; shadow >= 0; --shadow) {
        const Colour c = shadow ? Colour{20, 12, 30} : ink;
        const int offset = shadow ? cell / 3 : 0;
        for (size_t i = 0; i < title.size(); ++i) {
            const char* rows = glyph(title[i]);
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx) {
                    if (rows[gy * 5 + gx] != '1')
                        continue;
                    const int x0 = left + int(i) * advance + gx * cell + offset;
                    const int y0 = top + gy * cell + offset;
                    for (int y = y0; y < y0 + cell; ++y)
                        for (int x = x0; x < x0 + cell; ++x)
                            picture.set(x, y, c);
                }
        }
    }
}

void draw(Picture& picture)
{
    const Colour night{12, 16, 44}, dusk{236, 132, 64}, ground{34, 26, 38}, deep{12, 10, 16};
    const double sunX = 1130, sunY = 470, sunR = 105;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Colour c;
            if (y < kHorizon) {
                c = mix(night, dusk, std::pow(double(y) / kHorizon, 1.6));
                const double d = std::hypot(x - sunX, y - sunY);
                if (d < sunR)
                    c = mix(Colour{255, 236, 170}, Colour{255, 200, 120}, d / sunR);
                else
                    c = mix(c, Colour{255, 200, 120}, 0.45 * std::exp(-(d - sunR) / 90.0));
            } else {
                c = mix(ground, deep, double(y - kHorizon) / (kHeight - kHorizon));
            }
            picture.set(x, y, c);
        }

    // Two ranges of hills against the sky.
    for (int x = 0; x < kWidth; ++x) {
        const double far = kHorizon - 70 - 38 * std::sin(x / 140.0) - 22 * std::sin(x / 53.0 + 1.3);
        const double near = kHorizon - 24 - 30 * std::sin(x / 210.0 + 2.1) - 12 * std::sin(x / 37.0);
        for (int y = int(far); y < kHorizon; ++y)
            picture.set(x, y, y >= near ? Colour{40, 26, 50} : Colour{88, 52, 88});
    }

    // The road, narrowing to the horizon, with its edges and a dashed centre line.
    const double vanishX = kWidth / 2.0;
    for (int y = kHorizon; y < kHeight; ++y) {
        const double t = double(y - kHorizon) / (kHeight - kHorizon);
        const double half = 8 + t * 560;
        const double depth = 1.0 / (t + 0.02);
        for (int x = int(vanishX - half); x <= int(vanishX + half); ++x) {
            const double u = (x - vanishX) / half;
            Colour c = mix(Colour{70, 66, 78}, Colour{46, 44, 54}, t);
            if (std::abs(u) > 0.94)
                c = {230, 226, 220};
            if (std::abs(u) < 0.025 && std::fmod(depth * 4.0, 2.0) < 1.0)
                c = {240, 196, 60};
            picture.set(x, y, c);
        }
    }

    drawTitle(picture, "QUILLORE", 110, 18, Colour{248, 238, 222});
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_splash OUT.cpp OUT.png\n");
        return 2;
    }
    Picture picture;
    draw(picture);
    // The PNG's bytes, made by the program's own PNG writer.
    std::string png;
    if (!qv::encodePng(picture.bytes().data(), kWidth, kHeight, 3, true, png) || !writeFile(argv[2], png)) {
        std::fprintf(stderr, "qv_splash: cannot write %s\n", argv[2]);
        return 1;
    }

    std::string source =
        "// Made by tools/splash_picture.cpp; do not edit.\n#include \"app/display/splash_picture.h\"\n\n"
        "namespace qv {\n\nextern const unsigned char kSplashPicture[] = {";
    char number[8];
    for (size_t i = 0; i < png.size(); ++i) {
        std::snprintf(number, sizeof number, "%s%u,", i % 24 == 0 ? "\n" : "", unsigned(uint8_t(png[i])));
        source += number;
    }
    source += "\n};\nextern const size_t kSplashPictureSize = " + std::to_string(png.size()) +
              ";\n\n} // namespace qv\n";
    if (!writeFile(argv[1], source)) {
        std::fprintf(stderr, "qv_splash: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
