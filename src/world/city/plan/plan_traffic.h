#pragma once
// The designed city's vehicles: those of the design lines' carriageways and of the plan's live
// streets, gathered in one list a terrain cell, and the plan's surface the streets ride on.

#include "world/city/plan/city_set.h"

#include <functional>
#include <vector>

namespace qv {

struct CityPlan;
struct TerrainGround;
struct TerrainSet;

// One list of vehicles a terrain cell, row by row; positions from the cell's centre.
using CellVehicles = std::vector<std::vector<CityVehicle>>;

// The x-z box of one raised road, world units (an empty box for a road without points).
struct RaisedRoadBox {
    float x0 = 1e30f;
    float z0 = 1e30f;
    float x1 = -1e30f;
    float z1 = -1e30f;
};
std::vector<RaisedRoadBox> raisedRoadBoxes(const CityPlan& plan);

// The plan's surface y (world units, y down) at a point in metres; onGround is set when the
// answer is the bare ground's.
using PlanSurface = std::function<float(float x, float z, bool& onGround)>;

// The raised roads' y under a point in metres: the nearest segment within its reach; false
// where no raised road reaches.
[[nodiscard]] bool raisedRoadY(const CityPlan& plan, const std::vector<RaisedRoadBox>& boxes, float units, float x,
                               float z, float& y);

// The plan's surface: a raised road, else the base of a title kind the city has a kind for,
// else the ground. Holds references to everything it is given.
PlanSurface planSurface(const TerrainSet& terrain, const TerrainGround& ground, const CityPlan& plan,
                        const CitySet& city, const std::vector<RaisedRoadBox>& boxes, float units);

// Empties the lists (terrain columns x rows of them) and lays the design lines' vehicles.
void layLineTraffic(const TerrainSet& terrain, const CityPlan& plan, float units, CellVehicles& lists, float density);
// Empties the lists and lays the live streets' vehicles, their heights from the surface.
void layStreetTraffic(const TerrainSet& terrain, const CityPlan& plan, float units, CellVehicles& lists, float density,
                      const PlanSurface& surface);

// A phase along a stretch held to [0, length): fmod leaves a negative remainder negative, and
// rounding may give the length itself.
float wrapPhase(float value, float length);

} // namespace qv
