#pragma once
// landuse.txt: what lies on the advanced ground that the title's own map does not say
// (roads, towns, water, sites, gravel tracks and rings, plans, runways, taxiways, streets and
// turns). Coordinates are the title's units; widths, radii, margins and lengths are metres;
// angles degrees.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The most ways (runways, taxiways, streets and turns) the ground draws.
constexpr size_t kMaxWays = 255;

struct RasterFrame;

struct LandRoad {
    float width = 0;
    std::vector<float> points; // x z pairs, a polyline
};

struct LandSite {
    float margin = 0;
    float core = 0; // a radius; 0 when not given
    bool meadowGround = false;
    std::vector<float> points; // a point, a segment or a polygon

    // The distance in the title's units from the point to the site's shape: 0 inside a
    // polygon, 1e30 for a site without points.
    float distanceTo(float x, float z) const;
};

struct LandTrack {
    uint8_t surface = 0; // gravel, the only surface
    bool ring = false;
    float width = 0;
    float radius = 0;          // a ring's
    float fade = 0;            // a track's fade length
    std::vector<float> points; // a polyline, or a ring's centre
};

struct LandPlan {
    bool dust = false;
    std::string file;
    std::string wear; // empty when none
    bool infield = false;
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    float concrete = 1, asphalt = 1, meadow = 0, overgrown = 0;
};

struct LandWay {
    uint8_t kind = 0; // 0 runway, 1 taxiway or street, 2 turn
    bool leadoff = false;
    bool street = false;
    bool plain = false;
    float width = 0;
    float x0 = 0, z0 = 0; // an end; a turn's centre
    float x1 = 0, z1 = 0;
    float shoulder = 0, pad = 0, hold = 0;    // runways
    float radius = 0, angle0 = 0, angle1 = 0; // turns
};
static_assert(sizeof(LandWay) == 48);

struct LandUse {
    std::vector<LandRoad> roads;
    std::vector<std::vector<float>> towns; // polygons, x z pairs
    std::vector<std::vector<float>> water;
    std::vector<LandSite> sites;
    std::vector<LandTrack> tracks;
    std::vector<LandPlan> plans;
    std::vector<LandWay> ways;
    bool read = false;
    bool traced = false;
    std::string path;
    std::string firstError; // "line N: ..." of the first bad line
    int32_t errors = 0;

    // Each mask given is sized to the frame, cleared and set to 1 where its features lie.
    void rasterise(const RasterFrame& frame, std::vector<uint8_t>* roadsMask, std::vector<uint8_t>* townsMask,
                   std::vector<uint8_t>* waterMask) const;
};

// Reads FOLDER/landuse.txt into `use`; a bad line is counted and passed over. False only
// when the file cannot be opened (then `path` is empty, and `firstError` says why when
// something is there).
[[nodiscard]] bool readLandUse(const std::string& folder, LandUse& use);

} // namespace qv
