#pragma once
// The folder's city: city.txt with its styles, kinds, buildings, trees, roads and footprint
// meshes, the plan file's steering, the traffic laid on the roads and the two byte files of
// zones and ground rasters. One is made per ground build and read once.

#include "world/city/plan/city_plan_file.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct TerrainGround;

// One style line: the look of a building class with its storey range at zones 0 and 1.
struct CityStyle {
    uint32_t number = 0;
    std::string name;
    uint8_t arch = 0; // house 0, residential 1, office 2, commercial 3, industrial 4, tower 5, block 6, containers 7
    float storeyHeight = 0;
    float lo0 = 0;
    float hi0 = 0;
    float lo1 = 0;
    float hi1 = 0;

    bool operator==(const CityStyle&) const = default;
};

constexpr uint8_t kArchHouse = 0;
constexpr uint8_t kArchTower = 5;
constexpr uint8_t kArchBlock = 6;
constexpr uint8_t kArchContainers = 7;

// What stands on every terrain cell of one title kind.
struct CityKind {
    uint32_t kindNumber = 0; // the title kind id; 0 for kinds the plan makes
    uint32_t cells = 0;
    float base = 0; // world y of the kind's ground (y points down)
    uint32_t firstBuilding = 0;
    uint32_t buildingCount = 0;
    uint32_t firstTree = 0;
    uint32_t treeCount = 0;
    uint32_t rasterSlice = 0;
    float top = 0;   // how far the content rises above the base, world units
    float reach = 0; // how far it reaches past the cell's edges
    uint8_t landmark = 0;
    uint8_t pier = 0;
    uint8_t bridge = 0;
    uint32_t firstRoad = 0;
    uint32_t roadCount = 0;
    uint32_t firstVehicle = 0;
    uint32_t vehicleCount = 0;
    uint32_t firstMesh = 0;
    uint32_t meshCount = 0;
    uint8_t noRaster = 0;
    uint8_t planMade = 0;
    uint32_t vehiclesOnDecks = 0;

    bool operator==(const CityKind&) const = default;
};

// One b line; positions in world units from the cell's centre.
struct CityBuilding {
    float x = 0;
    float z = 0;
    float halfWidth = 0;
    float halfDepth = 0;
    float axisX = 1;
    float axisZ = 0;
    float rank = 0;
    uint32_t style = 0;
    std::array<float, 3> colour{};
    float height = 0; // above 0 that height, below 0 its size decides the storeys, 0 from the style

    bool operator==(const CityBuilding&) const = default;
};

struct CityTree {
    float x = 0;
    float z = 0;
    float value = 0;

    bool operator==(const CityTree&) const = default;
};

// One street or deck line, with the lanes the traffic gives it.
struct CityRoad {
    float width = 0; // metres
    float x0 = 0;
    float z0 = 0;
    float y0 = 0;
    float x1 = 0;
    float z1 = 0;
    float y1 = 0;
    uint8_t deck = 0;
    uint32_t lanes = 1; // each way
    float laneWidth = 3.3f;
    uint8_t singleLane = 0;
    uint8_t motorway = 0;
    float medianOffset = 0;
    uint32_t side = 0;

    bool operator==(const CityRoad&) const = default;
};

struct CityMesh {
    uint32_t firstPoint = 0; // its first x, z pair in meshPoints
    uint32_t pointCount = 0;
    float height = 0;

    bool operator==(const CityMesh&) const = default;
};

// A vehicle laid on a lane; twelve floats.
struct CityVehicle {
    float x = 0;
    float z = 0;
    float dirX = 0;
    float dirZ = 0;
    float length = 0;
    float phase = 0;
    float speed = 0;
    float random = 0;
    float yStart = 0;
    float yEnd = 0;
    float vehicleClass = 0;
    float mode = 0;

    bool operator==(const CityVehicle&) const = default;
};
static_assert(sizeof(CityVehicle) == 48);

// The plan file's fields come first from CityPlanFile (downtown to planNotes).
struct CitySet : CityPlanFile {
    uint32_t version = 0;
    float units = 0; // metres a world unit
    float cell = 0;  // a terrain cell's side in world units
    float parapet_m = 1.1f;
    std::string notes; // what was taken from the ground, each note ending in "; "
    uint32_t ground_res = 128;
    std::vector<CityStyle> styles;
    std::vector<CityKind> kinds;
    std::vector<CityBuilding> buildings;
    std::vector<CityTree> trees;
    std::vector<CityRoad> roads;
    std::vector<CityMesh> meshes;
    uint32_t fileKindCount = 0;
    std::vector<std::array<uint32_t, 3>> suburbHouses;
    std::vector<float> meshPoints;
    std::vector<CityVehicle> vehicles;
    std::vector<int32_t> kindMap;  // a title kind id: index into kinds, -1 none
    std::vector<int32_t> cellKind; // a terrain cell: index into kinds, -1 none
    uint32_t rasterCount = 0;
    std::vector<uint8_t> zones;
    uint32_t zoneWidth = 0;
    uint32_t zoneHeight = 0;
    std::vector<uint8_t> rasters; // rasterCount rasters of 2 x ground_res^2 bytes
    std::string folder;
    bool loaded = false;
    bool built = false; // its structures are built and it can be drawn
    float trafficDensity = 1.0f;

    // Reads city.txt, city_plan.txt, city_zone.u8 and city_ground.u8 of the folder into this
    // freshly made set, for a terrain grid of gridWidth x gridHeight cells with kindCount
    // title kinds; groundUnit and groundCell are the ground's own (0 or less: unknown). False
    // with the reason when city.txt is missing or refused.
    [[nodiscard]] bool readCityTxt(const std::filesystem::path& folder, uint32_t gridWidth, uint32_t gridHeight,
                                   uint32_t kindCount, std::string* error, float groundUnit, float groundCell);

    // The text of city.txt taken into this freshly made set, up to and with the checks of its
    // version, ground_res, units, cell and styles; false with the reason otherwise.
    [[nodiscard]] bool takeCityTxt(std::string_view text, uint32_t kindCount, float groundUnit, float groundCell,
                                   std::string& reason);
    // The bytes of city_ground.u8 the file's kinds take.
    uint64_t groundRasterBytes() const;

    // Gives the roads their lanes and motorway marks and lays the vehicles on them.
    void placeCityTraffic();

    // How far a kind's buildings and vehicles rise above its base and reach past its cell,
    // every building's top raised by extraHeight (world units).
    void cityKindExtents(CityKind& kind, float extraHeight) const;
    // A building's height in world units: its own when it gives one, else its style's storeys
    // at the growth (0 the style's first range, 1 its second) by its rank; 3 metres without
    // a style.
    float buildingHeight(const CityBuilding& building, float growth) const;

    // Marks the title's building triangles of each kind that its towers and blocks (with a
    // height of their own) or its footprint meshes cover, so that they are not drawn.
    void markCoveredGeometry(TerrainGround& ground) const;
    // Puts each kind's trees into the ground's placements, unless the forest gave the kind some.
    void plantCityTrees(TerrainGround& ground) const;

    bool operator==(const CitySet&) const = default;
};

} // namespace qv
