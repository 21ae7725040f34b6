#include "model/trail_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Emitters that lay a particle with a fixed life and remember what they were asked.
class FakeEmitters : public TrailEmitters {
public:
    struct Call {
        bool puff;
        double position[3];
        double time;
        double pathDistance;
    };
    void puff(Trail& trail, const AircraftDescription::Motor*, const double position[3], double time,
              double pathDistance, float) override
    {
        lay(trail, true, position, time, pathDistance, 2.0f);
    }
    void wisp(Trail& trail, const AircraftDescription::Motor*, const double position[3], double time,
              double pathDistance, float) override
    {
        lay(trail, false, position, time, pathDistance, 1.0f);
    }
    size_t count(bool puffs) const
    {
        return size_t(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.puff == puffs; }));
    }

    std::vector<Call> calls;

private:
    void lay(Trail& trail, bool isPuff, const double position[3], double time, double pathDistance, float life)
    {
        calls.push_back({isPuff, {position[0], position[1], position[2]}, time, pathDistance});
        TrailParticle particle;
        particle.birth = time;
        particle.life = life;
        std::copy_n(position, 3, particle.position);
        particle.pathDistance = pathDistance;
        trail.particles.push_back(particle);
    }
};

TrailSource source(double x, float puffSpacing, float wispRate, float ribbonSpacing, float intensity = 1)
{
    TrailSource out;
    out.id = 5 * 256 + 1;
    out.position[0] = x;
    out.intensity = intensity;
    out.params.puffSpacing = puffSpacing;
    out.params.wispRate = wispRate;
    out.params.ribbonSpacing = ribbonSpacing;
    out.params.ribbonLife = 3;
    return out;
}

TEST(TrailSetTest, AFirstFrameLaysOneOfEach)
{
    FakeEmitters emitters;
    TrailSet trails(emitters);
    trails.update(10.0, {source(4, 5, 10, 2, 3)});
    EXPECT_EQ(emitters.count(true), 1u);
    EXPECT_EQ(emitters.count(false), 1u);
    ASSERT_EQ(trails.trails().size(), 1u);
    const Trail& trail = trails.trails().begin()->second;
    ASSERT_EQ(trail.ribbon.size(), 1u);
    EXPECT_EQ(trail.ribbon[0].length, 0);
    EXPECT_EQ(trail.ribbon[0].time, 10.0);
    EXPECT_EQ(trail.intensity, 1.0f); // held to 1
    EXPECT_TRUE(trail.emitting);
    EXPECT_EQ(emitters.calls[0].pathDistance, 1000000.0);
}

TEST(TrailSetTest, PuffsLieEvenlyAlongTheMovement)
{
    FakeEmitters emitters;
    TrailSet trails(emitters);
    trails.update(1.0, {source(0, 5, 0, 0)});
    emitters.calls.clear();
    trails.update(1.5, {source(100, 5, 0, 0)});
    ASSERT_EQ(emitters.calls.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        const double x = 5.0 * double(i + 1);
        EXPECT_DOUBLE_EQ(emitters.calls[i].position[0], x);
        // Timed by how far short of the end it lies: the earliest nearest the frame's start.
        EXPECT_NEAR(emitters.calls[i].time, 1.5 - (100 - x) / 100 * 0.5, 1e-12);
        EXPECT_NEAR(emitters.calls[i].pathDistance, 1000000.0 + x, 1e-6);
    }
}

TEST(TrailSetTest, RibbonPointsFollowThePathUpToTheCap)
{
    FakeEmitters emitters;
    TrailSet trails(emitters);
    trails.update(0.0, {source(0, 0, 0, 2)});
    trails.update(0.1, {source(7, 0, 0, 2)});
    const Trail& trail = trails.trails().begin()->second;
    ASSERT_EQ(trail.ribbon.size(), 4u);
    EXPECT_DOUBLE_EQ(trail.ribbon[3].position[0], 6);
    EXPECT_DOUBLE_EQ(trail.ribbon[3].length, 6);
    // A teleport lays at most 4096 points in one frame.
    trails.update(0.2, {source(1e6, 0, 0, 2)});
    EXPECT_EQ(trails.trails().begin()->second.ribbon.size(), 4u + 4096u);
}

TEST(TrailSetTest, WispsKeepTheirRateAndDropABacklogPastTheCap)
{
    struct Case {
        float rate;
        double dt;
        size_t fewest, most;
        bool jumpsToNow;
    };
    const std::vector<Case> cases = {
        {10, 0.25, 2, 3, false},
        {10, 2.0, 20, 20, false},
        {5000, 2.0, 4096, 4096, true},
    };
    for (const Case& c : cases) {
        FakeEmitters emitters;
        TrailSet trails(emitters);
        trails.update(1.0, {source(0, 0, c.rate, 0)});
        emitters.calls.clear();
        const double now = 1.0 + c.dt;
        trails.update(now, {source(40, 0, c.rate, 0)});
        EXPECT_GE(emitters.calls.size(), c.fewest) << c.rate;
        EXPECT_LE(emitters.calls.size(), c.most) << c.rate;
        for (size_t i = 1; i < emitters.calls.size(); ++i)
            EXPECT_NEAR(emitters.calls[i].time - emitters.calls[i - 1].time, 1.0 / c.rate, 1e-9);
        // Laid along the frame's movement in step with their times.
        const FakeEmitters::Call& first = emitters.calls.front();
        EXPECT_NEAR(first.position[0], 40 * (first.time - 1.0) / c.dt, 1e-6);
        const double lastWisp = trails.trails().begin()->second.lastWisp;
        if (c.jumpsToNow) {
            EXPECT_EQ(lastWisp, now);
        } else {
            EXPECT_NEAR(lastWisp, emitters.calls.back().time, 1e-12);
        }
    }
}

TEST(TrailSetTest, TrailsAgeAndTimeGoingBackClearsThem)
{
    FakeEmitters emitters;
    TrailSet trails(emitters);
    trails.update(0.0, {source(0, 5, 0, 1)});
    trails.update(0.5, {source(10, 5, 0, 1)});
    ASSERT_EQ(trails.trails().size(), 1u);
    // It stops: nothing new is laid and the trail lives while its puffs and points do.
    trails.update(1.0, {source(10, 5, 0, 1, 0)});
    EXPECT_FALSE(trails.trails().begin()->second.emitting);
    const size_t laid = emitters.calls.size();
    trails.update(2.6, {});
    EXPECT_EQ(emitters.calls.size(), laid);
    ASSERT_EQ(trails.trails().size(), 1u);
    EXPECT_TRUE(trails.trails().begin()->second.particles.empty()); // puffs live 2 s
    trails.update(3.6, {});
    EXPECT_TRUE(trails.trails().empty()); // the ribbon's 3 s are over too

    // Restarting after a pause starts a new stretch; going back in time clears everything.
    trails.update(4.0, {source(0, 5, 0, 0)});
    trails.update(3.0, {});
    EXPECT_TRUE(trails.trails().empty());
    emitters.calls.clear();
    trails.update(3.5, {source(0, 5, 0, 0)});
    ASSERT_EQ(emitters.calls.size(), 1u);
    EXPECT_EQ(emitters.calls[0].pathDistance, 1000000.0);
}

} // namespace
} // namespace qv
