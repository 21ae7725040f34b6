#pragma once
// The city designer's driver: the order of the design's steps, what each street pass is given,
// where the design stops and which step timings land in the plan.

namespace qv {

struct CityDesigner;
struct CityPlan;

// Designs a whole city into the plan, which is reset first. The design stops, keeping what
// the plan holds, when a step leaves the designer's error set or the cancel flag reads true at
// one of the driver's checks; the timings of the groups not finished stay 0.
void buildCityMeshes(CityDesigner& designer, CityPlan& plan);

} // namespace qv
