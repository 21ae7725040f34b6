#pragma once
// What a resolved stage holds, item by item; an item the stage lacks is written as an
// absent line with the reason.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct StageFrame;

// A model the frame placed, as the report names it.
struct ReportedModel {
    std::string name; // empty: it has no asset either
    std::array<double, 3> position{};
    float scale = 1.0f; // its placement's scale: world units a metre of the model
    int32_t level = 0;
    int32_t fadeLevel = -1; // negative: no cross-fade
    bool hasAsset = false;
};

// The models are those the frame placed; none gives the absent line of the models.
std::string frameReport(const StageFrame& stage, const std::vector<ReportedModel>& models = {});

} // namespace qv
