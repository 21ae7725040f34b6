#pragma once
// The ground build's city step as the program runs it: the city build of the folder with the
// load's settings, and a ground load that builds with it.

#include "world/ground/ground_build.h"
#include "world/ground/ground_load.h"

namespace qv {

class CityGroundStep : public GroundCityStep {
public:
    bool buildAll = false; // false: read the city and mark the title's geometry only
    float trafficDensity = 1;
    bool useBake = true;  // the design may come from city_design.bin
    unsigned threads = 0; // the designer's worker threads; 0 the machine's count
    void run(GroundBuild& build, const std::string& folder, const std::atomic<bool>* cancel) const override;
};

// Builds the ground of the folder with its city (from the load's city, traffic and design
// bake settings), keeping no bake.
GroundBuild buildGroundWithCity(const GroundLoadParams& params, const std::atomic<bool>* cancel,
                                GroundLoadAnswer& answer);

} // namespace qv
