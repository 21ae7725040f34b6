#pragma once
// The city design's entry: the plan is taken from the stage's city_design.bin when it is
// current, else designed; then it is applied to the ground and the city, and the road network
// the ground shader draws is built from it.

#include "world/city/plan/city_design_result.h"
#include "world/city/plan/city_plan.h"
#include "world/city/structures/motorway.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct CityDesigner;
struct CityStructResult;
struct ForestBorder;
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
    // Called by the city build before each of its cancel checks (1 after the trees, 2 after
    // the meadows, 3 after the urban edge, 4 after the design).
    virtual void checkpoint(uint32_t) {}
};

// The steps the program runs: the designer's driver and the plan's application.
class DesignerSteps : public CityDesignSteps {
public:
    unsigned threads = 0; // the designer's worker threads; 0 the machine's count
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

    // Builds the design's structures into the result (reset first): the stadiums, the ground
    // and the title's city edited under the motorway, the motorway with its trench, slip
    // roads and streets' bridges, the deck vehicles taken up, and the suspension bridges.
    // Nothing is built without a design.
    static void cityStructures(const TerrainSet& terrain, TerrainGround& ground, CitySet& city,
                               const CityDesignResult& design, CityStructResult& result);

    // The plan's suspension bridges, over a design line that carries one or over the title's
    // own deck, added to the result's mesh and counters.
    static void citySuspensions(const TerrainSet& terrain, TerrainGround& ground, CitySet& city,
                                const StructGroundY& groundY, const std::vector<DesignLine>& lines,
                                CityStructResult& result);
};

// Builds a stage folder's city on the ground-load task: reads city.txt (its reason in error
// when it cannot), marks the title's geometry under it, and when buildAll is set makes the
// ground ready, lays the meadows and the urban edge, designs or reads the design, applies it,
// builds the structures and sorts them into chunks. The set reaches `city` only at the end;
// a cancel flag read set between the steps leaves `city` as it was and undoes nothing.
void buildCity(const std::string& folder, const TerrainSet& terrain, TerrainGround& ground, ForestBorder& landUse,
               bool buildAll, CityPlan* plan, std::unique_ptr<CitySet>& city, GroundMeadow& meadow,
               CityDesignResult& design, CityStructResult& structures, std::string& error, bool useBake,
               float trafficDensity, const std::atomic<bool>* cancel, CityDesignSteps& steps);

// The beginning of the report's city line: how the plan came and what it cost.
std::string cityDesignHeadline(const CityDesignResult& result);

} // namespace qv
