#pragma once
// What a picture of the demo's race must show wherever the car is, read against the console's
// own picture of the same frame (its video memory's display area): the road's grey under the
// car and just ahead of it where the console draws the road, the car's model where the console
// draws its car, the sky above the horizon and the ground below it where the console leaves
// its backdrop, and the HUD's text where the console draws it. Each check gives its count of
// pixels that pass and, when too few do, a sentence naming the first that do not.
#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/demo_sun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qv::test {

using Rgb = std::array<int, 3>;

inline std::string rgbText(const Rgb& c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

inline int rgbDistance(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

inline int rgbSpread(const Rgb& c)
{
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// One check's tally: the pixels looked at, those that passed, and the first few that did not.
struct LapTally {
    uint64_t looked = 0, passed = 0;
    std::string misses;
    int missesNamed = 0;

    void add(bool pass, int x, int y, const Rgb& found, const std::string& expected)
    {
        ++looked;
        if (pass) {
            ++passed;
        } else if (missesNamed++ < 4) {
            misses += " (" + std::to_string(x) + "," + std::to_string(y) + ") shows " + rgbText(found) + " where " +
                      expected + ";";
        }
    }
    // Whether at least `share` of the pixels passed, with at least `fewest` looked at.
    bool holds(double share, uint64_t fewest) const
    {
        return looked >= fewest && double(passed) >= share * double(looked);
    }
    std::string text() const
    {
        return std::to_string(passed) + " of " + std::to_string(looked) + " pixels pass;" + misses;
    }
};

// The console's picture on display and the renderer's picture of the same frame, in the
// console's pixels (the renderer's read at the place each console pixel covers).
class LapPicture {
public:
    LapPicture(const Gpu& console, const std::vector<DrawCmd>& draws, const std::vector<uint32_t>& picture,
               uint32_t width, uint32_t height)
        : console_(console), draws_(draws), shown_(console.publishedDisplay), picture_(picture), width_(width),
          height_(height)
    {}

    int consoleWidth() const { return int(shown_.width); }
    int consoleHeight() const { return int(shown_.height); }
    uint16_t consoleWord(int x, int y) const
    {
        return console_.vram.at(uint32_t(shown_.startX + x), uint32_t(shown_.startY + y)) & 0x7FFF;
    }
    Rgb consoleAt(int x, int y) const
    {
        const uint16_t w = consoleWord(x, y);
        return {(w & 31) << 3, (w >> 5 & 31) << 3, (w >> 10 & 31) << 3};
    }
    // The renderer's pixel at the middle of the console pixel.
    Rgb shownAt(int x, int y) const
    {
        const size_t px = size_t((2 * x + 1) * int(width_) / (2 * consoleWidth()));
        const size_t py = size_t((2 * y + 1) * int(height_) / (2 * consoleHeight()));
        const uint32_t p = picture_[py * width_ + px];
        return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    }
    int pictureWidth() const { return int(width_); }
    int pictureHeight() const { return int(height_); }
    // The renderer's own pixel.
    Rgb pictureAt(int x, int y) const
    {
        const uint32_t p = picture_[size_t(y) * width_ + size_t(x)];
        return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    }
    // The race's backdrop, its clear colour 16,12,32, as the console keeps it.
    bool consoleBackdrop(int x, int y) const
    {
        return consoleWord(x, y) == (16 >> 3 | (12 >> 3) << 5 | (32 >> 3) << 10);
    }

    // The box of the console's car on display (its faces: untextured red quads), in the
    // console's pixels; empty (x1 <= x0) when the console drew none.
    std::array<int, 4> carBox() const
    {
        std::array<int, 4> box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (const DrawCmd& d : draws_) {
            const DrawVertex& v = d.vertices[0];
            if (d.kind != DrawCmd::quad || d.depth != 0 || !(v.r > 2 * v.g && v.r > 2 * v.b))
                continue;
            for (int i = 0; i < 4; ++i) {
                const int x = d.vertices[i].x - int(shown_.startX);
                const int y = d.vertices[i].y - int(shown_.startY);
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        }
        return {std::max(box[0], 0), std::max(box[1], 0), std::min(box[2], consoleWidth()),
                std::min(box[3], consoleHeight())};
    }

    // The console's sun on display: the middle of the race's disc (its sun square at full
    // shade) and the largest half side of its squares (the halo's), in the console's pixels;
    // the half side 0 when the console drew no disc.
    std::array<float, 3> sunDisc() const
    {
        constexpr uint8_t discShade = 0x80;
        std::array<float, 3> sun{0.0f, 0.0f, 0.0f};
        float reach = 0.0f;
        for (const DrawCmd& d : draws_) {
            if (!isDemoSunDraw(d))
                continue;
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (int i = 0; i < 4; ++i) {
                const float x = float(d.vertices[i].x - int(shown_.startX));
                const float y = float(d.vertices[i].y - int(shown_.startY));
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            reach = std::max(reach, std::max(x1 - x0, y1 - y0) * 0.5f);
            if (d.vertices[0].r == discShade)
                sun = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 1.0f};
        }
        sun[2] *= reach;
        return sun;
    }

private:
    const Gpu& console_;
    const std::vector<DrawCmd>& draws_;
    const GpuDisplayState& shown_;
    const std::vector<uint32_t>& picture_;
    uint32_t width_, height_;
};

// One pixel where the console draws the road's flat grey: the picture shows a grey near it.
inline void addRoadPixel(LapTally& tally, const LapPicture& at, int x, int y)
{
    const Rgb console = at.consoleAt(x, y);
    if (rgbSpread(console) != 0 || console[0] < 32)
        return;
    const Rgb found = at.shownAt(x, y);
    tally.add(rgbSpread(found) <= 24 && rgbDistance(found, console) <= 48, x, y, found,
              "the console draws the road's " + rgbText(console));
}

// The road under the car and just ahead of it: the rows below the car's box down to the
// picture's bottom edge and the rows just above it, across its width, where the console draws
// the road (its flat grey); the picture there shows a grey near the console's.
inline LapTally roadTally(const LapPicture& at, const std::array<int, 4>& car)
{
    LapTally tally;
    const auto look = [&](int y) {
        for (int x = car[0]; x < car[2]; ++x)
            addRoadPixel(tally, at, x, y);
    };
    for (int y = car[3] + 2; y < at.consoleHeight(); ++y)
        look(y);
    for (int y = std::max(car[1] - 12, 0); y < car[1] - 2; ++y)
        look(y);
    return tally;
}

// The road right of the car out to the picture's edge, in the rows below the car's box, where
// the console draws it: the nearest road stays in the picture, not covered by the ground
// beside the course.
inline LapTally nearRightRoadTally(const LapPicture& at, const std::array<int, 4>& car)
{
    LapTally tally;
    for (int y = car[3] + 2; y < at.consoleHeight(); ++y)
        for (int x = car[2]; x < at.consoleWidth(); ++x)
            addRoadPixel(tally, at, x, y);
    return tally;
}

// The console's own picture under the car, down to its bottom edge across the car's width:
// the road's flat grey, the title drawing the road the camera stands over.
inline LapTally consoleRoadTally(const LapPicture& at, const std::array<int, 4>& car)
{
    LapTally tally;
    for (int y = car[3] + 2; y < at.consoleHeight(); ++y)
        for (int x = car[0]; x < car[2]; ++x) {
            const Rgb console = at.consoleAt(x, y);
            tally.add(rgbSpread(console) == 0 && console[0] >= 32, x, y, console, "the road's flat grey");
        }
    return tally;
}

// The ground the picture shows beside the course: the middle colour, channel by channel, of
// the pixels below the horizon where the console leaves its backdrop.
inline Rgb groundColour(const LapPicture& at, int horizon)
{
    std::array<std::vector<int>, 3> channels;
    for (int y = horizon + 8; y < at.consoleHeight() - 32; ++y)
        for (int x = 0; x < at.consoleWidth(); ++x)
            if (at.consoleBackdrop(x, y)) {
                const Rgb c = at.shownAt(x, y);
                for (size_t k = 0; k < 3; ++k)
                    channels[k].push_back(c[k]);
            }
    Rgb middle{};
    for (size_t k = 0; k < 3; ++k) {
        std::vector<int>& values = channels[k];
        if (values.empty())
            continue;
        std::nth_element(values.begin(), values.begin() + ptrdiff_t(values.size() / 2), values.end());
        middle[k] = values[values.size() / 2];
    }
    return middle;
}

// How far apart two colours' channels stand in proportion to their sum: light and shade scale
// a paint's channels together, so its shaded side keeps the paint's proportions.
inline double proportionDistance(const Rgb& a, const Rgb& b)
{
    const double sa = std::max(a[0] + a[1] + a[2], 1), sb = std::max(b[0] + b[1] + b[2], 1);
    double most = 0.0;
    for (size_t k = 0; k < 3; ++k)
        most = std::max(most, std::abs(a[k] / sa - b[k] / sb));
    return most;
}

// The car's model where the console draws its car: the inner half of the console's car box
// shows the paint of the model's (its strongest channel strongest by a margin, however it is
// lit: the advanced mode's sun pales the top), not the ground beside the course: far from the
// ground's colour, or, where the paint in shade comes near a ground of its own hue (a meadow's
// green beside a green car), its channels in the paint's proportions rather than the ground's.
inline LapTally carTally(const LapPicture& at, const std::array<int, 4>& car, const Rgb& paint, const Rgb& ground)
{
    LapTally tally;
    const size_t strongest = size_t(std::max_element(paint.begin(), paint.end()) - paint.begin());
    const int qx = (car[2] - car[0]) / 4, qy = (car[3] - car[1]) / 4;
    for (int y = car[1] + qy; y < car[3] - qy; ++y)
        for (int x = car[0] + qx; x < car[2] - qx; ++x) {
            const Rgb found = at.shownAt(x, y);
            int margin = 255;
            for (size_t k = 0; k < 3; ++k)
                if (k != strongest)
                    margin = std::min(margin, found[strongest] - found[k]);
            const bool notGround = rgbDistance(found, ground) > 32 ||
                                   proportionDistance(found, paint) < proportionDistance(found, ground);
            tally.add(margin >= 12 && notGround, x, y, found,
                      "the model's paint is " + rgbText(paint) + " and the ground " + rgbText(ground));
        }
    return tally;
}

// Where the console leaves its backdrop: above the horizon (below the HUD's rows) a sky (the
// modern mode's is the race's backdrop, the advanced mode's the atmosphere's, blue or hazed
// grey; what stands before it far off is grey too), not red over blue nor green; and below
// it (above the HUD's lowest row) the ground, neither black nor the backdrop's colour.
inline LapTally skyTally(const LapPicture& at, int horizon)
{
    LapTally tally;
    for (int y = 40; y < horizon - 4; ++y)
        for (int x = 0; x < at.consoleWidth(); ++x)
            if (at.consoleBackdrop(x, y)) {
                const Rgb found = at.shownAt(x, y);
                tally.add(found[2] + 16 >= found[0] && found[1] <= std::max(found[0], found[2]) + 16, x, y, found,
                          "the sky above the horizon (row " + std::to_string(horizon) + ")");
            }
    return tally;
}
// Where the console leaves its backdrop above the horizon, the atmosphere's sky: lit, not the
// black of a sky nothing drew, and bluer than it is red.
inline LapTally atmosphereSkyTally(const LapPicture& at, int horizon)
{
    LapTally tally;
    for (int y = 40; y < horizon - 4; ++y)
        for (int x = 0; x < at.consoleWidth(); ++x)
            if (at.consoleBackdrop(x, y)) {
                const Rgb found = at.shownAt(x, y);
                tally.add(found[2] >= 24 && found[2] > found[0], x, y, found,
                          "the atmosphere's sky above the horizon (row " + std::to_string(horizon) + ")");
            }
    return tally;
}
// The sun where the console draws its disc: the light (the mean of the three channels) the
// picture shows over the disc's middle console pixels, and over the console's backdrop in a
// ring about it beyond the reach of any sprite of the sun, from 2 to 3 of its halo's half sides
// (the sun batch's glow ends within 1.7 of its glow's radius, which the halo's half side
// gives). Both -1 where no disc, or no ring, is on display.
struct SunLook {
    double disc = -1.0, around = -1.0;
};

inline double lightOf(const Rgb& c)
{
    return (c[0] + c[1] + c[2]) / 3.0;
}

inline SunLook sunLook(const LapPicture& at)
{
    SunLook look;
    const std::array<float, 3> disc = at.sunDisc();
    const int cx = int(std::floor(disc[0])), cy = int(std::floor(disc[1]));
    if (disc[2] < 2.0f || cx < 1 || cy < 1 || cx + 1 >= at.consoleWidth() || cy + 1 >= at.consoleHeight())
        return look;
    double sum = 0.0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            sum += lightOf(at.shownAt(x, y));
    look.disc = sum / 9.0;
    const float inner = 2.0f * disc[2], outer = 3.0f * disc[2];
    double ring = 0.0;
    int counted = 0;
    for (int y = std::max(0, int(disc[1] - outer)); y < std::min(at.consoleHeight(), int(disc[1] + outer) + 1); ++y)
        for (int x = std::max(0, int(disc[0] - outer)); x < std::min(at.consoleWidth(), int(disc[0] + outer) + 1);
             ++x) {
            const float r = std::hypot(float(x) + 0.5f - disc[0], float(y) + 0.5f - disc[1]);
            if (r < inner || r > outer || !at.consoleBackdrop(x, y))
                continue;
            ring += lightOf(at.shownAt(x, y));
            ++counted;
        }
    if (counted >= 20)
        look.around = ring / counted;
    return look;
}

inline LapTally groundTally(const LapPicture& at, int horizon)
{
    LapTally tally;
    const Rgb backdrop{16, 12, 32};
    for (int y = horizon + 8; y < at.consoleHeight() - 32; ++y)
        for (int x = 0; x < at.consoleWidth(); ++x)
            if (at.consoleBackdrop(x, y)) {
                const Rgb found = at.shownAt(x, y);
                tally.add(rgbDistance(found, backdrop) > 8 && std::max({found[0], found[1], found[2]}) >= 16, x, y,
                          found, "the ground below the horizon (row " + std::to_string(horizon) + ")");
            }
    return tally;
}

// Where the console leaves its backdrop below the horizon, a ground that is lit: its
// brightest channel at least 48, not the near black of a ground drawn in the dark.
inline LapTally litGroundTally(const LapPicture& at, int horizon)
{
    LapTally tally;
    for (int y = horizon + 8; y < at.consoleHeight() - 32; ++y)
        for (int x = 0; x < at.consoleWidth(); ++x)
            if (at.consoleBackdrop(x, y)) {
                const Rgb found = at.shownAt(x, y);
                tally.add(std::max({found[0], found[1], found[2]}) >= 48, x, y, found,
                          "the lit ground below the horizon (row " + std::to_string(horizon) + ")");
            }
    return tally;
}

// Where the console leaves its backdrop about the horizon (from a sixteenth of the picture
// above it to two fifteenths below), the trees standing beside the course: a pixel no bluer
// than it is green (not the sky's backdrop nor the sea) and darker than the meadow's green by a
// fifth is a tree's crown or trunk. A tree far off is a pixel or two at the horizon; the
// trees near the course stand tens of pixels high.
inline LapTally treeTally(const LapPicture& at, int horizon, const Rgb& ground)
{
    LapTally tally;
    const int first = std::max(horizon - at.consoleHeight() / 16, 0);
    const int last = std::min(horizon + 2 * at.consoleHeight() / 15, at.consoleHeight() - 32);
    for (int y = first; y < last; ++y)
        for (int x = 0; x < at.consoleWidth(); ++x)
            if (at.consoleBackdrop(x, y)) {
                const Rgb found = at.shownAt(x, y);
                tally.add(found[2] <= found[1] && std::max({found[0], found[1], found[2]}) >= 16 &&
                              5 * found[1] < 4 * ground[1],
                          x, y, found, "a tree beside the course");
            }
    return tally;
}

// The joins between the road's bands, in the renderer's own pixels below the horizon (the
// car's box left out): a pixel with the road's flat grey a console pixel and a half above and
// below it, where the console drew its road, is a join, and a join that shows the ground's colour is a crack the ground
// shows through. The title's own bands leave a crack where their shared corners round apart; the modern picture closes
// it (at most a pixel in ten thousand of the joins may show the ground: single pixels of far joins in the advanced
// mode).
inline LapTally seamTally(const LapPicture& at, const std::array<int, 4>& car, const Rgb& ground, int horizon)
{
    LapTally tally;
    const int w = at.pictureWidth(), h = at.pictureHeight();
    const int reach = std::max(2, 3 * h / (2 * at.consoleHeight()));
    const auto road = [](const Rgb& c) { return rgbSpread(c) <= 12 && c[0] >= 48 && c[0] <= 240; };
    const int top = std::max(reach, (horizon + 4) * h / at.consoleHeight());
    for (int y = top; y < h - reach; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = x * at.consoleWidth() / w, cy = y * at.consoleHeight() / h;
            if (cx >= car[0] - 2 && cx < car[2] + 2 && cy >= car[1] - 2 && cy < car[3] + 2)
                continue;
            // The grey the title drew, not a grey of the renderer's own over its backdrop (a
            // tree's trunk beside the course).
            const int above = (y - reach) * at.consoleHeight() / h, below = (y + reach) * at.consoleHeight() / h;
            if (!road(at.pictureAt(x, y - reach)) || !road(at.pictureAt(x, y + reach)) ||
                at.consoleBackdrop(cx, above) || at.consoleBackdrop(cx, below))
                continue;
            const Rgb found = at.pictureAt(x, y);
            tally.add(rgbSpread(found) <= 12 || rgbDistance(found, ground) > 32, x, y, found,
                      "the road's bands join over the ground's " + rgbText(ground));
        }
    return tally;
}

// The water among the ground below the horizon: its pixels blue over red and green.
inline LapTally waterTally(const LapPicture& at, int horizon)
{
    LapTally tally;
    for (int y = horizon + 8; y < at.consoleHeight() - 32; ++y)
        for (int x = 0; x < at.consoleWidth(); ++x)
            if (at.consoleBackdrop(x, y)) {
                const Rgb found = at.shownAt(x, y);
                tally.add(found[2] > found[0] + 16 && found[2] > found[1], x, y, found, "water");
            }
    return tally;
}

// The HUD's text where the console draws it (its lap, its lap's time and the speed): the
// pixels of its boxes the console draws white or yellow (red and green near full, where the
// world's own greys and the gantry's colours stay darker) are the text, shown in the
// console's colour; the box's pixels a pixel clear of the text are not the text's colour.
struct HudTallies {
    LapTally text, around;
};
inline HudTallies hudTallies(const LapPicture& at)
{
    HudTallies tallies;
    const std::array<std::array<int, 4>, 3> boxes{{{8, 8, 68, 24}, {200, 8, 296, 24}, {8, 216, 44, 232}}};
    for (const std::array<int, 4>& box : boxes) {
        const auto text = [&](int x, int y) {
            const Rgb c = at.consoleAt(x, y);
            return c[0] >= 216 && c[1] >= 216;
        };
        Rgb sum{};
        int count = 0;
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x)
                if (text(x, y)) {
                    const Rgb console = at.consoleAt(x, y);
                    const Rgb found = at.shownAt(x, y);
                    tallies.text.add(rgbDistance(found, console) <= 48, x, y, found,
                                     "the console's HUD text is " + rgbText(console));
                    for (size_t k = 0; k < 3; ++k)
                        sum[k] += console[k];
                    ++count;
                }
        if (count == 0)
            continue;
        const Rgb mean{sum[0] / count, sum[1] / count, sum[2] / count};
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = text(x + dx, y + dy);
                if (near)
                    continue;
                const Rgb found = at.shownAt(x, y);
                tallies.around.add(rgbDistance(found, mean) > 48, x, y, found,
                                   "the console's HUD leaves the text's " + rgbText(mean) + " out");
            }
    }
    return tallies;
}

} // namespace qv::test
