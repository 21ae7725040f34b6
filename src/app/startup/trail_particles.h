#pragma once
// The particles of the motors' trails: each puff and wisp spawned by a particle emitter of
// its trail, which draws its life and size from the motor's ranges by the trail's key and
// the count of particles the trail spawned before it.

#include "model/trail_set.h"

namespace qv {

class TrailParticles final : public TrailEmitters {
public:
    void puff(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
              double pathDistance, float intensity) override;
    void wisp(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
              double pathDistance, float intensity) override;

private:
    // One particle of the trail spawned by distance or, timed, by time, with the motor's life
    // and size ranges, and laid in the trail.
    static void spawn(Trail& trail, bool timed, const float life[2], const float size[2], const double position[3],
                      double time, double pathDistance, float intensity);
};

} // namespace qv
