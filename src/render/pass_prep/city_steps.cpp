#include "render/pass_prep/city_steps.h"

#include "world/ground/city_frame.h"

#include <algorithm>

namespace qv {

std::vector<CityStep> cityStepsFor(uint32_t variant, uint32_t cascade)
{
    switch (variant) {
    case 0: return {{0, 0, 0}, {0, 4, 1}, {1, 0, 0}, {2, 5, 0}};
    case 2: return {{0, 6, 1}, {1, 0, 0}};
    case 4: return {{0, 1 + std::min(cascade, 2u), 1}, {1, 0, 0}};
    case 5: return {{0, 0, 0}, {0, 4, 1}, {1, 0, 0}};
    default: return {};
    }
}

size_t cityStructureList(uint32_t variant, uint32_t cascade)
{
    if (variant == 4)
        return kStructuresCascade0 + std::min(cascade, 2u);
    return variant == 2 || variant == 3 ? size_t(kStructuresFar) : size_t(kStructuresNear);
}

} // namespace qv
