#pragma once
// The city design's entry: the plan is taken from the stage's city_design.bin when it is
// current, else designed; then it is applied to the ground and the city, and the road network
// the ground shader draws is built from it.

#include "render/city_design/city_design_result.h"
#include "render/city_design/city_plan.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CityDesigner;
struct CitySet;
struct GroundMeadow;
struct TerrainGround;
struct TerrainSet;

// The two heavy steps the entry hands on: designing a plan (the designer's driver) and
// applying a plan to the ground and the city.
class CityDesignSteps {
public:
    virtual ~CityDesignSteps() = default;
    // Designs into the plan with the designer; a failure is left in the designer's error.
    virtual void design(CityDesigner& designer, CityPlan& plan) = 0;
    virtual void apply(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, CitySet& city) = 0;
};

// The steps the program runs: the designer's driver and the plan's application.
class DesignerSteps : public CityDesignSteps {
public:
    void design(CityDesigner& designer, CityPlan& plan) override;
    void apply(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, CitySet& city) override;
};

class CityBuild {
public:
    // Applies a designed plan to the ground and the city: a kind of its own for every plot
    // cell (its buildings, its ground raster, its trees and its traffic), and one for every
    // other cell the plan's traffic crosses; cellKind tells each terrain cell's kind. A plan
    // made for another ground_res is not applied (cellKind is still reset to -1 throughout).
    static void cityApplyPlan(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, CitySet& city);

    // Designs the city of one ground build, or reads its design from city_design.bin in the
    // folder when useBake is set and the bake is current, then applies it. The result says
    // what happened; nothing is applied when the cancel flag reads true after the design.
    static void cityDesign(const TerrainSet& terrain, TerrainGround& ground, const GroundMeadow& meadow, CitySet& city,
                           CityDesignResult& result, CityPlan* planOut, const std::string& folder, bool useBake,
                           const std::atomic<bool>* cancel, CityDesignSteps& steps);
};

// The beginning of the report's city line: how the plan came and what it cost.
std::string cityDesignHeadline(const CityDesignResult& result);

} // namespace qv
