#pragma once
// The particles of the motors' trails: each puff and wisp spawned by a particle emitter of
// its trail, which draws its life and size from the motor's ranges by the trail's key and
// the count of particles the trail spawned before it.

#include "model/trail_set.h"
#include "world/host/particle_emitter.h"

namespace qv {

class TrailParticles final : public TrailEmitters {
public:
    void puff(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
              double pathDistance, float intensity) override;
    void wisp(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
              double pathDistance, float intensity) override;

private:
    // The trail's place for what the emitter has just spawned.
    static void layParticle(Trail& trail, const ParticleEmitter& emitter);
};

} // namespace qv
