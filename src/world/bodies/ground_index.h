#pragma once

// The drawn ground's triangles in the frame of the world's up direction, listed in a grid of
// square cells, so that the height of the ground under a point (its coordinate on up) is
// found from the few triangles of one cell. Bodies are rested on it.

#include "core/world_math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

// Two unit directions at right angles to n and to each other: along = n × k, across =
// along × n, k the x axis unless n lies near it, then the y axis. False when n gives none.
[[nodiscard]] bool tangentBasis(const Vector3& n, Vector3& across, Vector3& along);

// One model of the step that draws ground: its asset's identity, its triangles in the
// model's own frame (each corner placed by its node's matrix at rest), and its placement.
struct GroundModel {
    uint64_t key = 0;
    const std::vector<std::array<Vector3, 3>>* triangles = nullptr;
    double scale = 1.0;
    Matrix3 rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vector3 position = {};
};

class GroundIndex {
public:
    // A triangle covering more cells than this is kept out of the grid.
    static constexpr uint64_t mostCells = 4096;

    // Empties the index for an up direction (made unit length) and a cell size; false, and
    // nothing kept, when up has no direction or the size is not above 0.
    [[nodiscard]] bool reset(const Vector3& up, double cellSize);
    // Remakes the index from the ground models (in the step's order) under an up direction,
    // unless both are those it was made from; cells are twice the first model's scale wide.
    // True when it holds triangles.
    bool rebuild(const std::vector<GroundModel>& models, const Vector3& up);
    // One model's triangles, placed at P + s·R·corner.
    void addModel(const GroundModel& model);
    // One triangle's corners in world units, listed in every cell its extent covers.
    void addTriangle(const std::array<Vector3, 3>& corners);
    // The height of the surface under the point nearest the expected height within the
    // window; with a drop above 0, the lowest surface below it by no more than the drop (the
    // largest height in (best, best + drop]). The gap, when asked, is the least distance
    // between surfaces seen in the window, -1 without two; it is left alone when the point's
    // cell lists nothing.
    [[nodiscard]] bool heightAt(const Vector3& point, double expected, double window, double& height, double* gap,
                                double drop) const;

    size_t triangleCount() const { return triangles_.size(); }
    const Vector3& up() const { return up_; }
    const Vector3& across() const { return across_; }
    const Vector3& along() const { return along_; }

private:
    // Across, along and the height on up of each corner: a0 a1 a2 b0 b1 b2 h0 h1 h2.
    using Triangle = std::array<double, 9>;

    // The cell of a coordinate; false for one that is not finite or lies beyond the 32-bit
    // cells a key holds.
    [[nodiscard]] bool cellOf(double coordinate, int64_t& cell) const;
    static uint64_t keyOf(int64_t across, int64_t along);
    // The heights of the triangles of the point's cell that lie under it; false when the
    // cell lists nothing.
    [[nodiscard]] bool heightsUnder(double across, double along, std::vector<double>& heights) const;

    std::vector<uint64_t> keys_;
    Vector3 madeUp_ = {};
    bool made_ = false;
    Vector3 up_ = {0.0, 1.0, 0.0};
    Vector3 across_ = {1.0, 0.0, 0.0};
    Vector3 along_ = {0.0, 0.0, -1.0};
    double cellSize_ = 1.0;
    std::vector<Triangle> triangles_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

} // namespace qv
