#include "world/ground/city_cull.h"

#include "world/city/plan/city_set.h"
#include "world/ground/city_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The share of its depth the patches lay a ground point at, `below` world units under the
// eye (shaders/ground_depth.hlsl): ground near the eye's height is laid nearer.
float groundDepthShare(float below)
{
    constexpr float kClearance = 2;
    const float b = std::max(below, kClearance);
    return b / (b + kClearance);
}

bool onTheHeights(const TerrainSet& set, const TerrainGround& ground, float x, float z)
{
    const float gx = (x / set.cell - float(set.origin_x)) * float(ground.heightsPerCell);
    const float gz = (z / set.cell - float(set.origin_z)) * float(ground.heightsPerCell);
    return gx >= 0 && gz >= 0 && gx <= float(ground.heightsAcross) - 1 && gz <= float(ground.heightsDown) - 1;
}

} // namespace

float cityBuildingHeight(const CitySet& city, const CityBuilding& building, float zone)
{
    // The programs' style table holds kCityStyles rows, and they take a row without a storey
    // height for none: 3 m a storey for both, where the city's own rule reads on.
    const bool drawnWithoutStyle = building.style >= kCityStyles || (building.style < city.styles.size() &&
                                                                     city.styles[building.style].storeyHeight <= 0);
    if (building.height == 0 && drawnWithoutStyle)
        return 3 / std::max(city.units, 0.0001f);
    return city.buildingHeight(building, zone);
}

bool groundHidesPoint(const TerrainStage& stage, const std::array<float, 3>& point, float margin)
{
    if (!stage.set || !stage.ground)
        return false;
    const TerrainSet& set = *stage.set;
    const TerrainGround& ground = *stage.ground;
    const float* eye = stage.camera.position;
    const float way[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    const float reach = std::hypot(way[0], way[2]);
    for (int i = 1; i < 16; ++i) {
        const float s = float(i) / 16;
        const float x = eye[0] + way[0] * s;
        const float y = eye[1] + way[1] * s;
        const float z = eye[2] + way[2] * s;
        if (!onTheHeights(set, ground, x, z))
            continue;
        const float groundY = groundHeightAt(set, ground, x, z);
        if (y - groundY > margin + 0.01f * s * reach && s < groundDepthShare(groundY - eye[1]))
            return true;
    }
    return false;
}

bool cityBuildingPlain(const CitySet& city, const CityBuilding& building, float zone)
{
    // The city's vertex program stands no parapet on a building with no height of its own
    // whose style, one of those the City block passes, has an arch; and the roof boxes only on
    // a building over 28 m.
    const bool styled = building.height <= 0 && building.style < std::min(city.styles.size(), kCityStyles) &&
                        city.styles[building.style].arch != 0;
    const float u = std::max(city.units, 0.0001f);
    return (styled || city.parapet_m == 0) && cityBuildingHeight(city, building, zone) * u <= 28;
}

std::array<float, 6> cityBuildingBox(const CitySet& city, const CityBuilding& building, float centreX, float centreZ,
                                     float base, float zone)
{
    const float u = std::max(city.units, 0.0001f);
    const float height = cityBuildingHeight(city, building, zone);
    const float rise = height * u > 28 ? 3 / u : 0;
    const float top = base - height - std::max(city.parapet_m, 0.0f) / u - rise;
    const float ax = std::fabs(building.axisX);
    const float az = std::fabs(building.axisZ);
    const float halfX = ax * building.halfWidth + az * building.halfDepth;
    const float halfZ = az * building.halfWidth + ax * building.halfDepth;
    const float x = centreX + building.x;
    const float z = centreZ + building.z;
    return {x - halfX, x + halfX, top, base, z - halfZ, z + halfZ};
}

float cityBoxPixels(const TerrainStage& stage, const std::array<float, 6>& box)
{
    const std::array<float, 2> screen = stage.boxOnScreen(box[0], box[1], box[2], box[3], box[4], box[5]);
    return std::max(screen[0], screen[1]) * stage.pictureScale;
}

CityBuildingForm cityBuildingForm(const TerrainStage& stage, const CitySet& city, const CityBuilding& building,
                                  float centreX, float centreZ, float base, float zone)
{
    const std::array<float, 6> b = cityBuildingBox(city, building, centreX, centreZ, base, zone);
    if (stage.boxOutsideView(b[0], b[1], b[2], b[3], b[4], b[5]))
        return CityBuildingForm::OutOfView;
    const float pixels = cityBoxPixels(stage, b);
    if (pixels < 1)
        return CityBuildingForm::UnderAPixel;
    const std::array<float, 3> roof = {(b[0] + b[1]) * 0.5f, b[2], (b[4] + b[5]) * 0.5f};
    if (groundHidesPoint(stage, roof, std::hypot(building.halfWidth, building.halfDepth)))
        return CityBuildingForm::BehindTheGround;
    return pixels <= kCityShortFormPixels || cityBuildingPlain(city, building, zone) ? CityBuildingForm::Short
                                                                                     : CityBuildingForm::Whole;
}

CityBuildingForm cityCarForm(const TerrainStage& stage, const CitySet& city, const CityVehicle& car, float centreX,
                             float centreZ)
{
    const float u = std::max(city.units, 0.0001f);
    // The largest car's length and height in metres (a lorry's), with the lift over the lane
    // and the cabin; a car never reaches past its lane's ends by more than its length.
    const float length = (car.vehicleClass == 2 ? 10.0f : car.vehicleClass == 1 ? 5.0f : 4.4f) / u;
    const float height = 3.0f / u;
    const float x0 = centreX + car.x;
    const float z0 = centreZ + car.z;
    const float x1 = x0 + car.dirX * car.length;
    const float z1 = z0 + car.dirZ * car.length;
    const float low = std::max(car.yStart, car.yEnd);
    const float high = std::min(car.yStart, car.yEnd) - height;
    float nearest = 0;
    if (stage.boxOutsideView(std::min(x0, x1) - length, std::max(x0, x1) + length, high, low, std::min(z0, z1) - length,
                             std::max(z0, z1) + length, &nearest))
        return CityBuildingForm::OutOfView;
    if (nearest > 1 && length * float(stage.h) / nearest * stage.pictureScale < 1)
        return CityBuildingForm::UnderAPixel;
    const float midY = (car.yStart + car.yEnd) * 0.5f - height;
    if (groundHidesPoint(stage, {x0, car.yStart - height, z0}, length) &&
        groundHidesPoint(stage, {x1, car.yEnd - height, z1}, length) &&
        groundHidesPoint(stage, {(x0 + x1) * 0.5f, midY, (z0 + z1) * 0.5f}, length))
        return CityBuildingForm::BehindTheGround;
    return CityBuildingForm::Whole;
}

} // namespace qv
