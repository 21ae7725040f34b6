#pragma once

// The trail effects' constants and GPU records: smoke puffs and ribbons joined and ordered
// farthest first, and the streaks' quads.

#include "render/model_pass/model_frame.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

// The shaders' "ModelTrail" block.
struct ModelTrailConstants {
    Float4 mtrLook{};
    Float4 mtrRes{};
    Float4 mtrPlace{};
    Float4 mtrFade{};
};

static_assert(sizeof(ModelTrailConstants) == 4 * 16, "the ModelTrail block is four registers");

// A puff (its point in row 0, a second point in row 3) or a ribbon segment (its points in
// rows 0 and 1) with its appearance rows; the last float is 1 for a ribbon.
struct TrailRecord {
    std::array<Float4, 6> rows{};
};

static_assert(sizeof(TrailRecord) == 96, "a trail record is six rows");

// keepBits: parts of the accumulation left out; width and height: the target's size.
void smokeMarchParams(ModelTrailConstants& out, const std::array<double, 3>& camera, double metresPerUnit,
                      uint32_t keepBits, uint32_t targetWidth, uint32_t targetHeight);

// Joins the frame's puffs and ribbons, moved by origin - camera, farthest first; returns
// the number of records written. scratch keeps its storage between frames.
size_t buildTrailRecords(const std::vector<TrailRecord>& puffs, const std::vector<TrailRecord>& ribbons,
                         const std::array<double, 3>& origin, const std::array<double, 3>& camera,
                         std::vector<TrailRecord>& out, std::vector<std::pair<double, uint32_t>>& scratch);

// A streak as the world state gives it: four corners in world units, their colours and
// texture coordinates, three law values, its blend kind and the flags Q, R, U and V.
struct Streak {
    std::array<std::array<double, 3>, 4> corners{};
    std::array<std::array<float, 3>, 4> colours{};
    std::array<std::array<float, 2>, 4> uv{};
    std::array<float, 3> law{};
    uint8_t blend = 0;
    bool flagQ = false;
    bool flagR = false;
    bool flagU = false;
    bool flagV = false;
};

struct StreakRecord {
    std::array<Float4, 10> rows{};
};

static_assert(sizeof(StreakRecord) == 160, "a streak record is ten rows");

// Writes the streaks that show, corners relative to the camera; counts[blend] counts them
// by blend kind and counts[0] also those of a blend kind other than 0 with flag R set.
// Returns the number written.
size_t collectStreaks(const std::vector<Streak>& streaks, const std::array<double, 3>& camera,
                      std::vector<StreakRecord>& out, std::array<uint32_t, 5>& counts);

} // namespace qv
