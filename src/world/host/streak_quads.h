#pragma once

// Lamp streaks: each step records where a body's streak points fall on a view's picture,
// a short history of those steps is kept per body, and consecutive steps are joined into
// quads, one a fin, whose colour fades with age, haze and distance.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qv {

// What the quads need of one of a model's streak sets.
struct StreakSetLook {
    float colour[3] = {};
    float decay = 0.75f;
    // The steps it spans.
    int32_t span = 4;
    // The console's depth cue: near-haze factor and offset.
    double nearHaze = 0.0;
    double hazeOffset = 0.0;
    // A trail's brightness follows its intensity's history, faded by fadeBase^age.
    bool trail = false;
    double fadeBase = 1.0;
    uint32_t ageOffset = 0;
    double width = 1.0;
    // 0 for no reach.
    double reach = 0.0;
    // Records of four points: the centre and three fins.
    uint32_t records = 0;
};

// One recorded step of a body in a view: its time in steps, each point's picture x, y and
// forward distance (all 0 at or behind the eye), sets and records in order, and each
// set's intensity.
struct StreakStep {
    double time = 0.0;
    std::vector<double> points;
    std::vector<double> intensities;
};
using StreakHistory = std::deque<StreakStep>;

// The lens of a view: focal length H, vertical scale, the picture's centre and its scale
// relative to the camera's view.
struct StreakLens {
    double h = 0.0;
    double yScale = 1.0;
    double centre[2] = {};
    double scale = 1.0;
};

// A streak quad on the picture: the centre and a fin at the newer step, then at the older;
// its colours, bytes a channel; its width and the depth it is drawn at (the mean of its
// corners' distances).
struct StreakQuad {
    uint32_t set = 0, record = 0, step = 0, fin = 0;
    double corners[4][2] = {};
    double depth = 0.0;
    double width = 0.0;
    uint8_t colours[4][3] = {};
};

// The steps a history must reach back: the longest span, a trail's age added, at least 2.
int32_t streakSteps(const std::vector<StreakSetLook>& sets);
// Adds the step to the history: it replaces a newest step of the same time, and empties a
// history that is ahead of it or laid out otherwise; steps older than the longest span
// needs are dropped, two kept at the least.
void keepStreakStep(StreakHistory& history, StreakStep step, int32_t steps);
// A point's picture x, y and distance at time t, interpolated between recorded steps;
// false when the history has none there.
[[nodiscard]] bool streakPointAt(const StreakHistory& history, size_t point, double t, double out[3]);
[[nodiscard]] bool streakIntensityAt(const StreakHistory& history, size_t set, double t, double& out);
// The quads of one body from its history; f is its model's scale over the view's scale.
void buildStreakQuads(const std::vector<StreakSetLook>& sets, const StreakHistory& history, const StreakLens& lens,
                      double f, bool leftHanded, std::vector<StreakQuad>& out);
// A colour channel as a byte: floor(c x 255 + 1e-6), held to 0 .. 255.
uint8_t streakByte(double channel);

// One view's streak and flare records, for the `world streaks` listing.
struct StreakList {
    struct Record {
        uint64_t body = 0;
        bool flare = false;
        // The set, the record (a flare's point), the step, the fin (a flare's triangle).
        uint32_t set = 0, record = 0, step = 0, fin = 0;
        double corners[4][2] = {};
        uint8_t colours[4][3] = {};
    };
    uint64_t bodiesKept = 0;
    std::vector<Record> records;

    std::string describe() const;
};

} // namespace qv
