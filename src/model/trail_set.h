#pragma once

// The effect trails of smoking motors, one a motor of an emitting object, kept across
// frames by the object's identity: puffs laid at even distances along the path, wisps at
// an even rate in time and ribbon points tracing the path, each frame for the movement
// since the last, then aged and dropped when they outlive their life. The particles
// themselves are made by the emitters the trail set is handed.

#include "model/aircraft_description.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace qv {

struct TrailParticle {
    double birth = 0.0;
    float life = 0.0f;
    float size = 0.0f;
    uint8_t kind = 0; // 0 a puff, 1 a wisp
    double position[3] = {};
    double pathDistance = 0.0;
};

struct RibbonPoint {
    double position[3] = {};
    double time = 0.0;
    double length = 0.0; // along the ribbon
    double pathDistance = 0.0;
    float intensity = 0.0f;
};

struct Trail {
    AircraftDescription::Motor::WorldParams params;
    uint64_t key = 0;     // its source's id
    uint32_t spawned = 0; // particles laid so far, puffs and wisps
    std::vector<TrailParticle> particles;
    std::deque<RibbonPoint> ribbon;
    double last[3] = {};
    double lastPuff[3] = {};
    double distance = 0.0; // along the path
    double lastWisp = 0.0;
    float axis[3] = {};
    float intensity = 0.0f; // at most 1
    bool emitting = false;  // emitted last frame
    bool seen = false;      // named this frame
};

// A motor of a drawn model that smokes, as the scene resolve hands it over each frame.
struct TrailSource {
    uint64_t id = 0; // the object's number times 256, plus the motor's index
    double position[3] = {};
    float axis[3] = {};
    float intensity = 0.0f; // 0 or less: not emitting
    AircraftDescription::Motor::WorldParams params;
    const AircraftDescription::Motor* motor = nullptr;
};

// What lays a particle into a trail: a puff or a wisp with its life.
class TrailEmitters {
public:
    virtual ~TrailEmitters() = default;
    virtual void puff(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
                      double pathDistance, float intensity) = 0;
    virtual void wisp(Trail& trail, const AircraftDescription::Motor* motor, const double position[3], double time,
                      double pathDistance, float intensity) = 0;
};

class TrailSet {
public:
    explicit TrailSet(TrailEmitters& emitters) : emitters_(emitters) {}

    // Lays down and ages the trails for the frame whose time is now (seconds); time that
    // goes back clears every trail.
    void update(double now, const std::vector<TrailSource>& sources);

    const std::map<uint64_t, Trail>& trails() const { return trails_; }

private:
    void layDown(Trail& trail, const TrailSource& source, double now, double dt);

    TrailEmitters& emitters_;
    std::map<uint64_t, Trail> trails_;
    double lastUpdate_ = -1.0;
};

} // namespace qv
