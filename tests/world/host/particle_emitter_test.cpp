#include "world/host/particle_emitter.h"

#include "world/bodies/pose_maths.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ParticleEmitterTest, TheBasisAcrossADirection)
{
    const struct {
        std::array<float, 3> direction, first, second;
    } cases[] = {
        {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        std::array<float, 3> first, second;
        orthonormalBasis(c.direction, first, second);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(first[i] + 0.0f, c.first[i]) << i;
            EXPECT_FLOAT_EQ(second[i] + 0.0f, c.second[i]) << i;
        }
    }
}

TEST(ParticleEmitterTest, BoundsSpreadAndKeysDecideWhatIsDrawn)
{
    ParticleEmitter e;
    e.spaced = {2.5f, 2.5f, 0.25f, 0.25f, 0.0f};
    e.timed = {1.0f, 3.0f, -1.0f, 0.0f, 0.0f};
    e.lead = 0.5f;
    e.direction = {0, 0, 1};
    e.emitSpaced(7, {1, 2, 3}, 10.0, 100.0, 0.75f);
    e.emitTimed(7, {1, 2, 3}, 11.0, 100.0, 1.0f);
    ASSERT_EQ(e.particles.size(), 2u);
    EXPECT_EQ(e.particleCount, 2u);
    const Particle& spaced = e.particles[0];
    EXPECT_EQ(spaced.life, 2.5f) << "equal bounds";
    EXPECT_EQ(spaced.size, 0.25f);
    EXPECT_EQ(spaced.drift, (std::array<float, 3>{0, 0, 0})) << "no spread, no drift";
    EXPECT_EQ(spaced.kind, 0u);
    EXPECT_EQ(spaced.strength, 0.75f);
    EXPECT_EQ(e.lastSpacedPlace, (std::array<double, 3>{1, 2, 3}));
    EXPECT_GE(spaced.phase, 0.0f);
    EXPECT_LT(spaced.phase, 64.0f);
    const Particle& timed = e.particles[1];
    EXPECT_EQ(timed.size, 0.001f) << "a size range at or below 0";
    EXPECT_GE(timed.life, 1.0f);
    EXPECT_LT(timed.life, 3.0f);
    EXPECT_EQ(timed.place, (std::array<double, 3>{1, 2, 3.5})) << "a lead ahead along the direction";
    EXPECT_EQ(timed.distance, 99.5);
    EXPECT_EQ(timed.drift, (std::array<float, 3>{0, 0, 0})) << "no spread, no drift along it either";
    EXPECT_EQ(timed.kind, 1u);
    EXPECT_EQ(e.lastSpacedPlace, (std::array<double, 3>{1, 2, 3})) << "a timed spawn leaves the spaced place";

    // The same key and count draw the same; another key or count draws otherwise.
    const auto draw = [](uint64_t key, uint32_t count) {
        ParticleEmitter one;
        one.spaced = {0.0f, 10.0f, 0.0f, 5.0f, 1.0f};
        one.particleCount = count;
        one.emitSpaced(key, {}, 0.0, 0.0, 1.0f);
        const Particle& p = one.particles[0];
        return std::array<float, 5>{p.life, p.size, p.drift[0], p.drift[1], p.phase};
    };
    EXPECT_EQ(draw(3, 5), draw(3, 5));
    EXPECT_NE(draw(3, 5), draw(4, 5));
    EXPECT_NE(draw(3, 5), draw(3, 6));
    const std::array<float, 5> spread = draw(3, 5);
    EXPECT_LE(std::abs(spread[2]), 1.0f);
    EXPECT_LE(std::abs(spread[3]), 1.0f);
}

TEST(ParticleEmitterTest, NumbersLieInTheUnitRangeAndStartAtZero)
{
    EXPECT_EQ(particleRandom(0, 0), 0.0f);
    for (uint32_t k = 0; k < 1000; ++k) {
        const float r = particleRandom(0x123456789ull, k);
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
}

} // namespace
} // namespace qv
