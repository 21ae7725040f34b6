#pragma once
// The motorway and expressway lines of a design built as structure geometry: the
// carriageways with their barriers and walls, tunnels and undersides, the supports of the
// raised stretches and the ends of every line.

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

struct CitySlipRoad;
struct DesignLine;
struct StructMesh;

// The motorway's counters, sixteen words in the order the renderer's report reads them.
struct CityMotorwayStats {
    uint32_t lines = 0; // lines of two points or more
    uint32_t piers = 0;
    uint32_t wallOpenings = 0; // segment sides whose wall gives way to a slip road
    uint32_t streetBridges = 0;
    uint32_t streetBridgePiers = 0;
    uint32_t risingSideStreets = 0;
    uint32_t slipRoads = 0;
    uint32_t triangles = 0; // the whole mesh's after the latest geometry step
    uint32_t pylons = 0;
    float km = 0;
    float kmRaised = 0;
    uint32_t roadTriangles = 0;
    uint32_t slipRoadTriangles = 0;
    uint32_t streetBridgeTriangles = 0;
    uint32_t portals = 0;
    float kmTunnel = 0;

    bool operator==(const CityMotorwayStats&) const = default;
};
static_assert(sizeof(CityMotorwayStats) == 64);

// The ground's world y at a world point (y down), and whether a point is water.
using StructGroundY = std::function<float(float, float)>;
using StructWaterTest = std::function<bool(float, float)>;

// Builds every line of two points or more into the mesh and counts it into stats; a line's
// index is the one the slip roads name.
void buildMotorway(const std::vector<DesignLine>& lines, float metresPerUnit, const StructGroundY& groundYAt,
                   const StructWaterTest& waterTestAt, const std::vector<CitySlipRoad>& slipRoads, StructMesh& mesh,
                   CityMotorwayStats& stats);

// Whether (x, z) lies within an other line's full half width and 3 m more of one of its
// segments (lines of fewer than two points count for nothing).
bool nearOtherViaduct(const std::vector<DesignLine>& lines, size_t line, float x, float z, float metresPerUnit);

// The build kind of each of a line's points: from its design state when the line has one a
// point (1 to 6), else raised over water or high ground, on a bank, or at grade.
std::vector<uint8_t> motorwayBuildKinds(const DesignLine& line, float metresPerUnit, const StructGroundY& groundYAt,
                                        const StructWaterTest& waterTestAt);

// The build kinds of a line's points, as the report names them.
enum MotorwayBuildKind : uint8_t {
    kBuildAtGrade = 0,
    kBuildBank = 1,
    kBuildPiers = 2,
    kBuildHung = 3, // hung from a suspension bridge's cables
    kBuildSpan = 4,
    kBuildCut = 5,
    kBuildTunnel = 6,
};

} // namespace qv
