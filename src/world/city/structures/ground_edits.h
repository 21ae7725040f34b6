#pragma once
// The ground and the title's own city reconciled with the designed motorway: the title's
// faces on the replaced decks hidden, the ground graded across the corridor and kept under
// the road, the water mask marked under the motorway and given back under the title's
// replaced bridges, the towers and blocks in the corridor collapsed, and the title's deck
// vehicles set to the new road's height. Each edit is counted in the structure result.

namespace qv {

struct CitySet;
struct CityStructResult;
struct MotorwayBins;
struct TerrainGround;
struct TerrainKind;
struct TerrainSet;

// The edits made before the motorway is built, in their order (faces, levelling, nodes kept
// under, texels under, water under the bridges, buildings). motorwayHalfWidth is the title's
// own motorway's half width in metres.
void editGroundUnderMotorway(const TerrainSet& terrain, TerrainGround& ground, CitySet& city, const MotorwayBins& bins,
                             float metresPerUnit, float motorwayHalfWidth, CityStructResult& result);

// The title's deck vehicles within 70 m of the motorway's axis take its height there.
void takeUpDeckVehicles(const TerrainSet& terrain, CitySet& city, const MotorwayBins& bins, float metresPerUnit,
                        CityStructResult& result);

// The share of a title model's face area (in plan) that is water; 0 without faces.
float titleModelWaterFraction(const TerrainKind& model);

} // namespace qv
