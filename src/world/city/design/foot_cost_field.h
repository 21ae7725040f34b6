#pragma once

#include <cstdint>
#include <vector>

namespace qv {

struct CityDesigner;

// A zone's window on the spur-search grid, whose cells are the plan's cell times
// spurCellMultiple (at least 1): its place in that grid, its size, the zone, and the cost of
// crossing each cell (0 or less: blocked).
struct ZoneWindow {
    // One of the window's feet (an index into the plan's bridgeFeet) with its field: the
    // window cell under it (-1 none), the least cost to every cell and where each came from.
    struct Foot {
        int32_t foot = -1;
        int32_t startCell = -1;
        std::vector<float> cost;
        std::vector<int32_t> predecessor;
    };

    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t zone = 0;
    std::vector<float> weights;
    float halfWidth = 0; // half the widest foot's width and the expressway margin
    std::vector<Foot> feet;
};

// The least cost of travel from the start cell to every cell of the window (1e30 where it
// never got), and the cell each was reached from (-1 none), by Dijkstra's search over the
// eight neighbours. Blocked cells within three cells of the start that lie in the window's zone
// on open ground are crossed at weight 3; with a target mask, the first target cell taken off
// the queue is the answer and marked blocked cells may be entered. The search gives up past
// 1.5 x costReach. -1 when no target was reached.
int32_t footCostField(const CityDesigner& designer, const ZoneWindow& window, int32_t start, std::vector<float>& cost,
                      std::vector<int32_t>& predecessor, const std::vector<uint8_t>* targets = nullptr);

} // namespace qv
