#include "app/startup/trail_particles.h"

#include "world/host/particle_emitter.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A motor moving a unit a frame along x that lays a puff every half unit and a wisp twice a
// second, its ranges wide: each particle's life and size are the trail's emitter's, drawn by
// the trail's key and the count of particles it laid before, puffs by distance and wisps by
// time sharing that count.
TEST(TrailParticlesTest, EachParticleTakesTheLifeAndSizeItsEmitterDraws)
{
    TrailParticles particles;
    TrailSet trails(particles);
    TrailSource source;
    source.id = 7 * 256 + 2;
    source.intensity = 0.5f;
    source.axis[2] = 1.0f;
    AircraftDescription::Motor::WorldParams& p = source.params;
    p.puffSpacing = 0.5f;
    p.puffLife[0] = 1.0f;
    p.puffLife[1] = 3.0f;
    p.puffSize[0] = 0.5f;
    p.puffSize[1] = 1.5f;
    p.wispRate = 2.0f;
    p.wispLife[0] = 4.0f;
    p.wispLife[1] = 8.0f;
    p.wispSize[0] = p.wispSize[1] = 0.25f;
    for (int frame = 0; frame < 3; ++frame) {
        source.position[0] = frame;
        trails.update(frame * 0.5, {source});
    }
    const Trail& trail = trails.trails().at(source.id);
    ASSERT_GE(trail.particles.size(), 6u);
    EXPECT_EQ(trail.spawned, trail.particles.size());

    // The same calls to one emitter, in the trail's order, draw the same particles.
    ParticleEmitter emitter;
    emitter.spaced = {1.0f, 3.0f, 0.5f, 1.5f, 0.0f};
    emitter.timed = {4.0f, 8.0f, 0.25f, 0.25f, 0.0f};
    emitter.direction = {0.0f, 0.0f, 1.0f};
    std::vector<float> lives;
    for (const TrailParticle& laid : trail.particles) {
        const std::array<double, 3> place = {laid.position[0], laid.position[1], laid.position[2]};
        if (laid.kind == 0)
            emitter.emitSpaced(source.id, place, laid.birth, laid.pathDistance, 0.5f);
        else
            emitter.emitTimed(source.id, place, laid.birth, laid.pathDistance, 0.5f);
        lives.push_back(laid.life);
    }
    ASSERT_EQ(emitter.particles.size(), trail.particles.size());
    for (size_t i = 0; i < trail.particles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trail.particles[i].life, emitter.particles[i].life);
        EXPECT_EQ(trail.particles[i].size, emitter.particles[i].size);
        EXPECT_EQ(trail.particles[i].kind, emitter.particles[i].kind);
    }
    // Not the middle of the ranges: the lives differ from one another.
    EXPECT_NE(lives[0], lives[1]);
}

} // namespace
} // namespace qv
