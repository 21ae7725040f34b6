// The demo's race on its own world, looked at place by place: each thing the world holds (the
// sky over the horizon, the ground's meadow and water, the city's buildings, the forest's trees
// and the car) is put into the picture through the frame's own camera, as the ground's block
// gives it to every ground program, and the picture must show there what that thing is made of.
#include "demo_world_rig.h"

#include "core/demo_car.h"
#include "render/frame/model_stand_in.h"
#include "render/reports/depth_status.h"
#include "render/reports/resolve_records.h"
#include "world/city/plan/city_set.h"
#include "world/city/structures/struct_mesh.h"
#include "world/ground/terrain_constants.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/ground_water.h"
#include "world/terrain/land_use.h"
#include "world/terrain/terrain_set.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace qv::test {
namespace {

constexpr uint16_t kOnTheThrottle = 1 << 14;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgbOf(uint32_t p)
{
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}

bool meadowTone(const Rgb& c)
{
    return c.g > c.r + 24 && c.g > c.b + 24;
}

// The meadow's ground: its green, or dark where something stands between it and the sun.
bool meadowGroundTone(const Rgb& c)
{
    return meadowTone(c) || std::max({c.r, c.g, c.b}) < 48;
}

// The atmosphere's sky by day: blue over red, neither dark nor washed out.
bool skyTone(const Rgb& c)
{
    return c.b > c.r + 4 && std::max({c.r, c.g, c.b}) > 48 && std::min({c.r, c.g, c.b}) < 240;
}

// A wall's or roof's grey: its channels close together, neither black nor white.
bool buildingTone(const Rgb& c)
{
    const int most = std::max({c.r, c.g, c.b}), least = std::min({c.r, c.g, c.b});
    return most - least < 40 && most > 12 && least < 245;
}

// Leaves and needles: green over blue and at least the red, darker than the open meadow.
bool foliageTone(const Rgb& c)
{
    return c.g >= c.r && c.g > c.b + 12 && c.g < 200;
}

// Bark: a grey-brown, its channels close together and red at least as strong as blue.
bool barkTone(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 40 && c.r >= c.b && c.r > 12;
}

// Water seen from the shore: the sky and the lake's depth in it, blue at least as strong as
// green, or a dark surface; never the meadow's green.
bool waterTone(const Rgb& c)
{
    return !meadowTone(c) && (c.b + 8 >= c.g || std::max({c.r, c.g, c.b}) < 40);
}

// A world point (y downward) as the frame's camera puts it into the picture: the ground
// block's rotation rows and position, its projection distance and centre in video memory,
// the drawing area's corner the shown picture's own.
struct FrameCamera {
    TerrainConstants block;
    double originX = 0, originY = 0; // the shown area's corner in video memory
    double scaleX = 1, scaleY = 1;   // picture pixels a console pixel
    uint32_t width = 0, height = 0;

    // The view's coordinates of a world point.
    std::array<double, 3> view(const std::array<double, 3>& world) const
    {
        const double d[3] = {world[0] - block.tCam[0], world[1] - block.tCam[1], world[2] - block.tCam[2]};
        const Float4* rows[3] = {&block.tR0, &block.tR1, &block.tR2};
        std::array<double, 3> v{};
        for (int i = 0; i < 3; ++i)
            v[i] = d[0] * (*rows[i])[0] + d[1] * (*rows[i])[1] + d[2] * (*rows[i])[2];
        return v;
    }
    // The console's pixel in video memory of a view point in front of the camera.
    std::array<double, 2> console(const std::array<double, 3>& v) const
    {
        return {v[0] * block.tProj[0] / v[2] + block.tProj[1], v[1] * block.tProj[0] / v[2] + block.tProj[2]};
    }
    // The picture's pixel of a world point, false behind the camera or off the picture.
    bool pixel(const std::array<double, 3>& world, uint32_t& x, uint32_t& y) const
    {
        const std::array<double, 3> v = view(world);
        if (v[2] < 1.0)
            return false;
        const std::array<double, 2> c = console(v);
        const double sx = (c[0] - originX) * scaleX;
        const double sy = (c[1] - originY) * scaleY;
        if (!(sx >= 0 && sy >= 0 && sx < double(width) && sy < double(height)))
            return false;
        x = uint32_t(sx), y = uint32_t(sy);
        return true;
    }
    // The elevation in degrees of the ray through a picture pixel's centre.
    double elevation(uint32_t x, uint32_t y) const
    {
        const double v[3] = {((x + 0.5) / scaleX + originX - block.tProj[1]) / block.tProj[0],
                             ((y + 0.5) / scaleY + originY - block.tProj[2]) / block.tProj[0], 1.0};
        const Float4* rows[3] = {&block.tR0, &block.tR1, &block.tR2};
        double w[3] = {};
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c)
                w[c] += (*rows[i])[c] * v[i];
        const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        return std::asin(-w[1] / length) * 180.0 / 3.14159265358979;
    }
};

// How many of the places put into the picture show the tone they must, with the mean colour
// of what they show.
struct Region {
    uint64_t places = 0, matching = 0;
    double sum[3] = {};
    void take(const Rgb& c, bool matches)
    {
        ++places;
        matching += matches ? 1 : 0;
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    }
    Rgb mean() const
    {
        const auto channel = [&](int c) { return int(places ? sum[c] / double(places) : 0); };
        return {channel(0), channel(1), channel(2)};
    }
    std::string text() const
    {
        std::ostringstream out;
        out << matching << " of " << places << " places, mean ";
        for (int c = 0; c < 3; ++c)
            out << (c ? "," : "") << int(places ? sum[c] / double(places) : 0);
        return out.str();
    }
};

// What a frame drew its world with: the camera its ground was drawn through, the rectangle
// of video memory it drew into, and the city's cells, the forest's trees and the car's pose
// it put there.
struct DrawnWorld {
    TerrainConstants block;
    int32_t area[4] = {};
    std::vector<CityCellDraw> cells;
    std::vector<ForestInstance> trees;
    std::vector<PlacedModelView> cars;
    ModelStandIn standIn; // where its models stood in the title's drawing
};

class DemoWorldRegionsTest : public DemoWorldRig {
protected:
    // One refresh of the race, with what its frame drew kept under the rows it drew into.
    void step(uint16_t buttons)
    {
        ASSERT_NO_FATAL_FAILURE(frame(buttons));
        D3D12Renderer::Impl& impl = renderer->impl();
        const TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
        const GpuDisplayState& shown = console.sys.gpu.publishedDisplay;
        DrawnWorld drawn;
        drawn.block = stage.constants;
        drawn.area[0] = stage.offsetX, drawn.area[1] = stage.offsetY;
        drawn.area[2] = stage.offsetX + int32_t(shown.width), drawn.area[3] = stage.offsetY + int32_t(shown.height);
        drawn.cells = stage.cityDraws;
        drawn.trees = stage.forest.instances;
        for (const PlacedModelView& view : D3D12HubProbe::objectModels(impl).placed)
            drawn.cars.push_back(view);
        drawn.standIn = D3D12HubProbe::standIn(impl);
        lastRow = stage.offsetY;
        worlds[stage.offsetY] = std::move(drawn);
    }
    // The world the frame just stepped drew, into the buffer off display.
    const DrawnWorld& justDrawn() const { return worlds.at(lastRow); }
    // The world of the picture on display: the one the title drew into the rows it now shows,
    // a frame before.
    const DrawnWorld& onDisplay() const { return worlds.at(int32_t(console.sys.gpu.publishedDisplay.startY)); }

    // The picture on display, and the camera and the resolved depth of the world `drawn`.
    void look(const DrawnWorld& drawn)
    {
        D3D12Renderer::Impl& impl = renderer->impl();
        ASSERT_TRUE(renderer->readPicture(picture, camera.width, camera.height))
            << D3D12HubProbe::pictureReads(impl).error();
        ASSERT_EQ(picture.size(), size_t(camera.width) * camera.height);
        const GpuDisplayState& shown = console.sys.gpu.publishedDisplay;
        camera.block = drawn.block;
        // The ground's centre is in video memory; the picture starts at the drawing area's
        // corner.
        camera.originX = double(drawn.area[0]), camera.originY = double(drawn.area[1]);
        camera.scaleX = double(camera.width) / double(shown.width);
        camera.scaleY = double(camera.height) / double(shown.height);
        world = &drawn;
        // The world's depth as its frame resolved it, read from its plane.
        const ResolveRecord* record = D3D12HubProbe::depthResolves(impl).resolveRecordFor(drawn.area);
        ASSERT_NE(record, nullptr) << "a resolve of the rows the world was drawn into";
        resolve = *record;
        D3D12Texture* plane = impl.resolvedPlane(resolve);
        ASSERT_NE(plane, nullptr);
        depthWidth = plane->width, depthHeight = plane->height;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(impl.readRect(*plane, 4, {0, 0, int32_t(depthWidth), int32_t(depthHeight)}, bytes), "");
        depth.resize(size_t(depthWidth) * depthHeight);
        std::memcpy(depth.data(), bytes.data(), depth.size() * 4);
    }
    // The resolved depth at a console pixel of video memory, 0 where nothing was drawn and
    // -1 off the plane.
    float depthAt(double x, double y) const
    {
        int64_t tx = 0, ty = 0;
        planePixel(resolve, int64_t(std::floor(x)), int64_t(std::floor(y)), tx, ty);
        if (tx < 0 || ty < 0 || tx >= int64_t(depthWidth) || ty >= int64_t(depthHeight))
            return -1.0f;
        return depth[size_t(ty) * depthWidth + size_t(tx)];
    }
    // Whether the frame's depth at a world point's pixel is the point's own or beyond it:
    // nothing drawn nearer hides it, but for the faces of the body the point stands in,
    // `reach` nearer at most. False where the frame drew nothing.
    bool seen(const std::array<double, 3>& point, double reach = 0.0) const
    {
        const std::array<double, 3> v = camera.view(point);
        if (v[2] < 1.0)
            return false;
        const std::array<double, 2> c = camera.console(v);
        const float d = depthAt(c[0], c[1]);
        return d > 0.0f && kDepthNear / double(d) > (v[2] - reach) * 0.97;
    }
    // The world point the frame drew at a picture pixel, from its depth; false where it drew
    // nothing.
    bool pointAt(uint32_t x, uint32_t y, std::array<double, 3>& point) const
    {
        const double cx = (x + 0.5) / camera.scaleX + camera.originX;
        const double cy = (y + 0.5) / camera.scaleY + camera.originY;
        const float d = depthAt(cx, cy);
        if (!(d > 0.0f))
            return false;
        const double z = kDepthNear / double(d);
        const TerrainConstants& b = camera.block;
        const double v[3] = {(cx - b.tProj[1]) / b.tProj[0] * z, (cy - b.tProj[2]) / b.tProj[0] * z, z};
        const Float4* rows[3] = {&b.tR0, &b.tR1, &b.tR2};
        point = {b.tCam[0], b.tCam[1], b.tCam[2]};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                point[k] += v[i] * (*rows[i])[k];
        return true;
    }
    Rgb at(uint32_t x, uint32_t y) const { return rgbOf(picture[size_t(y) * camera.width + x]); }

    // A place put into the picture where nothing nearer hides it, told whether its pixel
    // shows the tone.
    template <typename Tone>
    void place(Region& region, const std::array<double, 3>& world, Tone tone, double reach = 0.0) const
    {
        uint32_t x = 0, y = 0;
        if (!camera.pixel(world, x, y) || !seen(world, reach))
            return;
        region.take(at(x, y), tone(at(x, y)));
    }

    // The ground's water texels at the water's surface where nothing nearer hides them,
    // told whether they show water.
    Region lake(const TerrainStage& stage) const
    {
        const TerrainGround& ground = *stage.ground;
        const TerrainSet& set = *stage.set;
        Region water;
        const double surface = stage.water.built ? -double(stage.water.surfaceLevel) : 0.0;
        for (uint32_t v = 0; v < ground.texelsDown; v += 2)
            for (uint32_t u = 0; u < ground.texelsAcross; u += 2) {
                const size_t i = size_t(v) * ground.texelsAcross + u;
                const double x = ((u + 0.5) / ground.texelsPerCell + set.origin_x) * set.cell;
                const double z = ((v + 0.5) / ground.texelsPerCell + set.origin_z) * set.cell;
                if (ground.cover[i] == kCoverWater)
                    place(water, {x, stage.water.built ? surface : groundHeightAt(set, ground, float(x), float(z)), z},
                          waterTone);
            }
        return water;
    }
    // Past the gantry over the start, on the throttle, to a frame that shows the top
    // buffer of video memory, and the picture on display with the world that drew it.
    void driveOn()
    {
        for (int i = 0; i < 60 || console.sys.gpu.publishedDisplay.startY != 0; ++i)
            ASSERT_NO_FATAL_FAILURE(step(kOnTheThrottle));
        ASSERT_NO_FATAL_FAILURE(look(onDisplay()));
        ASSERT_GT(camera.block.tProj[0], 0.0f);
    }

    // Every pixel of the picture whose ray rises 3 degrees over the horizon and over the top
    // of the highest city cell the frame draws, told whether it shows the atmosphere's sky.
    Region skyAbove(const TerrainStage& stage) const
    {
        double highest = 0;
        if (stage.city)
            for (const CityCellDraw& cell : world->cells) {
                const CityKind& kind = stage.city->kinds[size_t(cell.cityKind)];
                const std::array<double, 3> top{cell.centreX, kind.base - kind.top, cell.centreZ};
                const std::array<double, 3> v = camera.view(top);
                if (v[2] > 1.0)
                    highest = std::max(
                        highest, std::atan2(-(top[1] - camera.block.tCam[1]),
                                            std::hypot(top[0] - camera.block.tCam[0], top[2] - camera.block.tCam[2])) *
                                     180.0 / 3.14159265358979);
            }
        Region sky;
        for (uint32_t y = 0; y < camera.height; ++y)
            for (uint32_t x = 0; x < camera.width; ++x)
                if (camera.elevation(x, y) > std::max(highest, 0.0) + 3.0)
                    sky.take(at(x, y), skyTone(at(x, y)));
        return sky;
    }

    std::vector<uint32_t> picture;
    FrameCamera camera;
    ResolveRecord resolve;
    std::vector<float> depth;
    uint32_t depthWidth = 0, depthHeight = 0;
    const DrawnWorld* world = nullptr;
    std::map<int32_t, DrawnWorld> worlds; // by the first row the world was drawn into
    int32_t lastRow = 0;
};

// Sixty frames on, the sky holds over the horizon and over the town, the ground shows its
// meadow's green where its cover is meadow and the water where it has water (the pond by the
// course, over its outer wall), the town's buildings show their walls and roofs, the forest's
// trees their leaves and bark, and the car's body stands at its place in its paint.
TEST_F(DemoWorldRegionsTest, EachThingOfTheWorldShowsWhereTheFramesCameraPutsIt)
{
    ASSERT_NO_FATAL_FAILURE(startRace());
    D3D12Renderer::Impl& impl = renderer->impl();
    const TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    ASSERT_TRUE(stage.ground && stage.set);
    const TerrainGround& ground = *stage.ground;
    const TerrainSet& set = *stage.set;
    ASSERT_NO_FATAL_FAILURE(driveOn());

    // The sky: over the horizon and over the highest building of the city in view, the
    // atmosphere's sky.
    const Region sky = skyAbove(stage);

    // The city's buildings: every pixel whose drawn point stands within a building's box,
    // over its foot, shows a wall's or a roof's grey. (The forest before the town hides the
    // lower storeys from the course.)
    Region buildings;
    const double metre = 1.0 / std::max(double(camera.block.tCam[3]), 1e-3);
    struct Box {
        double x, foot, z, axisX, axisZ, halfWidth, halfDepth;
    };
    std::vector<Box> boxes;
    if (stage.city)
        for (const CityCellDraw& cell : world->cells) {
            const CityKind& kind = stage.city->kinds[size_t(cell.cityKind)];
            for (uint32_t b = 0; b < kind.buildingCount; ++b) {
                const CityBuilding& building = stage.city->buildings[kind.firstBuilding + b];
                boxes.push_back({cell.centreX + building.x, kind.base, cell.centreZ + building.z, building.axisX,
                                 building.axisZ, building.halfWidth, building.halfDepth});
            }
        }
    const auto inBox = [&](const std::array<double, 3>& p, const Box& box) {
        const double dx = p[0] - box.x, dz = p[2] - box.z;
        const double along = dx * box.axisX + dz * box.axisZ, across = dz * box.axisX - dx * box.axisZ;
        return std::abs(along) < box.halfWidth + metre && std::abs(across) < box.halfDepth + metre &&
               p[1] < box.foot - metre;
    };
    for (uint32_t y = 0; y < camera.height; ++y)
        for (uint32_t x = 0; x < camera.width; ++x) {
            std::array<double, 3> p{};
            if (pointAt(x, y, p) &&
                std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) { return inBox(p, box); }))
                buildings.take(at(x, y), buildingTone(at(x, y)));
        }

    // The car: the placed body about its own position, the body's near faces within a
    // quarter of its distance; the demo's car is painted green.
    Region car;
    const double carReach = 0.25;
    for (const PlacedModelView& pose : world->cars)
        place(
            car, pose.position, [](const Rgb& c) { return c.g > c.r + 24 && c.g > c.b + 24; },
            carReach * camera.view(pose.position)[2]);

    // The forest: the frame's instances are its treed cells, whose trees the forest's own
    // placements stand in. Every pixel whose drawn point stands more than a metre over the
    // ground of a treed cell shows leaves or bark; the cells the city's buildings and
    // structures or the folder's structures stand in are left out, and the car's place.
    using Cell = std::pair<int64_t, int64_t>;
    const auto cellOf = [&](double x, double z) {
        return Cell{int64_t(std::floor(x / set.cell)), int64_t(std::floor(z / set.cell))};
    };
    std::set<Cell> treed, built;
    for (const ForestInstance& cell : world->trees)
        treed.insert(cellOf(cell.x, cell.z));
    const auto buildOver = [&](double x0, double z0, double x1, double z1) {
        const Cell a = cellOf(std::min(x0, x1), std::min(z0, z1)), b = cellOf(std::max(x0, x1), std::max(z0, z1));
        for (int64_t row = a.second; row <= b.second; ++row)
            for (int64_t column = a.first; column <= b.first; ++column)
                built.insert({column, row});
    };
    for (const Box& box : boxes) {
        const double reach = std::hypot(box.halfWidth, box.halfDepth);
        buildOver(box.x - reach, box.z - reach, box.x + reach, box.z + reach);
    }
    const std::vector<float>& mesh = stage.cityStructures.mesh.vertices;
    for (size_t t = 0; t + kStructTriangleFloats <= mesh.size(); t += kStructTriangleFloats) {
        const float* v = &mesh[t];
        buildOver(std::min({v[0], v[12], v[24]}), std::min({v[2], v[14], v[26]}), std::max({v[0], v[12], v[24]}),
                  std::max({v[2], v[14], v[26]}));
    }
    for (const StructurePlacement& placement : stage.structures.placements)
        buildOver(placement.bounds[0], placement.bounds[2], placement.bounds[3], placement.bounds[5]);
    Region trees;
    for (uint32_t y = 0; y < camera.height; ++y)
        for (uint32_t x = 0; x < camera.width; ++x) {
            std::array<double, 3> p{};
            if (!pointAt(x, y, p) || !treed.count(cellOf(p[0], p[2])) || built.count(cellOf(p[0], p[2])))
                continue;
            if (groundHeightAt(set, ground, float(p[0]), float(p[2])) - p[1] < metre)
                continue;
            bool carried = false;
            for (const PlacedModelView& pose : world->cars)
                carried = carried || std::hypot(p[0] - pose.position[0], p[2] - pose.position[2]) < 4.0 * metre;
            if (!carried)
                trees.take(at(x, y), foliageTone(at(x, y)) || barkTone(at(x, y)));
        }

    // The meadow: every pixel whose drawn point lies on the ground where the ground's cover is
    // vegetation all about it (off the shores and the town's edge) and its bare map holds no
    // bare ground, off the land use's road the title's course runs on and its walls' feet, the
    // built cells and the car's place, shows the meadow's green, or its shade.
    const auto coverAround = [&](double x, double z) {
        const int64_t u = int64_t(std::floor((x / set.cell - set.origin_x) * ground.texelsPerCell));
        const int64_t v = int64_t(std::floor((z / set.cell - set.origin_z) * ground.texelsPerCell));
        for (int64_t dv = -2; dv <= 2; ++dv)
            for (int64_t du = -2; du <= 2; ++du) {
                const int64_t cu = u + du, cv = v + dv;
                if (cu < 0 || cv < 0 || cu >= int64_t(ground.texelsAcross) || cv >= int64_t(ground.texelsDown) ||
                    ground.cover[size_t(cv) * ground.texelsAcross + size_t(cu)] != kCoverVegetation)
                    return false;
            }
        return true;
    };
    // The forest map's texel under a point, which holds its bare map's bytes.
    const auto forestTexel = [&](double x, double z, size_t& i) {
        const int64_t u = int64_t(std::floor((x / set.cell - set.origin_x) * ground.forestTexelsPerCell));
        const int64_t v = int64_t(std::floor((z / set.cell - set.origin_z) * ground.forestTexelsPerCell));
        if (u < 0 || v < 0 || u >= int64_t(ground.forestAcross) || v >= int64_t(ground.forestDown))
            return false;
        i = size_t(v) * ground.forestAcross + size_t(u);
        return true;
    };
    // The land use's roads, the title's course among them: whether a point lies within a
    // road's half width and `margin` more.
    LandUse use;
    ASSERT_TRUE(readLandUse(set.folder, use)) << use.firstError;
    const auto onRoad = [&](double x, double z, double margin) {
        for (const LandRoad& road : use.roads) {
            const double reach = 0.5 * road.width / set.units + margin;
            for (size_t k = 0; k + 3 < road.points.size(); k += 2) {
                const double ax = road.points[k], az = road.points[k + 1];
                const double bx = road.points[k + 2] - ax, bz = road.points[k + 3] - az;
                const double t = std::clamp(((x - ax) * bx + (z - az) * bz) / std::max(bx * bx + bz * bz, 1e-9), 0.0,
                                            1.0);
                if (std::hypot(x - ax - t * bx, z - az - t * bz) < reach)
                    return true;
            }
        }
        return false;
    };
    // The title draws its course and the walls along it without the world's depth: a point
    // whose ray from the eye passes over the road lower than the walls' 3 m shows the walls.
    const auto overTheWalls = [&](const std::array<double, 3>& p) {
        const double dx = p[0] - camera.block.tCam[0], dz = p[2] - camera.block.tCam[2];
        const double eyeGround = groundHeightAt(set, ground, float(camera.block.tCam[0]), float(camera.block.tCam[2]));
        const double pointGround = groundHeightAt(set, ground, float(p[0]), float(p[2]));
        const int steps = int(std::hypot(dx, dz) / metre);
        for (int k = 1; k < steps; ++k) {
            const double t = double(k) / double(steps);
            const double ray = camera.block.tCam[1] + t * (p[1] - camera.block.tCam[1]);
            if (eyeGround + t * (pointGround - eyeGround) - ray < 3.0 * metre &&
                onRoad(camera.block.tCam[0] + t * dx, camera.block.tCam[2] + t * dz, metre))
                return false;
        }
        return true;
    };
    ASSERT_EQ(ground.bareMap.size(), size_t(ground.forestAcross) * ground.forestDown * 4);
    Region meadow;
    for (uint32_t y = 0; y < camera.height; ++y)
        for (uint32_t x = 0; x < camera.width; ++x) {
            std::array<double, 3> p{};
            size_t i = 0;
            if (!pointAt(x, y, p) || built.count(cellOf(p[0], p[2])) || !forestTexel(p[0], p[2], i))
                continue;
            const double above = groundHeightAt(set, ground, float(p[0]), float(p[2])) - p[1];
            if (std::abs(above) > metre / 4 || onRoad(p[0], p[2], 2.0 * metre) || !overTheWalls(p))
                continue;
            bool carried = false;
            for (const PlacedModelView& pose : world->cars)
                carried = carried || std::hypot(p[0] - pose.position[0], p[2] - pose.position[2]) < 4.0 * metre;
            if (carried)
                continue;
            if (ground.bareMap[4 * i] == 0 && coverAround(p[0], p[2]))
                meadow.take(at(x, y), meadowGroundTone(at(x, y)));
        }
    const Region water = lake(stage);

    EXPECT_GT(sky.places, 0u);
    EXPECT_GT(sky.matching * 10, sky.places * 9) << sky.text();
    EXPECT_GT(meadow.places, 0u);
    EXPECT_GT(meadow.matching * 10, meadow.places * 9) << meadow.text();
    EXPECT_TRUE(meadowTone(meadow.mean())) << meadow.text();
    EXPECT_GT(water.places, 0u);
    EXPECT_GT(water.matching * 10, water.places * 8) << water.text();
    EXPECT_GT(buildings.places, 0u);
    EXPECT_GT(buildings.matching * 10, buildings.places * 6) << buildings.text();
    EXPECT_GT(trees.places, 0u);
    EXPECT_GT(trees.matching * 10, trees.places * 6) << trees.text();
    EXPECT_GT(car.places, 0u);
    EXPECT_EQ(car.matching, car.places) << car.text();
}

// At the start, on a frame showing each buffer of video memory, the atmosphere's sky stands
// over the horizon and over the town ahead: the title's own fill there is black, so a sky pass
// that paints the fill, or finds its rays through the projection's centre without the
// drawing offset that moves the lower buffer's vertices down, shows none of it.
//
// And on the same frames the world's depth the frame resolves is the depth its world was
// drawn with: the picture targets' own while the world is drawn as a picture of its own, not
// the mirror's plane the console's draws use, which holds none of the world. The title draws
// each frame into the buffer off display, so the resolve covers the rectangle the world was
// drawn into; the depth is read on a frame showing each buffer, through the program's own
// `renderer info dumpdepth`, and at the car's place the depth of what stands there. One race
// serves both: its start is most of what either costs.
TEST_F(DemoWorldRegionsTest, AtTheStartTheAtmospheresSkyStandsOverTheHorizonAndTheWorldsDepthIsItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(startRace());
    std::vector<uint32_t> skyRows, depthRows;
    for (int i = 0; i < 8 && (skyRows.size() < 2 || depthRows.size() < 2); ++i) {
        ASSERT_NO_FATAL_FAILURE(step(0));
        const uint32_t row = console.sys.gpu.publishedDisplay.startY;
        SCOPED_TRACE("the display starting at row " + std::to_string(row));
        // The sky on a buffer on display whose world a step drew, once.
        if (worlds.count(int32_t(row)) && std::find(skyRows.begin(), skyRows.end(), row) == skyRows.end()) {
            skyRows.push_back(row);
            ASSERT_NO_FATAL_FAILURE(look(onDisplay()));
            const Region sky = skyAbove(*D3D12HubProbe::resolve(renderer->impl()).terrain);
            EXPECT_GT(sky.places, camera.width * camera.height / 10) << "a tenth of the picture or more is sky";
            EXPECT_GT(sky.matching * 10, sky.places * 9) << sky.text();
        }
        if (std::find(depthRows.begin(), depthRows.end(), row) != depthRows.end())
            continue;
        depthRows.push_back(row);
        const std::string path = (cache->root() / "depth.png").string();
        const std::string report = renderer->info("dumpdepth " + path);
        unsigned long long held = 0;
        const size_t at = report.find("); ");
        ASSERT_NE(at, std::string::npos) << report;
        ASSERT_EQ(std::sscanf(report.c_str() + at + 3, "%llu pixels hold a depth", &held), 1) << report;
        EXPECT_GT(held * 2, 320ull * 240) << report;

        ASSERT_NO_FATAL_FAILURE(look(justDrawn()));
        const D3D12Renderer::Impl& impl = renderer->impl();
        ASSERT_FALSE(world->cars.empty());
        const PlacedModelView& pose = world->cars.front();
        uint32_t x = 0, y = 0;
        ASSERT_TRUE(camera.pixel(pose.position, x, y)) << "the car before the camera";
        const std::array<double, 3> v = camera.view(pose.position);
        // The car's pixel in the buffer its world was drawn into, the resolve's rectangle.
        const std::array<double, 2> c = camera.console(v);
        const float d = depthAt(c[0], c[1]);
        ASSERT_GT(d, 0.0f) << "the car's place holds a depth";
        // The car's body stands about its origin: the depth there is the body's near face.
        EXPECT_NEAR(kDepthNear / double(d), v[2], v[2] * 0.25) << "view z at the car's origin " << v[2];

        // The program's own probe at the car's pixel of that buffer reads the same depth.
        char ask[64];
        std::snprintf(ask, sizeof ask, "depth %d %d", int(c[0]), int(c[1]));
        const std::string probe = renderer->info(ask);
        EXPECT_EQ(probe.find("depth at "), 0u) << probe;
        EXPECT_EQ(probe.find("nothing drawn"), std::string::npos) << probe;
        // In metres by the world's own measure: its ground's units.
        const double metres = double(D3D12HubProbe::resolve(impl).terrain->set->units);
        ASSERT_GT(metres, 0.0);
        EXPECT_EQ(probe.find("(metres per unit not known)"), std::string::npos) << probe;
        EXPECT_NE(probe.find(" m\n  world "), std::string::npos) << probe;
    }
    EXPECT_EQ(skyRows.size(), 2u) << "the title shows both buffers in turn, each with the world a step drew";
    EXPECT_EQ(depthRows.size(), 2u) << "the title shows both buffers in turn";
}

// A number the race's header defines.
double demoDefine(const std::string& name)
{
    std::ifstream header(std::string(QV_SOURCE_DIR) + "/tests/guest/demo/demo.h");
    const std::string wanted = "#define " + name + " ";
    for (std::string line; std::getline(header, line);)
        if (line.starts_with(wanted))
            return std::stod(line.substr(wanted.size()));
    ADD_FAILURE() << "demo.h defines no " << name;
    return 0;
}

// Away from the start, once the race's heading has drifted in length as the car went round
// (the camera's rows the GTE runs no longer of length one), the course's road shows under the
// car and just ahead of it where the frame's camera puts it, in the road's grey, not the
// meadow the world's ground lays under it. The race's frames go to the renderer only now and
// then on the way, as a slow device's pictures are replaced by newer ones.
TEST_F(DemoWorldRegionsTest, AwayFromTheStartTheRoadShowsUnderTheCarAndTheCarOverTheWallItRubs)
{
    ASSERT_NO_FATAL_FAILURE(startRace());
    DemoCar car;
    uint64_t key = 0;
    const auto heading = [&] { return std::hypot(double(car.cosine), double(car.sine)) / 4096.0; };
    ASSERT_TRUE(readDemoCar(console.sys.bus, car, key));
    for (int i = 0; i < 900 && std::abs(heading() - 1.0) < 0.012; ++i) {
        console.sys.pad.buttons = kOnTheThrottle;
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        ASSERT_TRUE(readDemoCar(console.sys.bus, car, key));
    }
    ASSERT_GE(std::abs(heading() - 1.0), 0.012) << "the heading's length after the drive";
    for (int i = 0; i < 4 || console.sys.gpu.publishedDisplay.startY != 0; ++i)
        ASSERT_NO_FATAL_FAILURE(step(kOnTheThrottle));
    ASSERT_NO_FATAL_FAILURE(look(onDisplay()));
    // The car where the race keeps it, in its 1/16 units.
    ASSERT_TRUE(readDemoCar(console.sys.bus, car, key));
    const double x = car.x / 16.0, z = car.z / 16.0;
    ASSERT_GT(std::hypot(x - demoDefine("COURSE_MIDDLE"), z), 300.0) << "the car away from the start";

    // The road between the walls, a wall's margin in from each, from the car's place to some
    // 250 units ahead along the middle (the race goes round the origin from x toward z), short
    // of where the inner wall hides it: where nothing nearer hides it, the road's grey, but
    // for the odd pixel on the seam between two of the course's stretches, which the title's
    // own quads leave open.
    const double inner = demoDefine("COURSE_INNER") + 40, outer = demoDefine("COURSE_OUTER") - 40;
    const double from = std::atan2(z, x);
    Region road;
    for (int a = 0; a <= 18; ++a)
        for (int r = 0; r <= 8; ++r) {
            const double angle = from + a * 0.02, radius = inner + (outer - inner) * r / 8;
            place(road, {radius * std::cos(angle), 0.0, radius * std::sin(angle)}, [](const Rgb& c) {
                return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 24 && c.g < 200;
            });
        }
    EXPECT_GT(road.places, 100u) << road.text();
    EXPECT_GE(double(road.matching), 0.9 * double(road.places)) << road.text() << ", heading " << heading();

    // On round the bend until the car is pressed against the outer wall, its body reaching
    // past the wall's line. The title draws the wall before the car and the console draws the
    // car over it, so the car's model stands whole in the box of the draws it stands for: seen
    // from the chase camera behind it, square in each row of the box, as much of the box left
    // of it as right of it, where the wall drawn over it would take a side away.
    const double pressed = demoDefine("COURSE_OUTER") - 26;
    for (int i = 0; i < 600 && std::hypot(car.x / 16.0, car.z / 16.0) < pressed; ++i) {
        console.sys.pad.buttons = kOnTheThrottle;
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        ASSERT_TRUE(readDemoCar(console.sys.bus, car, key));
    }
    ASSERT_GE(std::hypot(car.x / 16.0, car.z / 16.0), pressed) << "the car against the outer wall";
    for (int i = 0; i < 3 || console.sys.gpu.publishedDisplay.startY != 0; ++i)
        ASSERT_NO_FATAL_FAILURE(step(kOnTheThrottle));
    ASSERT_NO_FATAL_FAILURE(look(onDisplay()));
    // The box of the console's draws the models stand for, the car's (the gantry far behind).
    std::array<int32_t, 4> box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const std::array<int32_t, 4>& one : world->standIn.boxes)
        box = {std::min(box[0], one[0]), std::min(box[1], one[1]), std::max(box[2], one[2]), std::max(box[3], one[3])};
    ASSERT_TRUE(box[2] > box[0] && box[3] > box[1]) << "the console's draws of the car its model stands for";
    const auto bodyAt = [&](int32_t x, int32_t y) {
        const double px = (x + 0.5 - camera.originX) * camera.scaleX, py = (y + 0.5 - camera.originY) * camera.scaleY;
        if (px < 0 || py < 0 || px >= camera.width || py >= camera.height)
            return false;
        const Rgb c = rgbOf(picture[size_t(py) * camera.width + size_t(px)]);
        return c.g > c.r + 20 && c.g > c.b + 20; // the model's green, lit or in shade
    };
    // The row's colours across the box, for a row that fails.
    const auto rowColours = [&](int32_t y) {
        std::string text = "; across it";
        for (int32_t x = box[0]; x < box[2]; x += 3) {
            const double px = (x + 0.5 - camera.originX) * camera.scaleX,
                         py = (y + 0.5 - camera.originY) * camera.scaleY;
            if (px < 0 || py < 0 || px >= camera.width || py >= camera.height)
                continue;
            const Rgb c = rgbOf(picture[size_t(py) * camera.width + size_t(px)]);
            text += " " + std::to_string(x) + ":" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                    std::to_string(c.b);
        }
        return text;
    };
    uint32_t rows = 0;
    for (int32_t y = box[1]; y < box[3]; ++y) {
        int32_t left = box[0], right = box[2];
        while (left < right && !bodyAt(left, y))
            ++left;
        while (right > left && !bodyAt(right - 1, y))
            --right;
        if (left == right)
            continue;
        ++rows;
        EXPECT_LE(std::abs((left - box[0]) - (box[2] - right)), 4)
            << "row " << y << " of the car's box " << box[0] << ".." << box[2] << ": its model from " << left << " to "
            << right << rowColours(y);
    }
    EXPECT_GT(rows * 2, uint32_t(box[3] - box[1])) << "rows of the box holding the car's model";
}

} // namespace
} // namespace qv::test
