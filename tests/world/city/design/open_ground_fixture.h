#pragma once

#include "designer_fixture.h"
#include "world/city/design/spur_tests.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv::test {

// A square plan of side x side cells of 10 m from (origin, origin), land of zone 1 with 1 km
// of clearance everywhere, at a metre a unit. The motorway runs along z 100 from x -500 to 500
// with a point every 100 m, over water at the x given.
struct OpenGround : DesignerFixture {
    CityPlan plan;
    std::vector<std::pair<int32_t, float>> laidSpurs;
    std::vector<std::pair<int32_t, float>> lineFeet;
    SpurTests tests{designer, laidSpurs, lineFeet};

    OpenGround(float origin, uint32_t side, const std::vector<int>& waterX = {})
    {
        plan.originX = plan.originZ = origin;
        plan.cell = 10;
        plan.columns = plan.rows = side;
        plan.cellClass.assign(size_t(side) * side, uint8_t(PlanCell::land));
        plan.zones.assign(size_t(side) * side, 1);
        designer.clearance.assign(size_t(side) * side, 1000);
        DesignLine line;
        for (int x = -500; x <= 500; x += 100) {
            line.points.insert(line.points.end(), {float(x), 100, 0});
            const bool wet = std::find(waterX.begin(), waterX.end(), x) != waterX.end();
            line.pointFlags.push_back(wet ? kLevelWater : kLevelAtGrade);
        }
        line.length = 1000;
        plan.designLines = {line};
        plan.motorwayHalfWidth = 15;
        designer.units = 1;
        designer.plan = &plan;
        designer.indexMotorway();
    }
};

} // namespace qv::test
