#include "world/atmosphere/atmo_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qv {
namespace {

TEST(AtmoTablesTest, TransmittanceCellsFollowTheOpticalDepthAlongTheirRay)
{
    AtmoModel model;
    model.buildTransmittance();
    ASSERT_EQ(model.transmittanceTable.size(), 98304u);
    struct Cell {
        int row, column;
    };
    const Cell cells[] = {{0, 60}, {0, 255}, {10, 100}, {64, 40}, {127, 10}, {127, 255}};
    for (const Cell& cell : cells) {
        const float v = (cell.row + 0.5f) / 128.0f;
        const float h = v * v * model.params.atmosphereHeight;
        const float mu = (cell.column + 0.5f) / 256.0f * 1.25f - 0.25f;
        const float origin[3] = {0.0f, model.params.planetRadius + h, 0.0f};
        const float direction[3] = {std::sqrt(std::max(1.0f - mu * mu, 0.0f)), mu, 0.0f};
        Rgb depth;
        model.opticalDepth(origin, direction, 40, depth);
        for (int c = 0; c < 3; ++c) {
            const float stored = model.transmittanceTable[size_t(cell.row * 256 + cell.column) * 3 + size_t(c)];
            EXPECT_NEAR(stored, std::exp(-depth[c]), 1e-5f) << cell.row << "," << cell.column;
        }
    }
    // Low rows looking down see the ground; the top row looking up sees almost all light.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(model.transmittanceTable[size_t(0 * 256 + 0) * 3 + size_t(c)], 0.0f);
        EXPECT_GT(model.transmittanceTable[size_t(127 * 256 + 255) * 3 + size_t(c)], 0.999f);
    }
}

TEST(AtmoTablesTest, TransmittanceLookupClampsAndInterpolates)
{
    AtmoModel model;
    model.buildTransmittance();
    // Cosines below -0.25 read the first column, altitudes above the top the last row.
    EXPECT_EQ(model.transmittanceAt(500.0f, -0.9f), model.transmittanceAt(500.0f, -0.25f));
    EXPECT_EQ(model.transmittanceAt(500000.0f, 0.5f), model.transmittanceAt(100000.0f, 0.5f));
    // A cell's centre reads the cell itself.
    const float v = 20.5f / 128.0f;
    const float h = v * v * model.params.atmosphereHeight;
    const float mu = 200.5f / 256.0f * 1.25f - 0.25f;
    const Rgb at = model.transmittanceAt(h, mu);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at[c], model.transmittanceTable[size_t(20 * 256 + 200) * 3 + size_t(c)], 1e-5f);
}

TEST(AtmoTablesTest, WorkerCountIsHeldBetweenOneAndThirtyTwo)
{
    const struct {
        unsigned hardware;
        int workers;
    } cases[] = {{0, 1}, {1, 1}, {8, 8}, {32, 32}, {64, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(atmoWorkerCount(c.hardware), c.workers) << c.hardware;
}

TEST(AtmoTablesTest, NoMultipleScatteringKeepsAZeroTable)
{
    AtmoModel model;
    model.buildTransmittance();
    parallelRows(model, 256, 8);
    ASSERT_EQ(model.multiScatteringTable.size(), 4096u);
    for (float f : model.multiScatteringTable)
        ASSERT_EQ(f, 0.0f);
    EXPECT_EQ(model.multiScatteringAt(1000.0f, 0.3f), (Rgb{0.0f, 0.0f, 0.0f}));
}

TEST(AtmoTablesTest, TablesFromOneAndThirtyTwoWorkersAreByteIdentical)
{
    AtmoParams params;
    params.multipleScattering = 1.0f;
    params.mistExtinction = 2e-4f;
    AtmoModel one(params);
    AtmoModel many(params);
    one.buildTransmittance();
    many.buildTransmittance();
    parallelRows(one, 64, 1);
    parallelRows(many, 64, 32);
    ASSERT_EQ(one.multiScatteringTable.size(), 4096u);
    ASSERT_EQ(many.multiScatteringTable.size(), 4096u);
    EXPECT_EQ(std::memcmp(one.multiScatteringTable.data(), many.multiScatteringTable.data(), 4096 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(one.transmittanceTable.data(), many.transmittanceTable.data(),
                          one.transmittanceTable.size() * sizeof(float)),
              0);
    // Every cell under a risen sun holds light; the fourth word stays 0 everywhere.
    for (size_t i = 0; i < 4096; i += 4) {
        const size_t column = i / 4 % 32;
        if (column >= 16) {
            EXPECT_GT(one.multiScatteringTable[i + 2], 0.0f) << i;
        }
        EXPECT_EQ(one.multiScatteringTable[i + 3], 0.0f) << i;
    }
}

TEST(AtmoTablesTest, MultipleScatteringBrightensTheSkyOnlyWithItsWeight)
{
    AtmoParams params;
    params.multipleScattering = 1.0f;
    params.ambient[0] = params.ambient[1] = params.ambient[2] = 0.0f;
    AtmoModel model(params);
    model.buildTransmittance();
    parallelRows(model, 64, 4);
    const Rgb lookup = model.multiScatteringAt(10.0f, 0.5f);
    EXPECT_GT(lookup[2], 0.0f);
    // Daylight's secondary light per unit scattering is a fraction of the sun's.
    EXPECT_LT(lookup[2], 1.0f);
    Rgb with, t;
    model.skyRadiance(10.0f, 45.0f, 90.0f, 0.0f, 32, 12, with, t);
    model.params.multipleScattering = 0.0f;
    Rgb without;
    model.skyRadiance(10.0f, 45.0f, 90.0f, 0.0f, 32, 12, without, t);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(with[c], without[c]);
    EXPECT_EQ(model.multiScatteringAt(10.0f, 0.5f), (Rgb{0.0f, 0.0f, 0.0f}));
}

} // namespace
} // namespace qv
