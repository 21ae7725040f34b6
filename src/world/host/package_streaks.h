#pragma once

// What a model package describes of its lamps' streaks and flares, as the world draws them:
// streak sets, each a node's records of a centre and three fins left behind over a few
// steps, and flare sets, each a node's points that show a fan of triangles while lit.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct PackageStreakSet {
    struct Record {
        std::array<float, 3> centre = {};
        std::array<std::array<float, 3>, 3> fins = {};
    };
    int32_t node = -1;
    std::string control;
    std::array<float, 3> colour = {};
    float decay = 0.75f;
    int32_t steps = 4;
    // The console's depth cue of the streaks (DQA, DQB).
    double cueA = 0.0, cueB = 0.0;
    // A trail that follows its intensity's history, faded by growth^age from lag steps back.
    bool hasCue = false;
    double growth = 1.0;
    int32_t lag = 0;
    // How far away the streaks still show, in metres; 0 everywhere.
    double far = 0.0;
    std::vector<Record> records;
};

struct PackageFlareSet {
    int32_t node = -1;
    std::string control;
    std::array<float, 3> colour = {};
    // The outline around a lit point, two numbers a point, in metres at a metre.
    std::vector<float> rim;
    double far = 0.0;
    std::vector<std::array<float, 3>> points;
};

} // namespace qv
