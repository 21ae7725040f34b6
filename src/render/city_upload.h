#pragma once
// The city as the drawing side takes it, the same for both Direct3D backends: the built
// ground's city turned into a list of buffers and textures in the shader slots the city
// programs read (register t60 plus the slot), whether the city can be drawn and why not, and
// the index lists of the city's instanced draws. The backends make the device objects.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CityDesignResult;
struct CitySet;
struct CityStructResult;
struct GroundMeadow;

// What a backend holds of a finished ground build for drawing the city; every part may be
// absent (a null pointer, an empty field).
struct LoadedGround {
    const CitySet* city = nullptr;
    const std::vector<uint16_t>* titleKinds = nullptr; // a terrain cell's title kind id, 0 none
    const CityDesignResult* design = nullptr;
    const CityStructResult* structures = nullptr;
    struct Field {
        const std::vector<uint8_t>* bytes = nullptr;
        uint32_t width = 0, height = 0;
    } town;
    const GroundMeadow* meadow = nullptr;
};

struct CityUpload {
    struct Buffer {
        uint32_t slot = 0;
        std::vector<uint8_t> bytes;
        uint32_t stride = 0;
        const char* message = "";
    };
    struct Texture {
        uint32_t slot = 0;
        uint32_t width = 0, height = 0;
        int32_t texelSize = 4; // one, two or four 8-bit channels
        std::vector<const void*> levels;
        std::vector<uint32_t> rowPitches;
        std::string message;
    };
    std::vector<Buffer> buffers;
    std::vector<Texture> textures;
    std::vector<uint8_t> raster; // the ground raster's texels, which its texture points into
    uint32_t structureVertices = 0;
};

// The slot of cCells, which the backends fill from the frame's city cells themselves.
inline constexpr uint32_t kCityCellsSlot = 3;

// Fills the upload from the loaded ground (emptied first). An absent or unloaded city gives
// only the ground's own fields when it has a meadow; a city without buildings or kinds gives
// nothing.
void uploadCity(const LoadedGround& ground, CityUpload& upload);

// A buffer of max(count, 1) elements of `stride` bytes, zero past the source's count.
CityUpload::Buffer makeCityBuffer(uint32_t slot, const void* source, size_t count, uint32_t stride,
                                  const char* message);
// The town field, the city edge's field and the meadow picture, each when it is there.
void appendGroundTextures(const LoadedGround& ground, CityUpload& upload);

std::vector<std::array<float, 4>> cityKindList(const CitySet& city);
std::vector<std::array<float, 4>> cityKindMapList(const CitySet& city);
std::vector<std::array<float, 4>> cityRoadList(const CitySet& city);
std::vector<float> cityCellKindList(const CitySet& city, const std::vector<uint16_t>* titleKinds);

// Whether the city can be drawn, and why not; the first problem worth saying is kept once.
struct CityReadiness {
    bool ready = false;
    std::string reason;
    bool sayProblems = true;
    bool said = false;
    std::string saidProblem;
};
void cityDrawReadiness(CityReadiness& record, bool groundUploaded, bool cityShadersReady, bool structureShadersReady,
                       uint32_t structureVertices, bool cityUploaded, const std::string& shaderProblem,
                       const std::string& uploadProblem);

// The city's index lists: a building's 23 quads, the short list of its quads at vertices 0,
// 4, 8, 12, 48 and 92, and a vehicle's 10 quads; quad q is 4q, 4q+1, 4q+2, 4q+2, 4q+1, 4q+3.
std::array<std::vector<uint16_t>, 3> cityQuadIndices();

} // namespace qv
