#pragma once

// A lamp's measured light: how strong it shines at each horizontal and vertical angle from
// its facing, read from a small text file of its model package. Each axis's angles are
// kept as a few runs of even steps too, so that a shader finds the cell of a direction
// without searching.

#include "world/host/lamp_angle_runs.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PackageFolder;

struct LampTable {
    using Run = AngleRun;

    // The normalised path of its file; its messages begin with it.
    std::string path;
    // Degrees, strictly rising, at least two each; one vertical angle a row.
    std::vector<float> horizontalAngles;
    std::vector<float> verticalAngles;
    // Row after row in the order of the vertical angles, one value a horizontal angle.
    std::vector<float> intensities;
    float largest = 0.0f;
    std::vector<Run> horizontalRuns;
    std::vector<Run> verticalRuns;

    // Fills the table from the file's text ("h" lines of horizontal angles, "v" rows of a
    // vertical angle and its intensities, "#" comments) and checks it; false with the
    // first fault's sentence, the table then not to be used.
    [[nodiscard]] bool parse(std::string_view text, std::string& reason);
    // The rows of four floats a shader reads the table from, appended to `rows`; gives the
    // base row. The base holds the counts of angles and of run groups, base + 1 the two
    // ranges, base + 2 to 7 and 8 to 13 the horizontal and vertical runs (firsts, inverse
    // steps and counts of four runs a group, two groups at most), then one row a cell, band
    // by band: the intensities at its four corners over the table's largest.
    uint32_t appendRows(std::vector<std::array<float, 4>>& rows) const;
    // Whether the table cannot serve a beam: fewer than two angles a side, or not one value
    // for each pair of them.
    bool isUnusable() const;
};

// The beam code that tells a light's shader which table it reads, and which way is up.
inline uint32_t lampTableBeam(uint32_t base, bool upsideDown)
{
    return 16 + 2 * base + (upsideDown ? 1 : 0);
}

// Reads the table's file, named as its lamp names it, from the package's folder (a folder
// on disk or the archive standing for it); names that lie outside the package are refused.
[[nodiscard]] bool readLampTableText(const PackageFolder& package, const std::string& name, std::string& text,
                                     std::string& reason);

} // namespace qv
