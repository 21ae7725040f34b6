#pragma once
// The steps that class the plan's cells after the title's content is gathered, in the order
// classifyCells runs them. Each reads and writes the designer's plan.

#include <cstdint>
#include <vector>

namespace qv {

struct CityDesigner;
struct CityPlan;

// The area of a number of plan cells in square kilometres and in hectares.
float cellsKm2(const CityPlan& plan, uint64_t cells);
float cellsHa(const CityPlan& plan, uint64_t cells);

// Clears the motorway's corridor through the plan round the title's structure that stands too
// high for it, reserves the ground of its water crossings' end piers and keeps the title's
// towers in its way standing.
void clearMotorwayCorridor(CityDesigner& d);
// Parks where the city's land is green (one mark a plan cell) over regions large enough.
void layGreenParks(CityDesigner& d, const std::vector<uint8_t>& green);
// Small enclosed pockets of outside ground become parks; parks near a pocket go back to the
// city as land whose blocks take a further grid turn.
void fillPockets(CityDesigner& d);
// The ground's city-edge field moves the city's edge.
void followCityEdge(CityDesigner& d);
// Marks the islands the plan file's quiet and downtown points name.
void markNamedIslands(CityDesigner& d);
// The areas of the city's land and parks.
void measureAreas(CityPlan& plan);

} // namespace qv
