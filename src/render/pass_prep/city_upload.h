#pragma once
// The city as the Direct3D backends draw it, described apart from any device: the buffers
// and textures of the city shaders' registers t60 to t75 with their slots, bytes, strides
// and refusal texts; whether the city can be drawn and why not; and the index lists of the
// city's instanced draws.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

struct CityRoadNet;
struct CitySet;
struct CityStructResult;
struct GroundMeadow;
class TerrainStage;

// What a backend holds of a finished ground build for drawing; any part may be absent.
struct LoadedGround {
    const CitySet* city = nullptr;
    std::span<const uint16_t> cellKinds; // the title kind of each terrain cell, or empty
    const CityRoadNet* roadNet = nullptr;
    const CityStructResult* structures = nullptr;
    std::span<const uint8_t> town; // the town field, one byte a texel
    uint32_t townWidth = 0;
    uint32_t townHeight = 0;
    const GroundMeadow* meadow = nullptr; // its urban field and meadow picture
};

// The published ground of a terrain stage as the upload reads it; it points into the stage.
LoadedGround loadedGroundOf(const TerrainStage& stage);

// The resources of one upload. A resource's slot is its register minus 60; slot 3 (cCells) is
// the backends' own.
struct CityUpload {
    struct Buffer {
        uint32_t slot = 0;
        std::vector<uint8_t> bytes; // at least one element, zeroed when the source is empty
        uint32_t stride = 0;
        std::string message; // said when the device refuses it
    };
    struct Texture {
        uint32_t slot = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        int32_t texelSize = 0;              // 1, 2 or 4 bytes: that many 8-bit channels
        std::vector<const uint8_t*> levels; // level 0 first; they point into the ground or `raster`
        std::vector<uint32_t> rowPitches;
        std::string message;
    };
    std::vector<Buffer> buffers;
    std::vector<Texture> textures;
    std::vector<uint8_t> raster; // the ground raster texture's texels
    // The structures' index list, one a vertex of their flat mesh (so a chunk's run of its
    // vertices is the same run of indices), naming the vertices slot 14 keeps once each.
    std::vector<uint32_t> structureIndices;
};

// Refills the upload from the loaded ground, in the order the backends create the resources.
// An absent or unloaded city gives only the ground's own textures; a city without buildings
// or kinds gives nothing.
void uploadCity(const LoadedGround& ground, CityUpload& upload);

// Whether the city can be drawn, and why not; a problem is said once a record.
struct CityReadiness {
    bool ready = false;
    std::string reason;
    bool sayProblems = true;
    bool problemSaid = false;
    std::string saidProblem;
};

void cityDrawReadiness(CityReadiness& readiness, bool groundUploaded, bool cityShadersReady, bool structureShadersReady,
                       bool structureVerticesUploaded, bool cityUploaded, const std::string& shaderProblem,
                       const std::string& uploadProblem);

// The index lists of a building's 23 faces (its four walls, four parapet tops, four parapet
// inner faces, its roof and two rooftop boxes' five faces each), of the short list (the walls
// and a flat top over the walls' tops, eight corners) and of a vehicle's ten faces (its body's
// and its cabin's four sides and top). They index the mesh's corners, each shaded once for all
// the faces it bounds: a building's 32 (0-3 the walls' feet, 4-7 their tops, 8-11 the parapets'
// inner tops, 12-15 the roof's corners, 16-23 and 24-31 each rooftop box's feet then tops),
// a vehicle's 16 (the body's feet and tops, then the cabin's). A face
// is two triangles (c0, c1, c3) and (c0, c3, c2) of its corners c0-c1 along one edge, c2-c3
// along the opposite one, so that both lead with c0, the corner whose normal the face takes.
struct CityQuadIndices {
    std::vector<uint16_t> building;
    std::vector<uint16_t> shortBuilding;
    std::vector<uint16_t> vehicle;
};
CityQuadIndices cityQuadIndices();

// The float4 lists the buffers hold, from the city (the cell kinds also from the title kinds).
std::vector<std::array<float, 4>> cityKindList(const CitySet& city);
std::vector<std::array<float, 4>> cityKindMapList(const CitySet& city);
std::vector<std::array<float, 4>> cityRoadList(const CitySet& city);
std::vector<float> cityCellKindList(const CitySet& city, std::span<const uint16_t> cellKinds);

} // namespace qv
