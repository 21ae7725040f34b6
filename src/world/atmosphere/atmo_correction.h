#pragma once

// What the physical model still misses of the title's own sky colours, by node row and by
// heading from the sun: 32 headings k * 180 / 31, three floats each. Without a prepared
// medium it holds level differences; with one, ratios of recorded to modelled light.

#include "core/sky_record.h"
#include "world/atmosphere/atmo_model.h"

#include <cstdint>
#include <vector>

namespace qv {

struct AtmoCorrection {
    static constexpr int columns = 32;

    int32_t rows = 0;
    std::vector<float> table;
    float mean = 0.0f;
    float worst = 0.0f;

    // The cell of a row and heading column, three floats.
    const float* cell(int row, int column) const { return &table[(size_t(row) * columns + size_t(column)) * 3]; }
    float* cell(int row, int column) { return &table[(size_t(row) * columns + size_t(column)) * 3]; }
    // The bilinear value at a fractional row and a heading from the sun (degrees).
    Rgb at(float row, float heading) const;
};

// Fills the table from the samples of each node taken at the given altitude: their colour
// less the model's levels, sorted by azimuth and read at the 32 headings.
void buildCorrectionTable(AtmoCorrection& correction, const std::vector<SkySample>& samples,
                          const std::vector<Rgb>& levels, int nodeCount, float altitude);

// The fractional row of an elevation among the nodes' elevations (falling down the list):
// piecewise linear between neighbours, held to the first and last.
float nodeRow(const SkyNode* nodes, int count, float elevation);

} // namespace qv
