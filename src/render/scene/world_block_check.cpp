#include "render/scene/world_block_check.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qv {

std::string unusableStores(const WorldBlock& block)
{
    const auto finite = [](const auto& values) {
        return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
    };
    for (const StoreBody& body : block.bodies)
        if (!finite(body.position) || !finite(body.rotation) || !finite(body.velocity) || !std::isfinite(body.share))
            return "body " + std::to_string(body.number) + "'s place, axes or speed is not a finite number";
    return {};
}

} // namespace qv
